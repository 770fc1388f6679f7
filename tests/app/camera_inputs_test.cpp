// What the camera stage is told of the observed character and its group's target: found by
// name and by the observer's target, at the places and headings the actors are drawn with.
#include <gtest/gtest.h>

#include <numbers>

#include "app/state.hpp"
#include "frame/camera_placement.hpp"
#include "game/appearance_origin.hpp"

namespace ov {
namespace {

using camera_placement::Actor;
using camera_placement::Vec3;

// Headings on the server are in 512ths of a turn, so this is the radians per unit: 128 * kUnit is
// a quarter turn, π/2.
constexpr float kUnit = 2.0f * std::numbers::pi_v<float> / 512.0f;

// The presence check is an ASSERT, so a mismatch returns at once and the field comparisons below
// only run when both optionals hold an actor.
void expect_actor(const std::optional<Actor>& got, const std::optional<Actor>& want, const char* what) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (!want) return;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got->position[i], want->position[i]) << what << " axis " << i;
    EXPECT_FLOAT_EQ(got->heading, want->heading) << what;
    EXPECT_FLOAT_EQ(got->height, want->height) << what;
    EXPECT_FLOAT_EQ(got->origin_offset, want->origin_offset) << what;
}

TEST(CameraInputs, TheObservedCharacterAndItsTargetAsDrawn) {
    // Ann (a player, race 1: 6 tall) at server (10, 20, 3) heading 128 (a quarter turn); the orc
    // (race 2: 7 tall) at (30, 40, 5).
    const float ann_offset = appearance::server_origin_offset(1, 6.0f).offset;
    const float orc_offset = appearance::server_origin_offset(2, 7.0f).offset;
    // The server's (x, y, z) = (10, 20, 3) is expected as {20, 3, 10}, in (y, z, x) order, with
    // the raw heading 128 turned into radians.
    const Actor ann{{20, 3, 10}, 128 * kUnit, 6.0f, ann_offset};
    // When smoothed, the drawn place {11, 21, 2.5} is reordered the same way to {21, 2.5, 11}, and
    // the smoothed heading 1.0 is expected unchanged.
    const Actor ann_drawn{{21, 2.5f, 11}, 1.0f, 6.0f, ann_offset};
    const Actor orc{{40, 5, 30}, 0.0f, 7.0f, orc_offset};

    struct Case {
        const char* what;
        std::optional<std::string> spectate;
        bool smoothed = false;
        bool ann_is_npc = false;
        std::optional<std::uint16_t> target_id;
        std::optional<std::string> target_name;
        std::optional<Actor> observed, target;
    };
    // The spectate name matches despite spaces and case. Ann flagged as an NPC is not found by it.
    // A target id that exists wins over a wrong name. An unknown id falls back to the target name.
    // Without spectating, nothing is reported even with a target set.
    const Case cases[] = {
        {"not observing", std::nullopt, false, false, 40, std::nullopt, std::nullopt, std::nullopt},
        {"found by name", " ann ", false, false, std::nullopt, std::nullopt, ann, std::nullopt},
        {"at its drawn place", "Ann", true, false, std::nullopt, std::nullopt, ann_drawn, std::nullopt},
        {"not an NPC of that name", "Ann", false, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"target by id", "Ann", false, false, 40, "Someone Else", ann, orc},
        {"target by shown name", "Ann", false, false, 41, " orc pawn ", ann, orc},
        {"target gone", "Ann", false, false, 41, "Orc Chief", ann, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh State for each case keeps one case's smoothed positions and targets out of the
        // next.
        app::State s;
        s.front_door.phase = front_door::Phase::InWorld;
        s.session.actors.add_test(7, "Ann", c.ann_is_npc, 1, 10.0f, 20.0f, 3.0f, 0);
        s.session.actors.actors.at(7).heading = 128.0f;
        s.session.actors.add_test(40, "Orc_Pawn00", true, 2, 30.0f, 40.0f, 5.0f, 0);
        s.session.actors.actors.at(40).size = 0.0f;  // the race's height
        if (c.smoothed) {
            s.actor_motion.smoothed_positions[7] = {11.0f, 21.0f, 2.5f};
            s.actor_motion.smoothed_headings[7] = 1.0f;
        }
        s.camera.spectate_target = c.spectate;
        s.session.observer.target = c.target_id;
        s.session.observer.target_name = c.target_name;

        const camera_placement::Input in = s.camera_input(std::nullopt);
        EXPECT_EQ(in.observing, c.spectate.has_value()) << c.what;
        expect_actor(in.observed, c.observed, c.what);
        expect_actor(in.observer_target, c.target, c.what);
    }
}

}  // namespace
}  // namespace ov
