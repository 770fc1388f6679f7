// libFuzzer entry: feeds a run of datagrams to a fresh session.
//
// Input: byte 0 chooses the framing (bit 0 CRC trailer, bit 1 compression flag byte, bit 2 sign
// every datagram with a valid trailer so the fuzzer gets past the check); then datagrams, each
// a u16 little-endian length and that many bytes (the last one takes what is left).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/log.hpp"
#include "net/session.hpp"

namespace {

constexpr std::array<std::uint8_t, 4> kKey{0x11, 0x22, 0x33, 0x44};

/// A bound UDP socket nobody reads: acknowledgements and echoes go there.
std::string sink_address() {
    static const std::string address = [] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }();
    return address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ov::log::set_filter(ov::log::Filter::parse("off"));
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    ov::ManualClock clock;
    ov::Result<ov::net::Session> r = ov::net::Session::connect(sink_address(), 1, clock);
    if (!r) return 0;
    ov::net::Session session = std::move(r).value();
    const ov::Bytes response{0x00,
                             0x02,
                             0,
                             0,
                             0,
                             1,
                             kKey[0],
                             kKey[1],
                             kKey[2],
                             kKey[3],
                             static_cast<std::uint8_t>(mode & 1 ? 0x02 : 0),
                             static_cast<std::uint8_t>(mode & 2 ? 1 : 0),
                             0,
                             0,
                             0,
                             0,
                             0};
    std::vector<ov::net::AppPacket> out;
    session.handle_datagram(response, out);

    std::size_t at = 1;
    while (at < size) {
        std::size_t n = size - at;
        if (n >= 2) {
            const std::size_t want = data[at] | (data[at + 1] << 8);
            at += 2;
            n = std::min(want, size - at);
        }
        ov::Bytes d(data + at, data + at + n);
        at += n;
        if ((mode & 4) && (mode & 1) && d.size() >= 2) {
            const std::uint16_t crc = ov::net::session_crc(kKey, ov::ByteSpan(d.data(), d.size() - 2));
            d[d.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
            d[d.size() - 1] = static_cast<std::uint8_t>(crc);
        }
        session.handle_datagram(d, out);
        out.clear();
        if (session.buffered() > ov::net::kMaxHeldAhead) __builtin_trap();
    }
    clock.advance(ov::net::kResendInterval);
    session.tick();
    return 0;
}
