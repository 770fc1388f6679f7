// The player's avatar on the CPU side: the clip time of its pose, its metrics, the origin offset,
// the action clip and the preview's heading.
#include "frame/player_avatar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "actor_fixture.hpp"
#include "game/entity.hpp"

namespace ov::player_avatar {
namespace {

// Each case names a clip, a time, a pose and a dead flag. The sitting pose's clip and the death
// clip stop at their length: 40 s into the 1.5 s p02 gives 1.5. Other clips wrap around their
// length: 5 s on the 2 s p01 gives 1.0, and 4 s on p02 with no pose gives 4 − 2×1.5 = 1.0. A clip
// the model lacks gives 0.
TEST(PlayerPoseTime, PosturesAndDeathHoldTheirLastFrameAndOtherClipsLoop) {
    // p02 (action 33) is the sitting clip of pose 110.
    const auto model = test::tiny_model({{"p01", 2.0f}, {"p02", 1.5f}, {"d05", 1.2f}});
    const struct {
        const char* name;
        std::string_view clip;
        float elapsed;
        std::optional<std::uint8_t> pose;
        bool dead;
        float want;
    } cases[] = {
        {"seated, holding", "p02", 40.0f, 110, false, 1.5f},
        {"seated, playing", "p02", 0.5f, 110, false, 0.5f},
        {"standing idle loops", "p01", 5.0f, 100, false, 1.0f},
        {"idle clip while seated loops", "p01", 5.0f, 110, false, 1.0f},
        {"dead holds the death clip", "d05", 9.0f, std::nullopt, true, 1.2f},
        {"not in the table: loops", "p02", 4.0f, std::nullopt, false, 1.0f},
        {"missing clip: first frame", "x99", 4.0f, 110, false, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(pose_time(model, c.clip, c.elapsed, c.pose, c.dead), c.want) << c.name;
}

// The scale brings the bounds' height to 6: here 2 − (−1) = 3, so the scale is 6/3 = 2. The centre
// is the midpoint of the bounds, and min_y is the unscaled bottom.
TEST(PlayerMetrics, EveryModelIsDrawnSixUnitsTall) {
    auto model = test::tiny_model({});
    model.bounds_min = {-1, -1, -1};
    model.bounds_max = {1, 2, 3};  // 3 units tall
    const Metrics m = Metrics::of(model);
    EXPECT_FLOAT_EQ(m.scale, 2.0f);
    EXPECT_FLOAT_EQ(m.height, 6.0f);
    EXPECT_EQ(m.centre, (std::array<float, 3>{0.0f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(m.min_y, -1.0f);
    model.bounds_max[1] = -1.0f;  // no height: scale from 0.001
    EXPECT_FLOAT_EQ(Metrics::of(model).scale, 6000.0f);
}

TEST(PlayerOriginOffset, OwnActorSizeElseRaceSizeElseProfileRace) {
    entity::Entity own;
    own.race = 9;
    // Zero, negative, 1000 and non-finite sizes are refused, so race 9's size is used (8 × 0.2 ×
    // 3.125 = 5). The 999.9 below is still taken, so the cut-off lies between 999.9 and 1000.
    for (float size :
         {0.0f, -1.0f, 1000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        own.size = size;
        EXPECT_FLOAT_EQ(player_origin_offset(&own, std::nullopt, 6.0f), 8.0f * 0.2f * 3.125f) << size;
    }
    own.size = 999.9f;
    EXPECT_FLOAT_EQ(player_origin_offset(&own, std::nullopt, 6.0f), 999.9f * 0.2f * 3.125f);
    EXPECT_FLOAT_EQ(player_origin_offset(nullptr, std::nullopt, 6.0f), 3.75f);  // race 1 at the model height
    // With no actor, the profile race 8 is scaled by the model height: 6 × 0.2 × 0.7 = 0.84.
    EXPECT_FLOAT_EQ(player_origin_offset(nullptr, 8u, 6.0f), 6.0f * 0.2f * 0.7f);
}

TEST(PlayerActionClip, TheModelsClipElseTheFallback) {
    const auto model = test::tiny_model({{"c02", 1.0f}});
    EXPECT_EQ(vantrel_action_clip(model, 2, "c05"), "c02");
    // Action 3 has no clip in this model, so the fallback name given comes back unchanged.
    EXPECT_EQ(vantrel_action_clip(model, 3, "c05"), "c05");
}

// Both branches turn at 0.6 a second. The roster steps from the given heading by 0.6 × 0.5 = 0.3,
// and only when asked. Elsewhere the heading comes from time alone (0.6 × 10 = 6.0), whatever the
// heading and flag. A result at or past 2π wraps back by one turn.
TEST(PreviewHeading, TheRosterTurnsOnlyWhenAskedElsewhereTimeTurnsIt) {
    EXPECT_FLOAT_EQ(preview_heading(1.0f, true, false, 0.5f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(preview_heading(1.0f, true, true, 0.5f, 100.0f), 1.3f);
    EXPECT_NEAR(preview_heading(6.2f, true, true, 0.5f, 100.0f), 6.5f - 6.2831853f, 1e-5f);
    EXPECT_NEAR(preview_heading(3.0f, false, true, 0.5f, 10.0f), 6.0f, 1e-5f);
    EXPECT_NEAR(preview_heading(3.0f, false, false, 0.5f, 11.0f), 6.6f - 6.2831853f, 1e-5f);
}

}  // namespace
}  // namespace ov::player_avatar
