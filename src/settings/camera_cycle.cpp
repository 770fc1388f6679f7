/*
 * Drives the five-mode third-person camera cycle and the mouse-wheel camera in heading units.
 * Trigonometry goes through an emulation of the classic 512-entry cosine table. orbit, pitch and
 * keyboard_zoom only edit the active mode's preset. view turns that preset and the subject into an
 * eye, yaw and pitch, and also writes back to the preset: it clamps its ranges, spends the
 * tether's bearing and records the tether's eye in last_eye. Every eye passes through the caller's
 * clip, and a non-finite result yields no view.
 */
#include "settings/camera_cycle.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/convert.hpp"

namespace ov::camera_cycle {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Whole heading units reduced to 0..511 the way the classic table indexed them (two's-complement
// remainder of the truncated value).
std::int64_t table_index(float units) { return saturate_cast<std::int32_t>(units) & 511; }

// The classic 512-entry cosine table: exact at the quarter turns, single precision elsewhere.
float table_cos(std::int64_t k) {
    const auto i = static_cast<std::uint32_t>(k & 511);
    if (i % 128 == 0) {
        constexpr float quarter[4] = {1.0f, 0.0f, -1.0f, 0.0f};
        return quarter[i / 128];
    }
    return static_cast<float>(std::cos(double(i) * 2.0 * std::numbers::pi / 512.0));
}
// A shift of 384 entries, three quarters of a turn, turns the cosine into a sine.
float table_sin(std::int64_t k) { return table_cos(k + 384); }

float to_units(float radians) { return radians / kUnit; }

}  // namespace

std::array<Preset, 5> Cycle::built_in() {
    return {{
        {0.0f, 25.0f, 0.0f, -100.0f, false},  // 1: overhead
        {0.0f, 0.0f, 0.0f, 0.0f, false},      // 2: chase
        {30.0f, 5.0f, 192.0f, 0.0f, true},    // 3: first custom preset
        {82.0f, 18.0f, 277.0f, 0.0f, true},   // 4: second custom preset
        {0.0f, 0.0f, 0.0f, 0.0f, false},      // 5: tether
    }};
}

Cycle Cycle::from_custom(const std::array<Preset, 2>& presets) {
    Cycle c;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const Preset& p = presets[i];
        if (!std::isfinite(p.distance) || !std::isfinite(p.elevation) || !std::isfinite(p.bearing) ||
            !std::isfinite(p.pitch))
            continue;
        // Custom presets fill modes 3 and 4. A preset with any non-finite field leaves the
        // built-in values in place.
        Preset& m = c.modes[i + 2];
        m.distance = std::clamp(p.distance, 2.0f, 200.0f);
        m.elevation = std::clamp(p.elevation, 0.0f, 30.0f);
        m.bearing = std::fmod(p.bearing, 512.0f);
        // fmod keeps the sign, so a bearing of -10 becomes 502.
        if (m.bearing < 0.0f) m.bearing += 512.0f;
        m.pitch = std::clamp(p.pitch, -128.0f, 128.0f);
        m.auto_pitch = p.auto_pitch;
    }
    return c;
}

void Cycle::step_mode() {
    // Any mode of 5 or more other than kWheel and kFirstPerson goes to kFirstPerson, which in turn
    // goes back to 1.
    if (mode == kWheel || mode == kFirstPerson)
        mode = 1;
    else if (mode >= 5)
        mode = kFirstPerson;
    else
        ++mode;
}

bool Cycle::keyboard_zoom(bool zoom_in, bool zoom_out, float frame_seconds, float minimum) {
    if (mode < 2 || mode > 4) return false;
    if (!(frame_seconds > 0.0f) || !std::isfinite(frame_seconds) || !(minimum >= 0.0f) || !std::isfinite(minimum))
        return false;
    // 0.04 units per millisecond, capped at 24: a 16 ms frame moves 0.64, and a frame of 600 ms or
    // more moves 24.
    const double step = 2.0 * std::min(double(frame_seconds) * 1000.0 * 0.02, 12.0);
    Preset& r = modes[mode - 1];
    if (zoom_in) r.distance = static_cast<float>(std::max(double(r.distance) - step, double(minimum)));
    // Zooming out can reach 400, but view clamps the distance back to 200. Holding both keys
    // applies the zoom in, then the zoom out.
    if (zoom_out) r.distance = static_cast<float>(std::min(double(r.distance) + step, 400.0));
    return zoom_in || zoom_out;
}

