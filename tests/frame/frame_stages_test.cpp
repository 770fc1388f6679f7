// Frame stages without a window: the clocks' step, the world pass's clear colour in and out of
// the world, and the camera stage's results.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/actors.hpp"
#include "frame/camera_state.hpp"
#include "frame/clocks.hpp"
#include "frame/environment_stage.hpp"
#include "frame/frame.hpp"
#include "frame/renderer_state.hpp"
#include "world/actor_motion.hpp"
#include "world/gltf.hpp"

namespace {

using namespace ov;
using namespace std::chrono_literals;

TEST(FrameClocks, StepMeasuresFromThePreviousFrameAndAdvancesTheWorldClock) {
    ManualClock clock;
    frame::Clocks c;
    c.start(&clock);
    c.world_clock = 1439.9f;
    clock.advance(600ms);
    const auto s = c.step();
    EXPECT_FLOAT_EQ(s.raw, 0.6f);
    EXPECT_DOUBLE_EQ(c.last_frame_seconds, s.raw);
    EXPECT_NEAR(*c.world_clock, 0.1f, 1e-3f);
    EXPECT_EQ(c.last_frame, clock.now());
    clock.advance(2500ms);
    EXPECT_FLOAT_EQ(c.step().clamped, 0.1f);
    EXPECT_DOUBLE_EQ(c.seconds_since_start(), 3.1);
    // After 999 more microseconds, 3100.999 milliseconds since start are reported as 3100: the
    // count is truncated, not rounded.
    clock.advance(std::chrono::microseconds(999));
    EXPECT_EQ(c.milliseconds_since_start(), 3100u) << "whole milliseconds";
}

TEST(FrameStages, WorldClearColourIsTheFrontDoorColourOutsideAndTheQuantisedFogInside) {
    // Outside the world the fog colour is ignored and the clear is a fixed dark colour.
    auto f = frame::begin_frame({}, 0.0, 1280, 720, false);
    f.fog.color = {0.9f, 0.9f, 0.9f};
    EXPECT_EQ(frame::world_clear_color(f), (frame::ClearColor{0.006, 0.006, 0.008, 1.0}));

    f.in_world = true;
    // In world each channel is clamped to 0..1, made an sRGB byte and turned back to linear: 1.2
    // becomes 1.0, -0.5 becomes 0, and 0.02 × 255 = 5.1 rounds to byte 5.
    f.fog.color = {1.2f, 0.02f, -0.5f};
    const auto c = frame::world_clear_color(f);
    EXPECT_DOUBLE_EQ(c[0], 1.0);                  // clamped before quantisation
    EXPECT_DOUBLE_EQ(c[1], 5.0 / 255.0 / 12.92);  // 0.02 is byte 5, in the linear segment
    EXPECT_DOUBLE_EQ(c[2], 0.0);
    EXPECT_DOUBLE_EQ(c[3], 1.0);
    // A NaN channel clears to 0, and 0.5 × 255 = 127.5 rounds to byte 128, which lies in the power
    // segment of the curve.
    f.fog.color = {0.5f, NAN, 0.5f};
    const auto d = frame::world_clear_color(f);
    EXPECT_NEAR(d[0], std::pow((128.0 / 255.0 + 0.055) / 1.055, 2.4), 1e-12);
    EXPECT_DOUBLE_EQ(d[1], 0.0);
}

TEST(FrameStages, EarlyStagesRunWithoutAWindow) {
    camera_state::CameraState camera;
    auto f = frame::begin_frame({0.016f, 0.016f}, 1.5, 1280, 0, true);
    EXPECT_EQ(f.height, 1u);  // a minimised window still gives a usable aspect
    // Each later stage gets null pointers and empty inputs and must return without a GPU; the
    // encoder stays null because nothing sets it.
    frame::place_camera(f, camera, {});
    frame::Environment env;
    frame::prepare_environment(f, env, {});
    frame::update_renderer_state(f, {}, nullptr, nullptr);
    entity::World world;
    entity::AnimationRecords actions;
    const actor_motion::State motion;
    const actor_stage::ActorColorMap colors;
    const gltf::AssetFolders none;
    frame::ActorInputs actors{world, 0, actions, motion, nullptr, colors, std::nullopt, {".", std::nullopt, none}};
    frame::pose_actors(f, nullptr, nullptr, actors);
    frame::set_texture_time(f, nullptr);
    // The aspect is 1280 / 1, the height having been raised from 0.
    EXPECT_FLOAT_EQ(f.aspect, 1280.0f);
    EXPECT_EQ(f.encoder, nullptr);
}

TEST(FrameStages, CameraStagePlacesTheWorldCameraAndTheListener) {
    camera_state::CameraState camera;
    camera.controls.wheel = camera_zoom::Wheel::at_distance(20.0f);
    auto f = frame::begin_frame({0.016f, 0.016f}, 2.0, 1600, 900, true);
    frame::place_camera(f, camera, {});
    EXPECT_NE(f.view_projection, frame::kIdentity);
    EXPECT_FLOAT_EQ(f.aspect, 1600.0f / 900.0f);
    EXPECT_FLOAT_EQ(f.eye[0], -20.0f);  // the wheel camera, level, 20 behind the player facing +x
    ASSERT_TRUE(f.listener);
    ASSERT_TRUE(camera.memory.last_world_camera);
    EXPECT_EQ(camera.memory.last_world_camera->eye, f.eye);
    EXPECT_EQ(camera.controls.wheel.last_update_ms, 2000u);  // the wheel's clock is the frame's

    // A frame outside the world places no listener and clears the world camera that the in-world
    // frame remembered.
    auto door = frame::begin_frame({0.016f, 0.016f}, 2.1, 1600, 900, false);
    frame::place_camera(door, camera, {});
    EXPECT_FALSE(door.listener);
    EXPECT_FALSE(camera.memory.last_world_camera);
}

}  // namespace
