// The WAV reader against hand-laid files, and the name rule for clip and music files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/clip.hpp"
#include "common/bytes.hpp"

namespace ov::audio {
namespace {

/// RIFF/WAVE header followed by the given chunks (already laid out).
Bytes riff(const Bytes& chunks) {
    // The RIFF size field counts the "WAVE" tag plus the chunks, which is 4 + chunks.size().
    ByteWriter w;
    w.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("RIFF"), 4))
        .u32(static_cast<std::uint32_t>(4 + chunks.size()));
    w.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("WAVE"), 4)).bytes(chunks);
    return w.take();
}

// The declared size is written as given, whatever the body's length, so tests can build chunks
// whose size does not match their body.
Bytes chunk(const char* id, std::uint32_t declared_size, const Bytes& body) {
    ByteWriter w;
    w.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>(id), 4)).u32(declared_size).bytes(body);
    return w.take();
}

// Format tag 1 is PCM. Byte rate and block align stay 0, and the tests below expect the reader to
// accept the chunk anyway.
Bytes fmt_body(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    ByteWriter w;
    w.u16(1).u16(channels).u32(rate).u32(0).u16(0).u16(bits);
    return w.take();
}

// Joins the parts in order without padding; tests add any pad byte themselves.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ParseWav, ReadsSixteenBitSamplesWithTheirFormat) {
    // The samples are little-endian 16-bit: 01 00 is 1, ff ff is -1, 00 80 is -32768 and ff 7f is
    // 32767, giving four samples across two channels.
    const Bytes file = riff(cat({chunk("fmt ", 16, fmt_body(2, 44100, 16)),
                                 chunk("data", 8, {0x01, 0x00, 0xff, 0xff, 0x00, 0x80, 0xff, 0x7f})}));
    const auto clip = parse_wav(file);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sample_rate, 44100u);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{1, -1, -32768, 32767}));
}

TEST(ParseWav, EightBitSamplesAreCentredAndWidened) {
    // The trailing {0} is the pad byte after the odd three-byte data chunk. Unsigned 8-bit samples
    // map by (b - 128) * 256, so 0 gives -32768, 128 gives 0 and 255 gives 32512.
    const auto clip =
        parse_wav(riff(cat({chunk("fmt ", 16, fmt_body(1, 22050, 8)), chunk("data", 3, {0, 128, 255}), {0}})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

// Zero channels become 1, and a rate of 4000 is raised to 8000. Since 8001 is kept as it is, the
// floor is exactly 8000.
TEST(ParseWav, ZeroChannelsAndLowRatesAreRepaired) {
    const auto clip = parse_wav(riff(cat({chunk("fmt ", 16, fmt_body(0, 4000, 16)), chunk("data", 2, {1, 0})})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sample_rate, 8000u);
    const auto exact = parse_wav(riff(cat({chunk("fmt ", 16, fmt_body(1, 8001, 16)), chunk("data", 2, {1, 0})})));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->sample_rate, 8001u);
}

// With no "fmt " chunk, the data is read as 16-bit mono at 22050 Hz.
TEST(ParseWav, WithoutAFormatChunkTheDefaultsHold) {
    const auto clip = parse_wav(riff(chunk("data", 4, {1, 0, 2, 0})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sample_rate, 22050u);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{1, 2}));
}

TEST(ParseWav, OddChunksArePaddedAndOtherChunksSkipped) {
    // "LIST" of 3 bytes is followed by one pad byte; the data after it must still be found.
    const Bytes file = riff(cat(
        {chunk("LIST", 3, {'a', 'b', 'c', 0}), chunk("fmt ", 16, fmt_body(1, 11025, 16)), chunk("data", 2, {7, 0})}));
    const auto clip = parse_wav(file);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sample_rate, 11025u);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{7}));
}

TEST(ParseWav, DataRunningPastTheEndIsCutAndAnOddByteIgnored) {
    // The declared 1000 bytes are cut to the 5 present, and the fifth byte, half a sample, is
    // dropped.
    const auto clip = parse_wav(riff(chunk("data", 1000, {1, 0, 2, 0, 3})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{1, 2}));
}

TEST(ParseWav, ALaterDataChunkReplacesAnEarlierOne) {
    // Both chunks are read, and the samples of the last one are kept.
    const auto clip = parse_wav(riff(cat({chunk("data", 2, {1, 0}), chunk("data", 2, {9, 0})})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{9}));
}