bool Cycle::orbit(float yaw_change) {
    if (mode < 3 || mode > 5 || !std::isfinite(yaw_change)) return false;
    Preset& r = modes[mode - 1];
    r.bearing = std::fmod(r.bearing + to_units(yaw_change), 512.0f);
    if (r.bearing < 0.0f) r.bearing += 512.0f;
    return true;
}

bool Cycle::pitch(float pitch_change) {
    if (mode < 1 || mode > 5 || !std::isfinite(pitch_change)) return false;
    // A zero change reports success but leaves auto pitch on; any other change turns it off.
    if (pitch_change == 0.0f) return true;
    Preset& r = modes[mode - 1];
    r.pitch = std::clamp(r.pitch + to_units(pitch_change), -128.0f, 128.0f);
    r.auto_pitch = false;
    return true;
}

std::optional<View> Cycle::view(const Subject& subject, EyeClip clip) {
    if (mode < 1 || mode > 5) return std::nullopt;
    const Vec3& p = subject.position;
    const float h = subject.look_height;
    if (!finite(p) || !std::isfinite(h) || !std::isfinite(subject.heading)) return std::nullopt;

    Preset& r = modes[mode - 1];
    r.distance = std::min(r.distance, 200.0f);
    // Only modes 3 to 5 get a lower bound of 2 here; modes 1 and 2 keep whatever distance the
    // preset holds.
    if (mode >= 3) r.distance = std::max(r.distance, 2.0f);
    r.elevation = std::clamp(r.elevation, 0.0f, 30.0f);

    float head_y = p[1] + h;
    const Vec3 target{p[0], subject.crouching ? p[1] + 1.5f : p[1] + h, p[2]};

    Vec3 eye{};
    if (mode == 1 || mode == 3 || mode == 4) {
        const auto b = table_index(r.bearing);
        const float c = table_cos(b), s = table_sin(b);
        // Bearing 192 gives a cosine of -0.707 and a sine of 0.707, so distance 30 puts the eye
        // about 21.2 back along x and 21.2 forward along z, raised by the elevation above head
        // height.
        eye = {p[0] + r.distance * c, head_y + r.elevation, p[2] + r.distance * s};
    } else if (mode == 2) {
        const auto b = table_index(to_units(subject.heading));
        const float c = table_cos(b), s = table_sin(b);
        // The chase distance counts from the head, so even distance 0 stands h behind.
        const float back = h + r.distance;
        eye = {p[0] - back * c, head_y + r.elevation, p[2] - back * s};
    } else {
        if (subject.head && finite(*subject.head)) head_y = (*subject.head)[1] + 0.5f * h;
        float dx = last_eye[0] - p[0], dy = last_eye[1] - head_y, dz = last_eye[2] - p[2];
        if (std::fabs(dx) <= 0.0001f && std::fabs(dz) <= 0.0001f) {
            // Straight above or below the old eye the direction is lost: start behind the player.
            dx = -std::cos(subject.heading);
            dy = 0.0f;
            dz = -std::sin(subject.heading);
        }
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float a = std::atan2(dz, dx);
        // The tether keeps the direction from the player to its last eye and turns it by the
        // bearing once, then clears the bearing. It holds the length within 4 to 20 and sets the
        // height from the pitch.
        const float orbit = r.bearing * kUnit;
        r.bearing = 0.0f;
        const float tether = std::clamp(len, 4.0f, 20.0f);
        const float q = r.pitch * kUnit;
        eye = {p[0] + tether * std::cos(a + orbit) * std::cos(q), head_y - tether * std::sin(q),
               p[2] + tether * std::sin(a + orbit) * std::cos(q)};
    }

    const Vec3 clipped = clip(target, eye);
    if (!finite(clipped)) return std::nullopt;

    View v;
    v.eye = clipped;
    // Mode 1 keeps the player's heading; every other mode faces from the eye towards the player.
    v.yaw = mode == 1 ? subject.heading : source_heading(clipped, p) * kUnit;
    if (mode == 5) last_eye = clipped;

    float units = 0.0f;
    if (r.auto_pitch) {
        const float across = std::hypot(clipped[0] - p[0], clipped[2] - p[2]);
        units = std::floor(std::atan2(head_y - clipped[1], across) / kUnit);
    } else {
        // Chase mode looks 8.5 units lower than its stored pitch.
        units = mode == 2 ? r.pitch - 8.5f : r.pitch;
    }
    v.pitch = units * kUnit;
    return v;
}

