/*
 * Tests the breath and endurance item stat decoders. Each reads seven fields at fixed indexes of a
 * split message body. Each returns nothing when the body is too short or when any of those fields
 * fails to parse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/breath_stats.hpp"
#include "net/endurance_stats.hpp"

namespace ov {
namespace {

// Builds a body of n fields, each "0", so only the fields a test sets vary; set returns *this so
// calls chain.
struct Body {
    std::vector<std::string> text;
    explicit Body(std::size_t n) : text(n, "0") {}
    Body& set(std::size_t i, std::string v) {
        text[i] = std::move(v);
        return *this;
    }
    // The views point into text, so the Body has to outlive their use.
    std::vector<std::string_view> fields() const { return {text.begin(), text.end()}; }
};

TEST(BreathItemStats, FieldsAndRequiredLength) {
    Body b(148);
    b.set(22, "-5").set(40, "+10").set(45, "30").set(56, "15").set(144, "-1").set(145, "2").set(147, "47");
    EXPECT_EQ(breath::ItemStats::parse(b.fields()), (breath::ItemStats{-5, 10, 30, 15, -1, 2, 47}));
    EXPECT_FALSE(breath::ItemStats::parse(Body(147).fields()));
    for (std::size_t i : {22u, 40u, 45u, 56u, 144u, 145u, 147u}) {
        EXPECT_FALSE(breath::ItemStats::parse(Body(148).set(i, "x").fields())) << i;
    }
    for (std::size_t i : {40u, 45u, 56u, 145u, 147u}) {  // unsigned fields refuse a sign
        EXPECT_FALSE(breath::ItemStats::parse(Body(148).set(i, "-1").fields())) << i;
    }
    EXPECT_TRUE(breath::ItemStats::parse(Body(148).set(146, "junk").fields()));  // field 146 is not read
}

TEST(EnduranceItemStats, FieldsAndRequiredLength) {
    Body b(112);
    b.set(21, "1").set(22, "2").set(23, "3").set(24, "4").set(111, "-20").set(5, "25").set(99, "50");
    // The struct takes field 24 before field 23, then fields 111, 5 and 99.
    EXPECT_EQ(endurance::ItemStats::parse(b.fields()), (endurance::ItemStats{1, 2, 4, 3, -20, 25, 50}));
    EXPECT_FALSE(endurance::ItemStats::parse(Body(111).fields()));
    for (std::size_t i : {5u, 21u, 22u, 23u, 24u, 99u, 111u}) {
        EXPECT_FALSE(endurance::ItemStats::parse(Body(112).set(i, "").fields())) << i;
    }
    EXPECT_FALSE(endurance::ItemStats::parse(Body(112).set(5, "-1").fields()));
    // 2147483648 is one past the largest signed 32-bit value.
    EXPECT_FALSE(endurance::ItemStats::parse(Body(112).set(21, "2147483648").fields()));
}

}  // namespace
}  // namespace ov
