/*
 * Starts each frame's context from the time step and window size, places the camera into it, and
 * derives the world pass's clear colour from the frame's fog. begin_frame must come first, because
 * place_camera reads the width, height, world flag and clocks stored there. world_clear_color
 * reads the fog that the environment stage writes into the same context.
 */
#include "frame/frame.hpp"

#include <algorithm>
#include <cmath>

#include "common/convert.hpp"
#include "frame/camera_state.hpp"

namespace ov::frame {
namespace {

// The world's clear colour outside the world (linear light).
constexpr ClearColor kFrontDoorClear{0.006, 0.006, 0.008, 1.0};

// Piecewise sRGB decoding: the linear segment covers values up to 0.04045, and the power curve
// covers the rest, so byte 0 gives 0 and byte 255 gives 1.
double srgb_byte_to_linear(double byte) {
    const double v = byte / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A fog component as the clear colour takes it: clamped, quantised to a byte, back to linear.
double quantised(float c) {
    // A NaN or infinite component becomes 0. Out-of-range values clamp, so 1.4 becomes 1.0, then
    // byte 255, then 1.0. For 0.5: 127.5 rounds to byte 128, which decodes to about 0.216.
    const double clamped = std::isfinite(c) ? std::clamp(static_cast<double>(c), 0.0, 1.0) : 0.0;
    return srgb_byte_to_linear(std::clamp(std::round(clamped * 255.0), 0.0, 255.0));
}

}  // namespace

FrameContext begin_frame(const TimeStep& time, double seconds_since_start, std::uint32_t width, std::uint32_t height,
                         bool in_world) {
    FrameContext f;
    f.time = time;
    f.seconds_since_start = seconds_since_start;
    // A zero size is raised to 1, so the aspect ratio in place_camera never divides by zero.
    f.width = std::max<std::uint32_t>(width, 1);
    f.height = std::max<std::uint32_t>(height, 1);
    f.in_world = in_world;
    return f;
}

void place_camera(FrameContext& f, camera_state::CameraState& camera, camera_placement::Input in) {
    f.aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    in.in_world = f.in_world;
    in.width = f.width;
    in.height = f.height;
    in.seconds = f.seconds_since_start;
    // Milliseconds since start, truncated to 32 bits: the wheel's clock wraps.
    in.now_ms = static_cast<std::uint32_t>(saturate_cast<std::uint64_t>(f.seconds_since_start * 1000.0));
    in.frame_seconds = f.time.clamped;
    in.raw_frame_seconds = f.time.raw;
    const auto placed = camera_placement::place(in, camera.controls, camera.memory);
    f.view_projection = placed.view_projection;
    f.eye = placed.eye;
    f.far_plane = placed.far_plane;
    f.player_body_shown = placed.body_shown;
    f.listener = placed.listener;
    // Cleared before the optional fill, so a placement without visible regions leaves
    // camera_region absent, which means every region is visible.
    f.camera_region.reset();
    f.visible_regions.clear();
    if (placed.visible_regions) {
        f.camera_region = placed.visible_regions->first;
        f.visible_regions.assign(placed.visible_regions->second.begin(), placed.visible_regions->second.end());
    }
}

ClearColor world_clear_color(const FrameContext& f) {
    // Outside the world the fog is ignored and the clear is the fixed front-door colour.
    if (!f.in_world) return kFrontDoorClear;
    return {quantised(f.fog.color[0]), quantised(f.fog.color[1]), quantised(f.fog.color[2]), 1.0};
}

}  // namespace ov::frame
