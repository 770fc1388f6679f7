/*
 * Checks saturating numeric casts, bounds-checked byte reading, fixed-width byte writing,
 * reporting of repeated JSON keys, and shortest float text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/bytes.hpp"
#include "common/convert.hpp"
#include "common/json.hpp"

namespace ov {
namespace {

TEST(SaturateCast, FloatToIntegerEdges) {
    const float inf = std::numeric_limits<float>::infinity();
    // NaN maps to 0, and the infinities map to the type's ends.
    EXPECT_EQ(saturate_cast<int>(std::nanf("")), 0);
    EXPECT_EQ(saturate_cast<int>(inf), INT32_MAX);
    EXPECT_EQ(saturate_cast<int>(-inf), INT32_MIN);
    EXPECT_EQ(saturate_cast<int>(3e9f), INT32_MAX);
    // 2^31 is exact as a float and one past INT32_MAX, so it clamps.
    EXPECT_EQ(saturate_cast<int>(2147483648.0f), INT32_MAX);  // 2^31 rounds to itself as float
    EXPECT_EQ(saturate_cast<std::uint8_t>(-1.5f), 0);
    EXPECT_EQ(saturate_cast<std::uint8_t>(255.9f), 255);
    // saturate_cast truncates toward zero, while saturate_round rounds half away from zero, so
    // -2.5 gives -3.
    EXPECT_EQ(saturate_cast<int>(-2.7), -2);
    EXPECT_EQ(saturate_round<int>(-2.5), -3);
    EXPECT_EQ(saturate_cast<std::int32_t>(std::uint32_t{0x80000000u}), INT32_MAX);
    EXPECT_EQ(saturate_cast<std::uint16_t>(-5), 0);
}

TEST(ByteReader, ReadsPastTheEndFailWithoutTouchingMemory) {
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 'a', 'b', 0, 'c'};
    ByteReader r(data);
    // u16 reads little endian and u16be big endian. c_string stops at the NUL and consumes it,
    // leaving only 'c'.
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u16be(), 0x0304);
    EXPECT_EQ(r.c_string(), "ab");
    EXPECT_TRUE(r.ok());
    // The failed read returns 0, clears ok() and leaves remaining() at 0.
    EXPECT_EQ(r.u32(), 0u);  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);

    ByteReader s(data);
    s.skip(4);
    // fixed_string takes four bytes but returns only the text before the NUL; bytes(1) past the
    // end then gives an empty span and fails.
    EXPECT_EQ(s.fixed_string(4), "ab");
    EXPECT_EQ(s.bytes(1).size(), 0u);
    EXPECT_FALSE(s.ok());
}

TEST(ByteWriter, FixedStringsAreCutAndPadded) {
    ByteWriter w;
    // fixed_string cuts to the width or pads with zeros. u32be is big endian and u16 little
    // endian, so 0xFFFE is written as FE FF.
    w.fixed_string("abcdef", 4).fixed_string("x", 3).u32be(0x01020304).u16(0xFFFE);
    EXPECT_EQ(w.data(), (Bytes{'a', 'b', 'c', 'd', 'x', 0, 0, 1, 2, 3, 4, 0xFE, 0xFF}));
}

TEST(Json, DuplicateKeysAndErrorsAreReported) {
    auto ok = json::parse(R"({"a":1,"b":{"a":2}})");
    ASSERT_TRUE(ok.ok());
    EXPECT_FALSE(ok->duplicate_key);

    // The repeat is found inside the nested object and named.
    auto dup = json::parse(R"({"a":1,"b":{"c":2,"c":3}})");
    ASSERT_TRUE(dup.ok());
    EXPECT_EQ(dup->duplicate_key, "c");

    auto bad = json::parse("{\"a\":");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("invalid JSON"), std::string::npos);
}

TEST(Json, FloatsPrintShortest) {
    // Whole numbers keep ".0", and small values use an exponent.
    EXPECT_EQ(json::f32_text(0.3f), "0.3");
    EXPECT_EQ(json::f32_text(1.0f), "1.0");
    EXPECT_EQ(json::f32_text(-2.5f), "-2.5");
    EXPECT_EQ(json::f32_text(1e-10f), "1e-10");
}

}  // namespace
}  // namespace ov
