// The frame as a short list of named stages. `State::render` calls them in this order every
// frame, in every phase; a stage with nothing to do in the current phase is skipped by its own
// test:
//
//   1. time step            Clocks::step, then the simulation step (State::update)
//   2. camera               place_camera
//   3. environment          prepare_environment (frame/environment_stage.hpp)
//   4. renderer state       update_renderer_state (frame/renderer_state.hpp)
//   5. actors               pose_actors (frame/actors.hpp)
//   6. texture clock        set_texture_time (frame/actors.hpp)
//   7. GPU stage            acquire (frame/gpu_stage.hpp): on failure the frame ends here, nothing
//                           is drawn and no click is taken; then sky_pass, shadow_pass,
//                           world_pass, post_processing, preview_pass
//   8. interface            the phase's screens, or in world the world click and the name
//                           plates, the HUD over them, the target frame and the open window;
//                           then the prompts and overlays; each result applied (app)
//   9. submit and present   submit_and_present (frame/gpu_stage.hpp); then the start-up zone's
//                           renderer when it still waits (Renderers::build_start_zone: after the
//                           first picture, or before stage 4 of a frame that shows the world)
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
#include <span>
#include <string_view>
#include <vector>

#include "frame/camera_placement.hpp"
#include "frame/time_step.hpp"
#include "render/shadow_blobs.hpp"
#include "world/lighting.hpp"

struct WGPUCommandEncoderImpl;
struct WGPUTextureViewImpl;

namespace ov::camera_state {
struct CameraState;
}

namespace ov::frame {

using Mat4 = std::array<float, 16>;  ///< column-major
using Vec3 = std::array<float, 3>;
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

/// The sun's direction (toward it) and strength this frame.
struct SunLight {
    Vec3 direction{0.45f, 0.8f, 0.35f};
    float strength = 0.6f;
    bool operator==(const SunLight&) const = default;
};

/// The labels of the passes recorded into the frame's encoder, in order.
class PassLog {
public:
    void add(std::string_view label) {
        if (count_ < labels_.size()) labels_[count_++] = label;
    }
    std::span<const std::string_view> labels() const { return {labels_.data(), count_}; }

private:
    std::array<std::string_view, 16> labels_{};  // a frame records at most 10 passes
    std::size_t count_ = 0;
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
    std::optional<std::uint32_t> camera_region;          ///< absent: every region is visible
    std::vector<std::uint32_t> visible_regions;          ///< seen from `camera_region`
    std::optional<camera_placement::Listener> listener;  ///< the audio listener, in world

    // environment and renderer state
    Fog fog;
    SunLight sun;
    std::vector<lighting::PointLight> lights;  ///< the actors' carried lights, then the player's
    std::vector<shadow::Blob> blobs;           ///< the player's first, each target ring after its actor
    Mat4 player_model = kIdentity;             ///< the player's model matrix, for the actor stage

    // actors
    bool player_dead = false;         ///< no held items are posed or drawn
    bool player_casts_shadow = true;  ///< false while an observed character is configured

    // GPU stage: valid from the acquisition to the submission
    WGPUCommandEncoderImpl* encoder = nullptr;
    WGPUTextureViewImpl* target = nullptr;  ///< the swap-chain image's view
    /// The world pass only cleared the scene and was left to post-processing, which either
    /// works out the picture of that one colour itself or records the clear first.
    bool scene_clear_pending = false;
    PassLog passes;  ///< what the GPU stage recorded
};

/// Starts the frame's context with the time step, the clock since start and the window size.
FrameContext begin_frame(const TimeStep& time, double seconds_since_start, std::uint32_t width, std::uint32_t height,
                         bool in_world);

/// 2. Camera: steps the wheel and places the view of the camera part (frame/camera_placement.hpp)
/// from `in`, the frame's time and window size filled in here; sets the view-projection, eye,
/// aspect, far plane, body flag, listener and visible regions.
void place_camera(FrameContext& f, camera_state::CameraState& camera, camera_placement::Input in);

/// The colour the world pass clears to: in world the fog colour, each component clamped to
/// 0..1, quantised to an 8-bit sRGB value and converted back to linear light; outside the world
/// the fixed dark front-door colour (0.006, 0.006, 0.008).
ClearColor world_clear_color(const FrameContext& f);

}  // namespace ov::frame
