#include "frame/frame.hpp"

#include <algorithm>
#include <cmath>

#include "frame/camera_state.hpp"

namespace ov::frame {
namespace {

// The world's clear colour outside the world (linear light).
constexpr ClearColor kFrontDoorClear{0.006, 0.006, 0.008, 1.0};

double srgb_byte_to_linear(double byte) {
    const double v = byte / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A fog component as the clear colour takes it: clamped, quantised to a byte, back to linear.
double quantised(float c) {
    const double clamped = std::isfinite(c) ? std::clamp(static_cast<double>(c), 0.0, 1.0) : 0.0;
    return srgb_byte_to_linear(std::clamp(std::round(clamped * 255.0), 0.0, 255.0));
}

}  // namespace

FrameContext begin_frame(const TimeStep& time, double seconds_since_start, std::uint32_t width, std::uint32_t height,
                         bool in_world) {
    FrameContext f;
    f.time = time;
    f.seconds_since_start = seconds_since_start;
    f.width = std::max<std::uint32_t>(width, 1);
    f.height = std::max<std::uint32_t>(height, 1);
    f.in_world = in_world;
    return f;
}

void place_camera(FrameContext& f, const camera_state::CameraState& /*camera*/) {
    f.aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    // The camera modes, the wheel zoom and the visible regions join here.
}

void prepare_environment(FrameContext& f) {
    if (!f.in_world) f.fog = Fog{};
    // The sky, underwater fog, source lighting and breath steps join here.
}

void update_renderer_state(FrameContext& /*f*/) {
    // The zone, door and object renderers, the sun and the blob renderer take their state here.
}

void pose_actors(FrameContext& /*f*/) {
    // The player's pose and held items, and every other actor's pose, join here.
}

void set_texture_time(const FrameContext& /*f*/) {
    // Every skinned renderer's `set_time` with `seconds_since_start` joins here.
}

ClearColor world_clear_color(const FrameContext& f) {
    if (!f.in_world) return kFrontDoorClear;
    return {quantised(f.fog.color[0]), quantised(f.fog.color[1]), quantised(f.fog.color[2]), 1.0};
}

}  // namespace ov::frame
