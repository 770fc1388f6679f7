#include "net/frames.hpp"

#include <zlib.h>

#include <algorithm>

namespace ov::net {

AppPacket AppPacket::parse(ByteSpan data) {
    AppPacket p;
    if (data.empty()) return p;
    const std::size_t at = data[0] != 0 ? 0 : 1;  // a leading zero is a prefix
    const auto byte = [&](std::size_t i) -> std::uint16_t { return i < data.size() ? data[i] : 0; };
    p.opcode = static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
    if (data.size() > at + 2) p.payload.assign(data.begin() + static_cast<std::ptrdiff_t>(at + 2), data.end());
    return p;
}

namespace {

constexpr std::uint8_t kContainer[2] = {0x00, 0x19};

bool is_container(ByteSpan data) { return data.size() >= 2 && data[0] == kContainer[0] && data[1] == kContainer[1]; }

/// Reads one entry size of a container. Returns false when the size bytes run past the end.
bool read_entry_size(ByteReader& r, std::uint64_t& size) {
    const std::uint8_t first = r.u8();
    if (!r.ok()) return false;
    if (first != 0xff) {
        size = first;
        return true;
    }
    const std::uint16_t mid = r.u16be();
    if (!r.ok()) return false;
    if (mid != 0xffff) {
        size = mid;
        return true;
    }
    size = r.u32be();
    return r.ok();
}

}  // namespace

bool decode_app_frames(ByteSpan data, std::vector<AppPacket>& out, int depth) {
    if (depth >= kMaxFrameDepth || data.size() < 2) return false;
    if (is_container(data)) {
        ByteReader r(data.subspan(2));
        while (r.remaining() > 0) {
            std::uint64_t size = 0;
            if (!read_entry_size(r, size)) return false;
            if (size < 2 || size > r.remaining()) return false;
            if (!decode_app_frames(r.bytes(static_cast<std::size_t>(size)), out, depth + 1)) return false;
        }
        return true;
    }
    // A zero prefix with no opcode bytes after it (00 xx alone) is not a packet.
    if (data[0] == 0 && data.size() == 2) return false;
    out.push_back(AppPacket::parse(data));
    return true;
}

Result<Bytes> inflate(ByteSpan compressed) {
    constexpr std::size_t kInputStep = 32768;
    // Output grows geometrically from a guess at the usual ratio, so a small datagram does not
    // pay for clearing a large buffer.
    std::size_t output_step = std::clamp<std::size_t>(compressed.size() * 4, 256, 65536);

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return fail("inflate: cannot start the inflater");

    Bytes out;
    std::size_t in_pos = 0;
    int rc = Z_OK;
    while (true) {
        if (z.avail_in == 0 && in_pos < compressed.size()) {
            const std::size_t step = std::min(kInputStep, compressed.size() - in_pos);
            // zlib's interface is not const-correct; it only reads next_in.
            z.next_in = const_cast<Bytef*>(compressed.data() + in_pos);
            z.avail_in = static_cast<uInt>(step);
            in_pos += step;
        }
        // Room for at most one byte past the limit: producing it proves the stream too large.
        const std::size_t produced = out.size();
        const std::size_t room = std::min(output_step, kInflateLimit + 1 - produced);
        output_step = std::min<std::size_t>(output_step * 2, 262144);
        out.resize(produced + room);
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        rc = ::inflate(&z, Z_NO_FLUSH);
        out.resize(produced + (room - z.avail_out));
        if (out.size() > kInflateLimit) {
            inflateEnd(&z);
            return fail("inflate: output larger than 1048576 bytes");
        }
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && in_pos >= compressed.size()) {
            inflateEnd(&z);
            return fail("inflate: stream ends early");
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            inflateEnd(&z);
            return fail(std::string("inflate: ") + (z.msg ? z.msg : "corrupt stream"));
        }
    }
    inflateEnd(&z);
    return out;
}

}  // namespace ov::net
