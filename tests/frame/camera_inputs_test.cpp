// The head mount of the player's model as the first-person and cycle views take it while
// sitting: in the posture's clip at the time since the clip started, placed as the model is
// drawn.
#include "frame/camera_inputs.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "frame/actor_fixture.hpp"

namespace ov::camera_inputs {
namespace {

using camera_placement::Vec3;

// The tiny model's root rises one unit a second in each clip; the head mount sits 3 above it
// and 0.5 to its side.
skinned::SkinnedModel seated_model() {
    skinned::SkinnedModel m = test::tiny_model({{"p02", 2.0f}, {"p01", 1.0f}});
    const std::size_t node = m.node_names.size();
    m.node_names.push_back("head_point");
    skinned::Transform t;
    t.translation = {0.5f, 3.0f, 0.0f};
    m.rest_pose.push_back(t);
    m.children.push_back({});
    m.children[0].push_back(node);
    m.mounts.emplace("head_point", node);
    return m;
}

TEST(HeadPoint, TheMountInThePosturesClipWhereTheModelIsDrawn) {
    const skinned::SkinnedModel model = seated_model();
    ASSERT_EQ(model.appearance_clip(110), "p02");
    const Vec3 origin{10.0f, 0.0f, 20.0f};
    constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
    struct Case {
        const char* what;
        std::uint8_t posture;
        float elapsed, heading, height;
        std::optional<Vec3> head;
    };
    // Height 5 draws the model at scale 1; the model matrix mirrors z and turns by the heading.
    const Case cases[] = {
        {"sitting, a second in", 110, 1.0f, 0.0f, 5.0f, Vec3{10.5f, 4.0f, 20.0f}},
        {"held at the clip's end", 110, 7.0f, 0.0f, 5.0f, Vec3{10.5f, 5.0f, 20.0f}},
        {"turned a quarter", 110, 1.0f, kQuarter, 5.0f, Vec3{10.0f, 4.0f, 20.5f}},
        {"twice as tall", 110, 1.0f, 0.0f, 10.0f, Vec3{11.0f, 8.0f, 20.0f}},
        {"standing", 100, 1.0f, 0.0f, 5.0f, std::nullopt},
        {"crouching looks from its feet", 111, 1.0f, 0.0f, 5.0f, std::nullopt},
        {"no clip for the posture", 105, 1.0f, 0.0f, 5.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto head = head_point(model, c.posture, c.elapsed, origin, c.heading, c.height);
        ASSERT_EQ(head.has_value(), c.head.has_value()) << c.what;
        if (!head) continue;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR((*head)[i], (*c.head)[i], 1e-4f) << c.what << " axis " << i;
    }

    // A model without the mount has no head point.
    EXPECT_FALSE(head_point(test::tiny_model({{"p02", 2.0f}}), 110, 1.0f, origin, 0.0f, 5.0f));
}

}  // namespace
}  // namespace ov::camera_inputs
