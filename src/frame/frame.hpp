// The frame as a short list of named stages. `State::render` calls them in this order every
// frame, in every phase; a stage with nothing to do in the current phase is skipped by its own
// test:
//
//   1. time step            Clocks::step, then the simulation step (State::update)
//   2. camera               place_camera
//   3. environment          prepare_environment (frame/environment_stage.hpp)
//   4. renderer state       update_renderer_state
//   5. actors               pose_actors
//   6. texture clock        set_texture_time
//   7. GPU stage            acquire (frame/gpu_stage.hpp): on failure the frame ends here, nothing
//                           is drawn and no click is taken; then sky_pass, shadow_pass,
//                           world_pass, post_processing, preview_pass
//   8. interface            the phase's screens or the HUD, their results applied (app)
//   9. submit and present   submit_and_present (frame/gpu_stage.hpp)
//
// Stages 1-6 run whether or not the image can then be acquired, so the simulation, the camera
// and every pose advance on every frame. What one stage hands to the next lives in the
// frame-local `FrameContext`, dropped at the end of the frame; each stage takes the context and
// only the parts of the application it needs, so it runs in a test without a window.
//
// All passes go into the one encoder labelled "frame" in the order above (sky, sun shadow,
// world, post-processing, char preview, then the interface) and are submitted together.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "frame/camera_placement.hpp"
#include "frame/time_step.hpp"

struct WGPUCommandEncoderImpl;
struct WGPUTextureViewImpl;

namespace ov::camera_state {
struct CameraState;
}

namespace ov::frame {

using Mat4 = std::array<float, 16>;  ///< column-major
using Rgb = std::array<float, 3>;
using ClearColor = std::array<double, 4>;  ///< linear RGBA

inline constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// The frame's fog, chosen by the environment stage.
struct Fog {
    Rgb color{};  ///< linear-light components as the zone gives them (may exceed 1)
    float start = 0.0f;
    float end = 0.0f;
    bool enabled = false;
};

/// A dynamic point light of this frame.
struct PointLight {
    std::array<float, 3> position{};
    Rgb color{};
    float radius = 0.0f;
};

/// A blob shadow (or the target ring) of this frame.
struct Blob {
    std::array<float, 3> position{};
    float radius = 0.0f;
    float alpha = 0.0f;
};

/// What one stage hands to the next within a frame.
struct FrameContext {
    TimeStep time;                        ///< raw and clamped frame time
    double seconds_since_start = 0.0;     ///< the animation and texture clock of every renderer
    std::uint32_t width = 1, height = 1;  ///< the window's inner size
    bool in_world = false;

    // camera
    Mat4 view_projection = kIdentity;
    std::array<float, 3> eye{};
    float aspect = 1.0f;
    float far_plane = 1000.0f;
    bool player_body_shown = false;
    std::vector<std::uint32_t> visible_regions;          ///< empty: every region is drawn
    std::optional<camera_placement::Listener> listener;  ///< the audio listener, in world

    // environment and renderer state
    Fog fog;
    std::vector<PointLight> lights;
    std::vector<Blob> blobs;

    // GPU stage: valid from the acquisition to the submission
    WGPUCommandEncoderImpl* encoder = nullptr;
    WGPUTextureViewImpl* target = nullptr;  ///< the swap-chain image's view
};

/// Starts the frame's context with the time step, the clock since start and the window size.
FrameContext begin_frame(const TimeStep& time, double seconds_since_start, std::uint32_t width, std::uint32_t height,
                         bool in_world);

/// 2. Camera: steps the wheel and places the view of the camera part (frame/camera_placement.hpp)
/// from `in`, the frame's time and window size filled in here; sets the view-projection, eye,
/// aspect, far plane, body flag, listener and visible regions.
void place_camera(FrameContext& f, camera_state::CameraState& camera, camera_placement::Input in);

/// 4. Renderer state: visible regions, camera, fog, lights and blobs handed to the renderers.
void update_renderer_state(FrameContext& f);

/// 5. Actors: the player's pose and held items, every other actor's model, clip and pose.
void pose_actors(FrameContext& f);

/// 6. Texture clock: every skinned renderer's animation time.
void set_texture_time(const FrameContext& f);

/// The colour the world pass clears to: in world the fog colour, each component clamped to
/// 0..1, quantised to an 8-bit sRGB value and converted back to linear light; outside the world
/// the fixed dark front-door colour (0.006, 0.006, 0.008).
ClearColor world_clear_color(const FrameContext& f);

}  // namespace ov::frame
