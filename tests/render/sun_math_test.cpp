/*
 * Checks the shadow module's sun math without a GPU: sun_direction's fallback for unusable
 * directions, the light view-projection fit_light builds around a focus point, how fit_light packs
 * its parameters and colours, LightUniform::initial, the environment colour check and the
 * light-list comparison. Each test calls these functions directly and inspects the float arrays of
 * the returned LightUniform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "render/shadow.hpp"

namespace ov::shadow {
namespace {

// glm::make_mat4 reads the 16 floats of light_vp in column-major order.
glm::mat4 matrix(const LightUniform& u) { return glm::make_mat4(u.light_vp.data()); }

TEST(SunMath, DegenerateDirectionsFallBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::vec3 d : {glm::vec3(0), glm::vec3(nan, 1, 0), glm::vec3(1e-30f, 0, 0)}) {
        const glm::vec3 s = sun_direction(d);
        // Zero, NaN and a near-zero vector all give (0.4, 1, 0.3) normalised: its length is
        // sqrt(1.25), about 1.118, so x = 0.4 / 1.118, about 0.35777.
        EXPECT_NEAR(s.x, 0.35777f, 1e-5f);
        EXPECT_NEAR(s.y, 0.89443f, 1e-5f);
        EXPECT_NEAR(s.z, 0.26833f, 1e-5f);
    }
    const auto u = fit_light({0, 0, 0}, glm::vec3(0), true, 10, 0.5f, 2048, {});
    EXPECT_NEAR(u.sun_dir[0], 0.35777f, 1e-5f);
    EXPECT_EQ(u.sun_dir[3], 0.0f);
}

TEST(SunMath, FittedVolumeCentresTheFocus) {
    const glm::vec3 focus(100, 5, -40);
    // Straight overhead needs the other up vector; (0.3, 0.9, 0.3) (y about 0.905) does not.
    for (const glm::vec3 dir : {glm::vec3(0, 1, 0), glm::vec3(0.3f, 0.9f, 0.3f), glm::vec3(-1, 0.2f, 0)}) {
        const auto u = fit_light(focus, dir, true, 50, 0.55f, 2048, {});
        // The focus must project to the middle of the shadow box in x and y.
        const glm::vec4 c = matrix(u) * glm::vec4(focus, 1);
        ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)) << dir.y;
        EXPECT_NEAR(c.x, 0.0f, 1e-4f);
        EXPECT_NEAR(c.y, 0.0f, 1e-4f);
        // The focus lies 2 x radius from the eye, in a depth range 0.05 .. 4 x radius.
        EXPECT_NEAR(c.z, (100.0f - 0.05f) / (200.0f - 0.05f), 1e-4f);
        // A point 50 units across the light reaches the edge of the box.
        const glm::vec3 across = glm::normalize(glm::cross(sun_direction(dir), glm::vec3(0.6f, 0, 0.8f)));
        const glm::vec4 edge = matrix(u) * glm::vec4(focus + across * 50.0f, 1);
        // So the box half-width equals the radius passed in, 50.
        EXPECT_NEAR(std::hypot(edge.x, edge.y), 1.0f, 1e-3f);
    }
}

TEST(SunMath, ParamsAndColours) {
    EnvironmentColours colours{glm::vec3(0.2f), glm::vec3(0.1f, 0, 0), glm::vec3(0.5f, 0.5f, 0.4f)};
    auto u = fit_light({}, {0, 1, 0}, true, 10, 1.7f, 2048, colours);
    // 1.7 is clamped to 1 in params[0]; params[2] is 1/2048 for a 2048 map and params[3] is 1 for
    // the true flag.
    EXPECT_EQ(u.params, (std::array<float, 4>{1.0f, 0.0015f, 1.0f / 2048, 1.0f}));
    EXPECT_EQ(u.ambient, (std::array<float, 4>{0.2f, 0.2f, 0.2f, 0}));
    EXPECT_EQ(u.special, (std::array<float, 4>{0.1f, 0, 0, 0}));
    EXPECT_EQ(u.directional, (std::array<float, 4>{0.5f, 0.5f, 0.4f, 0}));
    u = fit_light({}, {0, 1, 0}, false, 10, -0.2f, 1, colours);
    // -0.2 clamps to 0, a map size of 1 gives 1/1, and the false flag gives 0.
    EXPECT_EQ(u.params, (std::array<float, 4>{0.0f, 0.0015f, 1.0f, 0.0f}));

    const auto initial = LightUniform::initial(2048);
    EXPECT_EQ(initial.params, (std::array<float, 4>{0.55f, 0.0015f, 1.0f / 2048, 0.0f}));
    EXPECT_EQ(initial.sun_dir, (std::array<float, 4>{0.4f, 1.0f, 0.3f, 0}));
    EXPECT_EQ(initial.light_vp[0], 1.0f);
    // Size 0 gives 1 in params[2], the same as size 1, rather than a division by zero.
    EXPECT_EQ(LightUniform::initial(0).params[2], 1.0f);
}

TEST(SunMath, EnvironmentColoursMustBeFiniteAndNotNegative) {
    // Negative zero passes as not negative.
    EXPECT_TRUE(check_environment({glm::vec3(-0.0f), glm::vec3(0), glm::vec3(1)}));
    const float inf = std::numeric_limits<float>::infinity();
    for (const EnvironmentColours& c :
         {EnvironmentColours{glm::vec3(-0.01f, 0, 0), {}, {}}, EnvironmentColours{{}, glm::vec3(0, inf, 0), {}},
          EnvironmentColours{{}, {}, glm::vec3(0, 0, std::nanf(""))}}) {
        const auto r = check_environment(c);
        ASSERT_FALSE(r);
        // All three faults, negative, infinite and NaN, share one message.
        EXPECT_EQ(r.error(), "invalid ambient/directional color");
    }
}

TEST(SunMath, LightListsCompareByEveryFloat) {
    lighting::PointLight a{{1, 2, 3}, 4, {1, 1, 1}, 0};
    lighting::PointLight b = a;
    EXPECT_TRUE(same_lights(std::span(&a, 1), std::span(&b, 1)));
    EXPECT_TRUE(same_lights({}, {}));
    EXPECT_FALSE(same_lights(std::span(&a, 1), {}));
    b.extra = 1;
    EXPECT_FALSE(same_lights(std::span(&a, 1), std::span(&b, 1)));
    // With NaN radii, identical copies compare unequal, so the comparison uses float equality
    // rather than bytes.
    a.radius = b.radius = std::nanf("");
    b.extra = 0;
    EXPECT_FALSE(same_lights(std::span(&a, 1), std::span(&b, 1)));
}

}  // namespace
}  // namespace ov::shadow
