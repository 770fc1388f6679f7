/*
 * Checks how point lights are ranked and picked around a point, how the sixteen light types map to
 * levels, and where a held light sits relative to its holder. at_x builds a light on the x axis so
 * that, seen from the origin, its distance is |x|. select_three keeps at most three lights, best
 * first. Ties keep input order, and unfilled slots stay default-built. Lights whose score is zero,
 * negative, infinite or not a number are dropped.
 */
#include "world/lighting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ov::lighting {
namespace {

// Places the light at (x, 0, 0) with colour (red, 0, 0) and the last field set to 0. With equal
// radius and colour, lights differ only by distance from the sample point.
PointLight at_x(float x, float radius, float red = 1.0f) { return {{x, 0, 0}, radius, {red, 0, 0}, 0}; }

TEST(SelectThree, KeepsTheThreeStrongestBestFirst) {
    // From the origin the distances are 10, 1, 5, 2 and 3, so the nearest three are indices 1, 3
    // and 4, in that order.
    const std::vector<PointLight> lights{at_x(10, 1), at_x(1, 1), at_x(5, 1), at_x(2, 1), at_x(3, 1)};
    const auto chosen = select_three(lights, {0, 0, 0});
    EXPECT_EQ(chosen.lights[0], lights[1]);
    EXPECT_EQ(chosen.lights[1], lights[3]);
    EXPECT_EQ(chosen.lights[2], lights[4]);
}

TEST(SelectThree, EarlierLightWinsATieAndEmptySlotsStayZero) {
    // Both lights sit at distance 2 with red 0.5, so their scores are equal and the input order
    // decides.
    const std::vector<PointLight> lights{at_x(2, 1, 0.5f), at_x(-2, 1, 0.5f)};
    const auto chosen = select_three(lights, {0, 0, 0});
    EXPECT_EQ(chosen.lights[0], lights[0]);
    EXPECT_EQ(chosen.lights[1], lights[1]);
    EXPECT_EQ(chosen.lights[2], PointLight{});

    // A full list: the fourth light of equal score does not displace the third.
    const std::vector<PointLight> four{at_x(1, 1), at_x(1, 1, 1.0f), at_x(-1, 1), at_x(-1, 1, 1.0f)};
    const auto three = select_three(four, {0, 0, 0});
    EXPECT_EQ(three.lights[2].position, four[2].position);
}

TEST(SelectThree, SkipsLightsThatScoreNothingOrNoNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the last light, at distance 4, gives a finite positive score. Every other entry is
    // dropped, which leaves slot 1 empty.
    const std::vector<PointLight> lights{
        at_x(1, 0),                      // radius 0
        at_x(1, 1, 0.0f),                // black
        {{1, 0, 0}, 1, {-5, 0, 0}, 0},   // red counts from 0
        at_x(1, inf),                    // infinite score
        {{nan, 0, 0}, 1, {1, 1, 1}, 0},  // distance not a number
        at_x(4, 1),
    };
    const auto chosen = select_three(lights, {0, 0, 0});
    EXPECT_EQ(chosen.lights[0], lights[5]);
    EXPECT_EQ(chosen.lights[1], PointLight{});
    // A light on the point scores by the 0.0001 floor instead of dividing by zero.
    EXPECT_FLOAT_EQ(light_score(at_x(0, 1), {0, 0, 0}), 10000.0f);
}

TEST(LightLevel, RanksTheSixteenTypesAndNothingAbove) {
    // The levels are not monotonic in the type: types 9 to 15 repeat values between 3 and 9.
    const std::uint8_t want[16] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 3, 7, 9, 4, 5, 4, 5};
    for (std::uint8_t t = 0; t < 16; ++t) EXPECT_EQ(light_level(t), want[t]) << int(t);
    // Types past 15 give level 0, not an out-of-range read.
    EXPECT_EQ(light_level(16), 0);
    EXPECT_EQ(light_level(255), 0);
}

TEST(EquipmentLight, StandsAboveAndAheadOfTheHolderWithItsTypesRadiusAndColour) {
    // Heading 128 is a quarter turn of 6.28 radians: ahead is +z.
    const auto lantern = equipment_light(8, {10, 20, 30}, 128.0f);
    ASSERT_TRUE(lantern);
    EXPECT_NEAR(lantern->position[0], 10.0f + 2.0f * std::cos(1.57f), 1e-5f);
    EXPECT_FLOAT_EQ(lantern->position[1], 24.0f);
    EXPECT_NEAR(lantern->position[2], 32.0f, 1e-5f);
    EXPECT_FLOAT_EQ(lantern->radius, 400.0f);
    EXPECT_EQ(lantern->color, (std::array<float, 3>{0.996f, 0.9412f, 0.6274f}));
    EXPECT_EQ(lantern->extra, 0.0f);
    // A negative heading wraps: -384 is +128.
    const auto wrapped = equipment_light(8, {10, 20, 30}, -384.0f);
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(wrapped->position[2], lantern->position[2], 1e-4f);
    const auto cold = equipment_light(15, {0, 0, 0}, 0.0f);
    ASSERT_TRUE(cold);
    EXPECT_EQ(cold->color, (std::array<float, 3>{0.16f, 0.2f, 0.5f}));
    // At heading 0, "ahead" is +x, so the light lands at x = 2.
    EXPECT_FLOAT_EQ(cold->position[0], 2.0f);

    // Type 0 and any type past 15 give no light, and neither does a holder position or heading
    // that is not finite.
    EXPECT_FALSE(equipment_light(0, {0, 0, 0}, 0.0f));
    EXPECT_FALSE(equipment_light(16, {0, 0, 0}, 0.0f));
    EXPECT_FALSE(equipment_light(1, {0, NAN, 0}, 0.0f));
    EXPECT_FALSE(equipment_light(1, {0, 0, 0}, INFINITY));
}

}  // namespace
}  // namespace ov::lighting
