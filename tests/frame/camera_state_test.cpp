#include "frame/camera_state.hpp"

#include <gtest/gtest.h>

#include "settings/settings.hpp"

namespace ov::camera_state {
namespace {

constexpr float kScale = 0.0035f;

TEST(CameraState, StartsFromTheSavedPresetsAndTheCameraDistance) {
    settings::Settings s;
    s.cam_distance = 2.0f;
    s.camera_custom[1] = camera_cycle::Preset{1.0f, 5.0f, -10.0f, 300.0f, false};
    const CameraState c = CameraState::from_settings(s);
    EXPECT_EQ(c.mode(), camera_cycle::kWheel);
    EXPECT_EQ(c.controls.wheel.distance, 12.0f);
    EXPECT_EQ(c.presets()[0], s.camera_custom[0]);
    EXPECT_EQ(c.presets()[1], (camera_cycle::Preset{2.0f, 5.0f, 502.0f, 128.0f, false}));  // clamped as taken
}

TEST(CameraState, MouseLookTurnsTheCycleCameraOrThePlayer) {
    // The wheel camera: the player turns, the stored pitch moves within the wheel's range.
    CameraState wheel;
    wheel.look(-100.0f, 1e6f, kScale, false);
    EXPECT_NEAR(wheel.player_heading, 0.35f, 1e-6f);
    EXPECT_NEAR(wheel.look_pitch(), 0.22f + 1.4726216f, 1e-5f);

    // A custom preset orbits and tilts itself; the player stays.
    CameraState preset;
    preset.controls.cycle.mode = 3;
    preset.look(-100.0f, -10.0f, kScale, false);
    EXPECT_EQ(preset.player_heading, 0.0f);
    EXPECT_NEAR(preset.controls.cycle.modes[2].bearing, 192.0f + 0.35f / camera_cycle::kUnit, 1e-3f);
    EXPECT_NEAR(preset.controls.cycle.modes[2].pitch, 0.035f / camera_cycle::kUnit, 1e-3f);
    EXPECT_FALSE(preset.controls.cycle.modes[2].auto_pitch);
    EXPECT_EQ(preset.look_pitch(), 0.22f);
    preset.look(0.0f, -10.0f, kScale, true);  // inverted: back down
    EXPECT_NEAR(preset.controls.cycle.modes[2].pitch, 0.0f, 1e-3f);

    // Overhead tilts but does not orbit: the player turns.
    CameraState overhead;
    overhead.controls.cycle.mode = 1;
    overhead.look(-100.0f, 0.0f, kScale, false);
    EXPECT_NEAR(overhead.player_heading, 0.35f, 1e-6f);

    // First person and observing use the first-person pitch range.
    CameraState first;
    first.controls.first_person = true;
    first.controls.cycle.mode = 0;
    first.look(0.0f, 1e6f, kScale, false);
    EXPECT_FLOAT_EQ(first.look_pitch(), 1.35f);
    CameraState observer;
    observer.spectate_target = "Someone";
    observer.controls.cycle.mode = 3;
    observer.look(-100.0f, -1e6f, kScale, false);
    EXPECT_FLOAT_EQ(observer.look_pitch(), -0.6f);
    EXPECT_NEAR(observer.player_heading, 0.35f, 1e-6f);
    EXPECT_EQ(observer.controls.cycle.modes[2].bearing, 192.0f);
}

TEST(CameraState, FirstPersonKeyStepsTheModeAndResetsTheWheel) {
    CameraState c;
    c.controls.wheel = camera_zoom::Wheel::at_distance(20.0f);
    c.controls.first_person = true;
    c.controls.cycle.mode = 0;
    c.step_mode();
    EXPECT_EQ(c.mode(), 1);
    EXPECT_FALSE(c.first_person());
    EXPECT_EQ(c.controls.wheel.distance, 0.0f);
    EXPECT_EQ(c.controls.wheel.target, 0.0f);
}

TEST(CameraState, CameraDistanceRowMovesTheWheelUnlessObserving) {
    CameraState c;
    c.controls.cycle.mode = 2;
    c.camera_distance_changed(4.0f);
    EXPECT_EQ(c.controls.wheel.target, 24.0f);
    EXPECT_EQ(c.mode(), camera_cycle::kWheel);

    c.controls.cycle.mode = 2;
    c.controls.first_person = true;
    c.camera_distance_changed(2.0f);
    EXPECT_EQ(c.controls.wheel.target, 12.0f);
    EXPECT_EQ(c.mode(), 2) << "first person keeps its mode";

    c.controls.first_person = false;
    c.spectate_target = "Ann";
    c.camera_distance_changed(5.0f);
    EXPECT_EQ(c.controls.wheel.target, 12.0f);
    EXPECT_EQ(c.mode(), 2);
}

// The slider's distance is in heights of the player's own actor, as the camera stage last measured
// it, not of a model drawn 6 tall.
TEST(CameraState, CameraDistanceRowCountsInTheOwnActorsHeight) {
    struct Case {
        float own_height;
        float setting;
        float wheel;
    };
    for (const Case k : {Case{6.0f, 4.0f, 24.0f}, Case{7.0f, 4.0f, 28.0f}, Case{3.5f, 2.0f, 7.0f},
                         Case{9.0f, 8.0f, camera_zoom::kMaxDistance}}) {
        CameraState c;
        c.memory.own_height = k.own_height;
        c.camera_distance_changed(k.setting);
        EXPECT_FLOAT_EQ(c.controls.wheel.target, k.wheel) << "height " << k.own_height;
    }
}

}  // namespace
}  // namespace ov::camera_state