std::optional<View> wheel_view(const Subject& subject, float pitch, float distance, EyeClip clip) {
    const Vec3& p = subject.position;
    const float h = subject.look_height;
    if (!finite(p) || !std::isfinite(h) || !std::isfinite(subject.heading) || !std::isfinite(pitch) ||
        !std::isfinite(distance))
        return std::nullopt;

    const float head_y = subject.head && finite(*subject.head) ? (*subject.head)[1] + 0.5f * h : p[1] + h;
    const Vec3 target{p[0], subject.crouching ? p[1] + 1.5f : p[1] + h, p[2]};

    // Negative units raise the eye, because distance times sine is subtracted from the head
    // height.
    const float u = std::clamp(to_units(pitch), -120.0f, 64.0f);
    const auto [cu, su] = interpolated_trig(u);
    const auto [cy, sy] = interpolated_trig(to_units(subject.heading));
    const double across = static_cast<float>(double(distance) * cu);
    const Vec3 eye{static_cast<float>(p[0] - across * cy), static_cast<float>(head_y - double(distance) * su),
                   static_cast<float>(p[2] - across * sy)};

    const Vec3 clipped = clip(target, eye);
    if (!finite(clipped)) return std::nullopt;

    View v;
    v.eye = clipped;
    // An eye right above the player has no heading towards it: keep the player's.
    if (std::fabs(clipped[0] - p[0]) <= 0.01f && std::fabs(clipped[2] - p[2]) <= 0.01f)
        v.yaw = subject.heading;
    else
        v.yaw = source_heading(clipped, p) * kUnit;
    // The view pitch lies 8.5 units below the clamped eye pitch.
    v.pitch = (u - 8.5f) * kUnit;
    return v;
}

// From the origin towards +z this returns about 127.9, and towards +x it returns 511.5. Equal
// points give 255.75, because ax is floored at 1e-6.
float source_heading(const Vec3& from, const Vec3& to) {
    const float ax = std::max(std::fabs(from[0] - to[0]), 0.000001f);
    const float az = std::fabs(from[2] - to[2]);
    // 0.3183099 is 1/π, so this is the first-quadrant angle in degrees; the branches below place
    // it within the full turn.
    double g = std::atan2(double(az), double(ax)) * 180.0 * 0.3183099014828645;
    if (from[0] >= to[0])
        g = to[2] >= from[2] ? 180.0 - g : 180.0 + g;
    else if (!(from[2] < to[2]))
        g = 360.0 - g;
    // 511.5 units per 360 degrees, as the classic table had it.
    return static_cast<float>(g * 511.5 * 0.0027777778450399637);
}

std::pair<double, double> interpolated_trig(float units) {
    const double x = units;
    const double ax = std::fabs(x);
    // Cosine is even, so it interpolates upward from the table entry at the truncated |x|.
    const std::int64_t w = saturate_cast<std::int32_t>(ax);
    const double c0 = table_cos(w), c1 = table_cos(w + 1);
    const double cosine = c0 + (ax - double(w)) * (c1 - c0);

    std::int64_t k = saturate_cast<std::int32_t>(x);
    // Sine needs the floor: truncation rounds negatives up, so -2.5 interpolates between entries
    // -3 and -2.
    if (k < 0) --k;
    const double s0 = table_sin(k), s1 = table_sin(k + 1);
    const double sine = s0 + (x - double(k)) * (s1 - s0);
    return {cosine, sine};
}

}  // namespace ov::camera_cycle
