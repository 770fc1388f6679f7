// Decoding a realistic mix of server datagrams (plain sequenced, combined, compressed,
// fragmented, unsequenced) through net::Session, against a plain memcpy + CRC of the same bytes.
// The session also sends its acknowledgements, as it does in the game, to a local socket that
// nobody reads; a second run counts them instead, which times the decoding alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <random>

#include "common/log.hpp"
#include "net/session.hpp"

namespace {

using ov::Bytes;

constexpr std::array<std::uint8_t, 4> kKey{0x5e, 0x12, 0xa0, 0x7c};

void sign(Bytes& d) {
    const std::uint16_t crc = ov::net::session_crc(kKey, d);
    d.push_back(static_cast<std::uint8_t>(crc >> 8));
    d.push_back(static_cast<std::uint8_t>(crc));
}

Bytes zlib(const Bytes& in) {
    uLongf len = compressBound(static_cast<uLong>(in.size()));
    Bytes out(len);
    compress(out.data(), &len, in.data(), static_cast<uLong>(in.size()));
    out.resize(len);
    return out;
}

Bytes app(std::uint16_t opcode, std::size_t n, std::mt19937& rng) {
    Bytes b{static_cast<std::uint8_t>(opcode | 1), static_cast<std::uint8_t>(opcode >> 8)};
    // Game records: mostly small integers and text, so they compress like the real thing.
    for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : i % 16));
    return b;
}

Bytes session_datagram(std::uint8_t op, std::uint16_t seq, const Bytes& body, bool compress) {
    Bytes inner{static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
    inner.insert(inner.end(), body.begin(), body.end());
    Bytes d{0x00, op, static_cast<std::uint8_t>(compress ? 0x5a : 0xa5)};
    const Bytes payload = compress ? zlib(inner) : inner;
    d.insert(d.end(), payload.begin(), payload.end());
    sign(d);
    return d;
}

Bytes unsequenced(const Bytes& a, bool compress) {
    Bytes d{a[0], static_cast<std::uint8_t>(compress ? 0x5a : 0xa5)};
    const Bytes rest(a.begin() + 1, a.end());
    const Bytes body = compress ? zlib(rest) : rest;
    d.insert(d.end(), body.begin(), body.end());
    sign(d);
    return d;
}

/// The same kinds of content without sequencing, so nothing is acknowledged: the decoder's own
/// cost without the acknowledgement sends.
std::vector<Bytes> build_unsequenced_mix() {
    std::mt19937 rng(8);
    std::vector<Bytes> out;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t kind = rng() % 10;
        if (kind < 6) {
            out.push_back(unsequenced(app(0x4100, 20 + rng() % 100, rng), false));
        } else if (kind < 8) {
            Bytes d{0x00, 0x03, 0xa5};
            for (const Bytes& s : {app(0x4300, 12, rng), app(0x4400, 40, rng), app(0x4200, 30, rng)}) {
                d.push_back(static_cast<std::uint8_t>(s.size()));
                d.insert(d.end(), s.begin(), s.end());
            }
            sign(d);
            out.push_back(d);
        } else {
            out.push_back(unsequenced(app(0x4500, 300 + rng() % 600, rng), true));
        }
    }
    return out;
}

/// A stream of datagrams whose sequenced packets use every sequence number exactly once, so it
/// can be replayed forever across the 16-bit wrap.
std::vector<Bytes> build_mix() {
    std::mt19937 rng(7);
    std::vector<Bytes> out;
    std::uint32_t seq = 0;
    while (seq < 65536) {
        const std::uint32_t kind = rng() % 20;
        const std::uint32_t left = 65536 - seq;
        if (kind < 11 || left < 4) {  // plain sequenced packet (position updates, chat ...)
            out.push_back(
                session_datagram(0x09, static_cast<std::uint16_t>(seq++), app(0x4100, 20 + rng() % 100, rng), false));
        } else if (kind < 14) {  // combined: one sequenced and two unsequenced sub-packets
            Bytes body;
            const Bytes subs[] = {
                [&] {
                    Bytes s{0x00, 0x09, static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
                    const Bytes a = app(0x4200, 30, rng);
                    s.insert(s.end(), a.begin(), a.end());
                    return s;
                }(),
                app(0x4300, 12, rng), app(0x4400, 40, rng)};
            ++seq;
            for (const Bytes& s : subs) {
                body.push_back(static_cast<std::uint8_t>(s.size()));
                body.insert(body.end(), s.begin(), s.end());
            }
            Bytes d{0x00, 0x03, 0xa5};
            d.insert(d.end(), body.begin(), body.end());
            sign(d);
            out.push_back(d);
        } else if (kind < 16) {  // compressed sequenced packet (spawns, item records)
            out.push_back(
                session_datagram(0x09, static_cast<std::uint16_t>(seq++), app(0x4500, 300 + rng() % 600, rng), true));
        } else if (kind < 17) {  // a 1400-byte packet in three fragments
            const Bytes whole = app(0x4600, 1398, rng);
            for (std::size_t at = 0, i = 0; at < whole.size(); ++i) {
                const std::size_t n = std::min<std::size_t>(500, whole.size() - at);
                Bytes body;
                if (i == 0) {
                    const std::uint32_t total = static_cast<std::uint32_t>(whole.size());
                    body = {static_cast<std::uint8_t>(total >> 24), static_cast<std::uint8_t>(total >> 16),
                            static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total)};
                }
                body.insert(body.end(), whole.begin() + static_cast<std::ptrdiff_t>(at),
                            whole.begin() + static_cast<std::ptrdiff_t>(at + n));
                out.push_back(session_datagram(0x0d, static_cast<std::uint16_t>(seq++), body, false));
                at += n;
            }
        } else {  // unsequenced application datagram
            out.push_back(unsequenced(app(0x4700, 16 + rng() % 40, rng), false));
        }
    }
    return out;
}

