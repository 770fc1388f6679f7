/*
 * Implements the wheel camera's distance easing, the race minimum lookup and the pitch limit.
 * `update` records the frame times first, collapses the wheel outside modes 0 and 6, moves the
 * target by a notch step, then eases the distance towards the target at a rate that grows with the
 * gap. `at_distance` and `set_distance` put distance and target together, so a wheel they make
 * starts at rest.
 */
#include "settings/camera_zoom.hpp"

#include <algorithm>
#include <cmath>

namespace ov::camera_zoom {
namespace {

float clamp_distance(float d) { return std::clamp(d, 0.0f, kMaxDistance); }

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

Wheel Wheel::at_distance(float distance) {
    Wheel w;
    w.distance = w.target = std::isfinite(distance) ? clamp_distance(distance) : 0.0f;
    return w;
}

void Wheel::set_distance(float d) {
    if (!std::isfinite(d)) return;
    distance = target = clamp_distance(d);
}

// The times are stored before the mode check, so a frame in another mode still keeps `elapsed`
// short for the next wheel frame; the unsigned subtraction wraps, so a clock that rolls over still
// gives the right difference.
Update Wheel::update(std::uint32_t now_ms, std::uint8_t mode, float notches, float minimum) {
    std::optional<std::uint32_t> elapsed;
    if (last_update_ms) elapsed = now_ms - *last_update_ms;
    last_update_ms = now_ms;
    if (!last_notch_ms) last_notch_ms = now_ms;

    if (mode != 0 && mode != 6) {
        distance = target = 0.0f;
        return {0.0f, 0.0f, false};
    }
    if (!(minimum > 0.0f) || !std::isfinite(minimum)) minimum = kDefaultMinimum;

    if (notches != 0.0f && std::isfinite(notches)) {
        // `last_notch_ms` was set to `now_ms` on the first frame, so a notch in that frame counts
        // as fast and moves 5.
        const float step = now_ms - *last_notch_ms < kFastNotchMs ? 5.0f : 1.0f;
        last_notch_ms = now_ms;
        // Zooming in steps from the nearer of target and distance, and zooming out from the
        // farther, so reversing direction mid-ease acts at once.
        if (notches > 0.0f)
            target = std::max(0.0f, std::min(target, distance) - step);
        else
            target = std::max(minimum, std::min(kMaxDistance, std::max(target, distance) + step));
    }

    const float gap = std::fabs(target - distance);
    // Example: a gap of 2 gives 10 + 2 * 0.2 * 90 = 46 units a second; at 5 the formula would
    // reach 100, the rate used from there up.
    const float rate = gap < 5.0f ? static_cast<float>(10.0 + double(gap) * 0.2 * 90.0) : 100.0f;
    const float movement = elapsed ? float(*elapsed) * 0.001f * rate : 0.0f;

    if (distance > target) {
        // In first person a closer target only reports first person; nothing moves.
        if (mode == 0) return {distance, target, true};
        if (distance > minimum) {
            distance = std::max({distance - movement, minimum, target});
            return {distance, target, false};
        }
        // Already at the minimum and asked to come closer: first person.
        distance = target = 0.0f;
        return {distance, target, true};
    }
    if (distance < target) {
        // Zooming out of first person jumps straight to the minimum instead of easing from 0.
        if (mode == 0) {
            distance = minimum;
            return {distance, target, false};
        }
        if (distance < kMaxDistance)
            distance = std::max(minimum, std::min({target, distance + movement, kMaxDistance}));
        return {distance, target, false};
    }
    return {distance, target, mode == 0};
}

float minimum_distance(std::optional<std::string_view> model_code) {
    if (!model_code || model_code->size() != 3) return kDefaultMinimum;
    if (equal_ascii_nocase(*model_code, "bea")) return 6.0f;
    if (equal_ascii_nocase(*model_code, "bas")) return 5.0f;
    return kDefaultMinimum;
}

// Example: pitch 0, delta 1, sensitivity 0.1, not inverted: d = 0.1, v = 0.12, and the result is
// 0.1, so the stored pitch grows by d until v reaches a limit.
float orbit_pitch(bool invert, float pitch, float delta, float sensitivity) {
    if (!std::isfinite(pitch) || !std::isfinite(delta) || !std::isfinite(sensitivity)) return pitch;
    float d = delta * sensitivity;
    if (invert) d = -d;
    // -120 and 64 heading units.
    const float v = std::clamp(0.22f - pitch - d, -1.4726216f, 0.7853982f);
    return 0.22f - v;
}

}  // namespace ov::camera_zoom
