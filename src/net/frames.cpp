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

struct Inflater::State {
    z_stream z{};
    bool started = false;
    ~State() {
        if (started) inflateEnd(&z);
    }
};

Inflater::Inflater() = default;
Inflater::~Inflater() = default;
Inflater::Inflater(Inflater&&) noexcept = default;
Inflater& Inflater::operator=(Inflater&&) noexcept = default;

Result<ByteSpan> Inflater::run(ByteSpan compressed) {
    constexpr std::size_t kInputStep = 32768;
    if (!state_) state_ = std::make_unique<State>();
    z_stream& z = state_->z;
    if (!state_->started) {
        if (inflateInit(&z) != Z_OK) return fail("inflate: cannot start the inflater");
        state_->started = true;
    } else if (inflateReset(&z) != Z_OK) {
        return fail("inflate: cannot start the inflater");
    }
    // A first buffer from a guess at the usual ratio; it then only grows, geometrically.
    if (out_.empty()) out_.resize(std::clamp<std::size_t>(compressed.size() * 4, 256, 65536));

    std::size_t in_pos = 0, produced = 0;
    z.avail_in = 0;
    while (true) {
        if (z.avail_in == 0 && in_pos < compressed.size()) {
            const std::size_t step = std::min(kInputStep, compressed.size() - in_pos);
            // zlib's interface is not const-correct; it only reads next_in.
            z.next_in = const_cast<Bytef*>(compressed.data() + in_pos);
            z.avail_in = static_cast<uInt>(step);
            in_pos += step;
        }
        if (produced == out_.size()) out_.resize(std::min(out_.size() * 2, kInflateLimit + 1));
        // Room for at most one byte past the limit: producing it proves the stream too large.
        const std::size_t room = std::min(out_.size(), kInflateLimit + 1) - produced;
        z.next_out = out_.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        // With all input given, finishing tells zlib the stream should end in this call: it then
        // keeps no window of its own (no allocation, no copy of the output).
        const int rc = ::inflate(&z, in_pos >= compressed.size() ? Z_FINISH : Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (produced > kInflateLimit) return fail("inflate: output larger than 1048576 bytes");
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR || rc == Z_OK) {
            // More input to give, or more room wanted: go on. Neither: the stream is cut short.
            if (z.avail_out != 0 && z.avail_in == 0 && in_pos >= compressed.size())
                return fail("inflate: stream ends early");
            continue;
        }
        return fail(std::string("inflate: ") + (z.msg ? z.msg : "corrupt stream"));
    }
    return ByteSpan(out_.data(), produced);
}

Result<Bytes> inflate(ByteSpan compressed) {
    Inflater inflater;
    auto r = inflater.run(compressed);
    if (!r) return fail(r.error());
    return Bytes(r->begin(), r->end());
}

}  // namespace ov::net