/// Mix 0: the realistic mix with sequencing and acknowledgements; mix 1: unsequenced only.
const std::vector<Bytes>& mix(std::int64_t which) {
    static const std::vector<Bytes> full = build_mix();
    static const std::vector<Bytes> unseq = build_unsequenced_mix();
    return which == 0 ? full : unseq;
}

struct Sink {  // a bound UDP socket nobody reads: the session's acknowledgements go there
    int fd;
    std::uint16_t port;
    Sink() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Sink() { ::close(fd); }
};

/// Mix 0 or 1 through a session; with `kernel_sends` false the acknowledgements are counted
/// instead of sent, so the figure is the decoding alone.
void decode_mix(benchmark::State& state, bool kernel_sends) {
    ov::log::set_filter(ov::log::Filter::parse("warn"));
    const std::vector<Bytes>& m = mix(state.range(0));
    Sink sink;
    ov::ManualClock clock;
    ov::Result<ov::net::Session> r = ov::net::Session::connect("127.0.0.1:" + std::to_string(sink.port), 1, clock);
    if (!r) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    ov::net::Session session = std::move(r).value();
    Bytes response{0x00, 0x02, 0, 0, 0, 1, kKey[0], kKey[1], kKey[2], kKey[3], 0x02, 0x01, 0, 0, 0, 0, 0};
    std::vector<ov::net::AppPacket> out;
    session.handle_datagram(response, out);
    std::size_t acks = 0;
    if (!kernel_sends) session.send_to([&](ov::ByteSpan) { ++acks; });

    std::size_t i = 0, bytes = 0, packets = 0;
    for (auto _ : state) {
        session.handle_datagram(m[i], out);
        bytes += m[i].size();
        packets += out.size();
        out.clear();
        if (++i == m.size()) i = 0;
    }
    if (session.stats().undecodable != 0) state.SkipWithError("mix did not decode cleanly");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["packets_per_dgram"] =
        benchmark::Counter(static_cast<double>(packets) / static_cast<double>(state.iterations()));
    if (!kernel_sends)
        state.counters["acks_per_dgram"] =
            benchmark::Counter(static_cast<double>(acks) / static_cast<double>(state.iterations()));
}

void BM_SessionDecodeMix(benchmark::State& state) { decode_mix(state, /*kernel_sends=*/true); }
BENCHMARK(BM_SessionDecodeMix)->Arg(0)->Arg(1);

/// The decoding alone: the floor below compares against this one.
void BM_SessionDecodeOnly(benchmark::State& state) { decode_mix(state, /*kernel_sends=*/false); }
BENCHMARK(BM_SessionDecodeOnly)->Arg(0)->Arg(1);

/// The floor: copy each datagram and compute its CRC, nothing else.
void BM_MemcpyCrcSameBytes(benchmark::State& state) {
    const std::vector<Bytes>& m = mix(state.range(0));
    Bytes buffer(4096);
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const Bytes& d = m[i];
        std::memcpy(buffer.data(), d.data(), d.size());
        std::uint16_t crc = ov::net::session_crc(kKey, ov::ByteSpan(buffer.data(), d.size()));
        benchmark::DoNotOptimize(crc);
        bytes += d.size();
        if (++i == m.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpyCrcSameBytes)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
