#include "world/lighting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ov::lighting {
namespace {

PointLight at_x(float x, float radius, float red = 1.0f) { return {{x, 0, 0}, radius, {red, 0, 0}, 0}; }

TEST(SelectThree, KeepsTheThreeStrongestBestFirst) {
    const std::vector<PointLight> lights{at_x(10, 1), at_x(1, 1), at_x(5, 1), at_x(2, 1), at_x(3, 1)};
    const auto chosen = select_three(lights, {0, 0, 0});
    EXPECT_EQ(chosen.lights[0], lights[1]);
    EXPECT_EQ(chosen.lights[1], lights[3]);
    EXPECT_EQ(chosen.lights[2], lights[4]);
}

TEST(SelectThree, EarlierLightWinsATieAndEmptySlotsStayZero) {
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

}  // namespace
}  // namespace ov::lighting
