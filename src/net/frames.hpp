// Application framing: the layer between the session and the message handlers. One datagram,
// sequenced packet or reassembled fragment run carries application data that is either one
// packet (a little-endian opcode and its payload) or an application-combined container of
// further application data. Also the capped zlib inflation used for compressed datagrams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/bytes.hpp"
#include "common/result.hpp"

namespace ov::net {

/// One application message: an opcode and the message body without the opcode.
struct AppPacket {
    std::uint16_t opcode = 0;
    Bytes payload;

    /// Reads one packet. Opcode in the first two bytes, little-endian; a leading zero byte is a
    /// prefix and the opcode follows it. Missing bytes read as zero, so this never fails.
    static AppPacket parse(ByteSpan data);

    bool operator==(const AppPacket&) const = default;
};

/// A container nests at most this deep: depth 9 fails, so eight containers inside one another
/// decode and a ninth does not.
inline constexpr int kMaxFrameDepth = 9;

/// Decodes application data into packets appended to `out`. Containers start with 00 19 and
/// hold entries of a size (one byte below 0xff; 0xff and a u16 big-endian unless that is
/// ffff; else 0xff ff ff and a u32 big-endian) followed by that many bytes, each decoded again.
/// Returns false on malformed data; packets appended before the fault stay in `out`, and the
/// caller removes them so a malformed datagram delivers nothing.
bool decode_app_frames(ByteSpan data, std::vector<AppPacket>& out, int depth = 0);

/// Largest output of one inflation. Bounds what one compressed datagram can claim.
inline constexpr std::size_t kInflateLimit = 1048576;

/// Inflates a complete zlib stream (header, deflate data, checksum). Fails when the stream is
/// corrupt or incomplete, or when it would inflate to more than kInflateLimit bytes. Bytes
/// after the end of the stream are ignored.
Result<Bytes> inflate(ByteSpan compressed);

/// The same inflation with one zlib state and one output buffer kept for every stream: a
/// session inflates many small datagrams, and setting up the state, its window and a fresh
/// buffer each time cost more than the inflating. Nothing is allocated once the buffer has
/// grown to the largest stream met.
class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(Inflater&&) noexcept;
    Inflater& operator=(Inflater&&) noexcept;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    /// The inflated bytes, valid until the next call; the errors of `inflate`.
    Result<ByteSpan> run(ByteSpan compressed);

private:
    struct State;
    std::unique_ptr<State> state_;  // zlib's state points at its stream: it never moves
    Bytes out_;                     // its whole size is usable room
};

}  // namespace ov::net
