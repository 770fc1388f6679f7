/*
 * Exercises the application framing helpers. AppPacket::parse handles a single message,
 * decode_app_frames handles a buffer that may be a container of length-prefixed entries, and
 * inflate and the reusable Inflater handle compressed streams. In the container cases a 0x00 0x19
 * prefix is followed by entries whose length is one byte, or 0xff plus two bytes, or 0xff 0xff
 * 0xff plus four bytes. Each entry is decoded again one depth deeper. LoopbackPeer supplies the
 * encoders and the deflater used to build inputs.
 */
#include "net/frames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loopback_peer.hpp"

namespace ov::net {
namespace {

using test::LoopbackPeer;

// Builds an expected packet from an opcode and payload, moving the payload in.
AppPacket packet(std::uint16_t opcode, Bytes payload) { return AppPacket{opcode, std::move(payload)}; }

TEST(AppPacket, ParsesWithAndWithoutZeroPrefix) {
    struct Case {
        Bytes in;
        AppPacket want;
    };
    // The opcode is the first two bytes, low byte first (0x25 0x13 gives 0x1325), after one
    // leading zero byte is skipped. Input too short for an opcode leaves the missing bytes zero
    // rather than failing, so empty input parses to opcode 0.
    const std::vector<Case> cases = {
        {{}, packet(0, {})},
        {{0x25}, packet(0x0025, {})},
        {{0x25, 0x13}, packet(0x1325, {})},
        {{0x25, 0x13, 0xaa}, packet(0x1325, {0xaa})},
        {{0x00, 0x25, 0x13, 0xaa}, packet(0x1325, {0xaa})},
        {{0x00, 0x25}, packet(0x0025, {})},
        {{0x00}, packet(0, {})},
    };
    for (const Case& c : cases) EXPECT_EQ(AppPacket::parse(c.in), c.want) << ::testing::PrintToString(c.in);
}

// Each case is named so that a failing one identifies itself in the loop's message.
struct FrameCase {
    std::string name;
    Bytes in;
    bool ok;
    std::vector<AppPacket> want;  // checked when ok
};

TEST(DecodeAppFrames, ContainersAndMalformedData) {
    // Size byte 0xff announces a two-byte big-endian length, here 0x012c = 300. In the 32-bit form
    // 0xff 0xff announces a further four-byte length, 0x0000012c = 300.
    Bytes long_entry{0x00, 0x19, 0xff, 0x01, 0x2c};
    Bytes long_entry32{0x00, 0x19, 0xff, 0xff, 0xff, 0x00, 0x00, 0x01, 0x2c};
    Bytes body300(300, 0x77);
    // The entry body begins with opcode bytes 0x10 0x20, so it decodes as opcode 0x2010 with the
    // remaining 298 bytes.
    body300[0] = 0x10;
    body300[1] = 0x20;
    long_entry.insert(long_entry.end(), body300.begin(), body300.end());
    long_entry32.insert(long_entry32.end(), body300.begin(), body300.end());
    const AppPacket p300 = packet(0x2010, Bytes(298, 0x77));

    // A size byte counts opcode plus payload. In "two entries", 3 covers 0x21 0x43 0xff, giving
    // 0x4321 with one payload byte, and 2 covers only opcode 0x2010. Unlike AppPacket::parse, a
    // bare input shorter than a full opcode fails here. A damaged entry inside an inner container
    // fails the whole buffer.
    const std::vector<FrameCase> cases = {
        {"plain", {0x25, 0x13, 0xaa}, true, {packet(0x1325, {0xaa})}},
        {"zero prefix", {0x00, 0x25, 0x13, 0xaa}, true, {packet(0x1325, {0xaa})}},
        {"two entries",
         {0x00, 0x19, 0x03, 0x21, 0x43, 0xff, 0x02, 0x10, 0x20},
         true,
         {packet(0x4321, {0xff}), packet(0x2010, {})}},
        {"empty container", {0x00, 0x19}, true, {}},
        {"u16 size", long_entry, true, {p300}},
        {"u32 size", long_entry32, true, {p300}},
        {"entry below 2", {0x00, 0x19, 0x01, 0xaa}, false, {}},
        {"last entry too long", {0x00, 0x19, 0x02, 0x10, 0x20, 0x05, 0x01, 0x02}, false, {}},
        {"size bytes cut", {0x00, 0x19, 0xff, 0x01}, false, {}},
        {"u32 size cut", {0x00, 0x19, 0xff, 0xff, 0xff, 0x00}, false, {}},
        {"u32 size past end", {0x00, 0x19, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0x02}, false, {}},
        {"single byte", {0x25}, false, {}},
        {"zero prefix alone", {0x00, 0x05}, false, {}},
        {"bad inner entry", {0x00, 0x19, 0x04, 0x00, 0x19, 0x01, 0xaa}, false, {}},
    };
    for (const FrameCase& c : cases) {
        std::vector<AppPacket> out;
        // The third argument is the starting nesting depth; top-level input starts at 0.
        EXPECT_EQ(decode_app_frames(c.in, out, 0), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.name;
        }
    }
}

// One packet wrapped in eight containers still decodes to just that packet. A ninth level fails,
// and so does starting at kMaxFrameDepth even with no container at all.
TEST(DecodeAppFrames, EightNestedContainersDecodeNineFail) {
    const auto nest = [](int levels) {
        Bytes data = LoopbackPeer::app_data(0x1234, Bytes{0x01});
        for (int i = 0; i < levels; ++i) data = LoopbackPeer::app_container({data});
        return data;
    };
    std::vector<AppPacket> out;
    EXPECT_TRUE(decode_app_frames(nest(8), out, 0));
    EXPECT_EQ(out, std::vector<AppPacket>{packet(0x1234, {0x01})});
    // out is cleared because the failing calls are checked only for their result.
    out.clear();
    EXPECT_FALSE(decode_app_frames(nest(9), out, 0));
    EXPECT_FALSE(decode_app_frames(nest(0), out, kMaxFrameDepth));
}

TEST(Inflate, OutputCapIsExact) {
    // A run of one byte value compresses to a short input, so only the output size decides the
    // outcome: kInflateLimit bytes inflate whole and one byte more fails.
    const Bytes at_limit(kInflateLimit, 0x42);
    Result<Bytes> ok = inflate(LoopbackPeer::deflate(at_limit));
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, at_limit);