TEST(ParseWav, AFormatChunkCutShortIsSkipped) {
    // The data chunk comes first; the "fmt " chunk's 16-byte body does not fit in the file.
    Bytes file = riff(cat({chunk("data", 2, {5, 0}), chunk("fmt ", 16, {1, 0, 2, 0, 0x44, 0xac})}));
    const auto clip = parse_wav(file);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sample_rate, 22050u);
}

TEST(ParseWav, HugeChunkSizesEndTheWalkInsteadOfWrapping) {
    // The "JUNK" chunk starts at 22: with 32-bit offsets 22 + 8 + 0xffffffee wraps back to 12,
    // the first chunk, and the walk never ends; with 64-bit offsets it runs past the end.
    const auto wrapped = parse_wav(riff(cat({chunk("data", 2, {4, 0}), chunk("JUNK", 0xffffffeeu, {})})));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->samples, (std::vector<std::int16_t>{4}));
    EXPECT_TRUE(parse_wav(riff(cat({chunk("data", 2, {4, 0}), chunk("JUNK", 0xffffffffu, {})}))));
    // Here the JUNK body starts at 20, and 20 + 0xfffffff4 is 2^32 + 8. With 32-bit offsets that
    // would wrap to 8, before the first chunk. Instead the walk ends, and the file is refused for
    // having no data chunk.
    EXPECT_FALSE(parse_wav(riff(chunk("JUNK", 0xfffffff4u, {}))));
}

TEST(ParseWav, RefusesWhatIsNotAPlayableClip) {
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each file must be refused: a chunk header cut short, a wrong "RIFF" or "WAVE" tag, no data
    // chunk, 24-bit samples, empty data, a declared size of 1 that holds no whole 16-bit sample,
    // and no bytes at all.
    const Case cases[] = {
        {"too short", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0}},
        {"not RIFF",
         [] {
             Bytes b = riff(chunk("data", 2, {1, 0}));
             b[0] = 'X';
             return b;
         }()},
        {"not WAVE",
         [] {
             Bytes b = riff(chunk("data", 2, {1, 0}));
             // Byte 0 starts the "RIFF" tag; byte 8 starts "WAVE", after the 4-byte size.
             b[8] = 'X';
             return b;
         }()},
        {"no data chunk", riff(chunk("fmt ", 16, fmt_body(1, 22050, 16)))},
        {"24-bit samples", riff(cat({chunk("fmt ", 16, fmt_body(1, 22050, 24)), chunk("data", 3, {1, 2, 3, 0})}))},
        {"empty data", riff(cat({chunk("fmt ", 16, fmt_body(1, 22050, 16)), chunk("data", 0, {})}))},
        {"one byte of 16-bit data", riff(chunk("data", 1, {1, 0}))},
        {"empty", {}},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse_wav(c.file)) << c.what;
}

// Names of 1 to 64 ASCII letters, digits and underscores pass, upper case included. Separators,
// dots, a space, a NUL or a non-ASCII byte get a name refused.
TEST(AssetNames, OnlyPlainLowerCaseNamesReachAPath) {
    for (const char* ok : {"button_1", "Button_1", "steprun2", "a", "zone_9"})
        EXPECT_TRUE(is_safe_asset_name(ok)) << ok;
    const std::string nul("a\0b", 3);
    for (std::string_view bad : {std::string_view(""), std::string_view("../x"), std::string_view("a/b"),
                                 std::string_view("a\\b"), std::string_view(".."), std::string_view(nul),
                                 std::string_view("a.wav"), std::string_view("a b"), std::string_view("\xc3\xa9")})
        EXPECT_FALSE(is_safe_asset_name(bad)) << bad;
    EXPECT_TRUE(is_safe_asset_name(std::string(64, 'a')));
    EXPECT_FALSE(is_safe_asset_name(std::string(65, 'a')));
    // ascii_lower folds the accepted mixed-case names to lower case.
    EXPECT_EQ(ascii_lower("StepRun2"), "steprun2");
    // log_quoted wraps the text in double quotes, puts a backslash before quote and backslash, and
    // writes a newline as \x0a.
    EXPECT_EQ(log_quoted("a\"b\\c\n"), "\"a\\\"b\\\\c\\x0a\"");
}

}  // namespace
}  // namespace ov::audio
