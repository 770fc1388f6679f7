// The dispatch table's rows and the context their decoders work in; shared by the dispatch
// files of each message family (dispatch_front.cpp, dispatch_world.cpp, dispatch_items.cpp) and
// dispatch.cpp, which looks a message up, checks its phase rule once and runs its decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.hpp"
#include "net/connect.hpp"
#include "net/event.hpp"
#include "net/frames.hpp"

namespace ov::connect::dispatch {

using Span = std::span<const std::uint8_t>;

/// Little-endian reads at fixed offsets of a payload whose size was checked by the caller.
struct At {
    Span p;
    std::uint8_t u8(std::size_t at) const { return p[at]; }
    std::uint16_t u16(std::size_t at) const {
        ByteReader r(p);
        r.seek(at);
        return r.u16();
    }
    std::uint32_t u32(std::size_t at) const {
        ByteReader r(p);
        r.seek(at);
        return r.u32();
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) const {
        ByteReader r(p);
        r.seek(at);
        return r.f32();
    }
};

/// One server message being dispatched: the connection it arrived on, its payload (which a
/// decoder may take by moving `bytes`) and the events it produced so far.
struct Message {
    Connection& c;
    std::uint16_t opcode;
    Bytes& bytes;
    Span p;
    At at;

    Message(Connection& conn, net::AppPacket& packet)
        : c(conn), opcode(packet.opcode), bytes(packet.payload), p(bytes), at{p} {}
    std::size_t size() const { return p.size(); }
    /// Appends an event beside the one the decoder returns (a message that yields two).
    template <class E>
    void push(E&& event) {
        c.inbox.emplace_back(std::forward<E>(event));
    }
    /// Spawn traffic before the world is entered means a previous login of this character is
    /// still in the zone (linkdead).
    void mark_linkdead() {
        if (c.phase != Phase::InWorld) c.linkdead = true;
    }
};

/// A decoder reads the payload and returns the event it makes, if any. Decoders of handshake
/// messages also answer the server and move the connection's phase. A payload that breaks the
/// message's rule gives no event and no word.
using Decode = std::optional<Event> (*)(Message& m);

/// The connection phases a message is handled in; empty means every phase.
struct Phases {
    std::uint32_t mask = 0;

    template <class... K>
    static constexpr Phases only(K... kinds) {
        return Phases{((std::uint32_t{1} << static_cast<unsigned>(kinds)) | ...)};
    }
    constexpr bool allows(Phase::Kind k) const {
        return mask == 0 || (mask & (std::uint32_t{1} << static_cast<unsigned>(k))) != 0;
    }
};

inline constexpr Phases kAnyPhase{};

struct Row {
    std::uint16_t opcode = 0;
    std::string_view name;  ///< for logs
    Phases phases;          ///< out of these phases the message counts as not understood
    Decode decode = nullptr;
    /// A shorter payload is not understood either (reported like an unknown opcode).
    std::size_t understood_from = 0;
};

/// The rows of each message family, sorted by opcode (checked by the tests).
std::span<const Row> front_door_rows();
std::span<const Row> world_rows();
std::span<const Row> item_rows();

/// The row of an opcode, whichever family has it.
const Row* find_row(std::uint16_t opcode);

/// The text up to the first zero byte (or the end), invalid UTF-8 replaced.
std::string text_to_nul(Span p);

/// A list the server sent that its decoder refused whole: one warning naming the list and the
/// reason, and no event.
std::nullopt_t refused(std::string_view list, const std::string& why);

}  // namespace ov::connect::dispatch