    const Bytes over(kInflateLimit + 1, 0x42);
    EXPECT_FALSE(inflate(LoopbackPeer::deflate(over)));
}

// One inflater for every stream of a session: a failed stream leaves it usable, a large one
// grows its buffer, and each result is exactly that stream's bytes.
TEST(Inflate, OneInflaterServesManyStreams) {
    // Each round repeats the same sequence on one inflater. Any state left over from a failed,
    // truncated or oversized stream would show up as a wrong result in the second round.
    Inflater inflater;
    Bytes big(200'000);
    // The bytes vary with the index, so output placed at the wrong offset fails the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    const Bytes small{1, 2, 3};
    Bytes corrupt = LoopbackPeer::deflate(small);
    // Damaging the final byte makes the stream fail while its length stays the same.
    corrupt.back() ^= 0xff;
    for (int round = 0; round < 2; ++round) {
        auto a = inflater.run(LoopbackPeer::deflate(small));
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(Bytes(a->begin(), a->end()), small);
        EXPECT_FALSE(inflater.run(corrupt));
        auto b = inflater.run(LoopbackPeer::deflate(big));
        ASSERT_TRUE(b) << b.error();
        EXPECT_EQ(Bytes(b->begin(), b->end()), big);
        Bytes truncated = LoopbackPeer::deflate(big);
        // Half a stream must fail with the specific early-end message, not a generic error.
        truncated.resize(truncated.size() / 2);
        auto t = inflater.run(truncated);
        ASSERT_FALSE(t);
        EXPECT_EQ(t.error(), "inflate: stream ends early");
        // An oversized output is refused in the middle of a round, and the next round's small
        // stream must still succeed.
        EXPECT_FALSE(inflater.run(LoopbackPeer::deflate(Bytes(kInflateLimit + 1, 7))));
    }
}

TEST(Inflate, CorruptOrIncompleteStreamsFail) {
    Bytes text;
    for (int i = 0; i < 5000; ++i) text.push_back(static_cast<std::uint8_t>(i * 7 + i / 13));
    const Bytes z = LoopbackPeer::deflate(text);
    // Input larger than one read step of the inflater still inflates whole.
    Result<Bytes> whole = inflate(z);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, text);

    // Dropping the last six bytes cuts the stream short of its end.
    Bytes truncated(z.begin(), z.end() - 6);
    EXPECT_FALSE(inflate(truncated));
    Bytes bad_checksum = z;
    bad_checksum.back() ^= 0xff;
    EXPECT_FALSE(inflate(bad_checksum));
    // Five arbitrary bytes and an empty input both fail rather than yielding an empty result.
    EXPECT_FALSE(inflate(Bytes{0x78, 0x9c, 0xff, 0xff, 0xff}));
    EXPECT_FALSE(inflate(Bytes{}));
}

TEST(Inflate, LargeCompressedInputIsReadInSteps) {
    // Incompressible input larger than the 32 KiB input step.
    Bytes noise(100000);
    // A linear congruential generator. Taking the top byte avoids the short cycles of its low
    // bits, so the data stays incompressible.
    std::uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    const Bytes z = LoopbackPeer::deflate(noise);
    // Ensures the compressed input spans more than three 32 KiB steps, so the read loop runs
    // several times.
    ASSERT_GT(z.size(), 32768u * 3);
    Result<Bytes> r = inflate(z);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, noise);
}

}  // namespace
}  // namespace ov::net
