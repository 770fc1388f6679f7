#include "world/swimming.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/convert.hpp"
#include "world/zone_mesh.hpp"

namespace ov::swimming {

namespace {
constexpr float kTiny = 1.1920929e-7f;
float flush(float v) { return std::fabs(v) < kTiny ? 0.0f : v; }
}  // namespace

bool classic_swim_enabled(std::optional<std::string_view> value) { return !value || *value == "1"; }

bool Parameters::valid() const {
    for (float f : {body_height, head_height, pitch, run_speed, walk_speed, stroke_lift})
        if (!std::isfinite(f)) return false;
    return body_height > 0.0f && head_height >= body_height && run_speed >= 0.0f && walk_speed >= 0.0f &&
           stroke_lift >= 0.0f;
}

Step State::frame(Step& out, const Input& in, const Parameters& p, bool climbing, float dt) {
    out = Step{};
    if (!std::isfinite(dt) || !(dt > 0.0f) || !p.valid() || !std::isfinite(in.heading)) return out;
    const float speed = in.run ? p.run_speed : p.walk_speed;
    // Swimmers do not back up.
    const float f = in.forward && !in.back ? speed + float(p.skill) * 0.01f : 0.0f;
    const float g = speed * (float(in.strafe_left) - float(in.strafe_right));
    const float dtc = std::min(dt, 0.15f);
    const float sh = std::sin(in.heading), ch = std::cos(in.heading);

    stroke_timer = std::max(stroke_timer - dt, 0.0f);
    if (p.pitch > 0.0f && f > 0.0f && stroke_timer == 0.0f) {
        stroke_timer = 1.5f;
        if (climbing) {
            vertical += 3.0f * p.stroke_lift;
            velocity[0] += 0.5f * sh;
            velocity[1] += 0.5f * ch;
        }
    }
    if (in.jump) {
        ascent_time += dt;
        if (ascent_time < 0.5f) vertical += 0.5f;
    } else {
        ascent_time = 0.0f;
    }
    vertical = flush((vertical - 0.4f * dtc * 20.0f) * 0.2f);
    velocity[0] = flush(0.95f * velocity[0]) + 0.025f * (sh * f + ch * g / 2.0f);
    velocity[1] = flush(0.95f * velocity[1]) + 0.025f * (ch * f - sh * g / 2.0f);
    vertical = std::sin(p.pitch) * f * 0.8f + vertical;

    out.horizontal = {velocity[0] * dtc * 20.0f, velocity[1] * dtc * 20.0f};
    out.vertical = vertical * dtc * 20.0f;
    return out;
}

}  // namespace ov::swimming

namespace ov::zone {

namespace {

// Sub-steps of a swimming step are at most 0.5 units long. Absurd speeds (from a hostile
// spawn record) would otherwise ask for billions of sub-steps in one frame.
constexpr std::uint32_t kMaxSubSteps = 1024;

// Whether the player point (x, y, z) lies in a water region: nothing when undeterminable.
std::optional<bool> water_at(const ZoneMesh& zone, float x, float y, float z) {
    return zone.water_region_at({y, z, x});
}

void swim_step(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& m, const MoveInput& input,
               swimming::State& swim, const swimming::Parameters& p, ground_motion::State& ground) {
    if (!swim.active) {
        swim.velocity = ground.velocity;
        swim.vertical = m.vertical_speed / 20.0f;
        swim.active = true;
    }
    ground.velocity = {0.0f, 0.0f};
    ground.previous_position = std::array<float, 3>{m.x, m.y, m.z};
    turn_step(m, input, ground);

    // A climbing stroke needs dry space ahead of and just below the body point.
    const float h = m.heading, r = p.body_height;
    const bool climbing =
        water_at(zone, m.x + std::sin(h) * r, m.y + std::cos(h) * r, m.z + r - 1.0f) == std::optional<bool>(false);
    swimming::Step step;
    swim.frame(step, {h, input.forward, input.back, input.strafe_left, input.strafe_right, input.run, input.jump}, p,
               climbing, kMoveStep);

    const float len = std::sqrt(step.horizontal[0] * step.horizontal[0] + step.horizontal[1] * step.horizontal[1] +
                                step.vertical * step.vertical);
    const std::uint32_t k = std::clamp(saturate_cast<std::uint32_t>(std::ceil(2.0f * len)), 1u, kMaxSubSteps);
    const float sx = step.horizontal[0] / float(k), sy = step.horizontal[1] / float(k), sz = step.vertical / float(k);

    const float x0 = m.x, y0 = m.y;
    for (std::uint32_t i = 0; i < k; ++i) {
        auto acceptable = [&](float x, float y) {
            if (zone.wall_blocked({m.y, m.x}, {y, x}, m.z)) return false;
            if (dynamic && dynamic->wall_blocked({m.y, m.x}, {y, x}, m.z)) return false;
            // A ledge between half a unit above the feet and the body point blocks.
            const auto below = zone.surfaces_below(y, x, m.z + p.body_height).below;
            return !(below && *below > m.z + 0.5f);
        };
        if (acceptable(m.x + sx, m.y + sy)) {
            m.x += sx;
            m.y += sy;
        } else if (acceptable(m.x + sx, m.y)) {
            m.x += sx;
        } else if (acceptable(m.x, m.y + sy)) {
            m.y += sy;
        }

        const float z = m.z;
        float nz = z + sz;
        if (const auto floor = zone.surfaces_below(m.y, m.x, z + 0.5f).below; floor && *floor > nz) {
            swim.vertical = 0.0f;  // the floor stops sinking
            nz = *floor;
        }
        if (nz > z) {
            // The sight test ignores contact within 0.001 of its start and 0.05 of its end,
            // longer than a whole step of ordinary ascent: widen the head segment by those
            // margins so that every surface between the old and the new head height stops it.
            const std::array<float, 3> head{m.y, z + p.head_height - 0.002f, m.x};
            const std::array<float, 3> to{m.y, nz + p.head_height + 0.05f, m.x};
            if (zone.segment_occluded(head, to) || (dynamic && dynamic->segment_occluded(head, to))) {
                swim.vertical = 0.0f;  // the ceiling stops rising
                nz = z;
            }
        }
        m.z = nz;
    }

    const float moved_x = std::fabs(m.x - x0), moved_y = std::fabs(m.y - y0);
    if (moved_x < 1e-6f) swim.velocity[0] = 0.0f;
    if (moved_y < 1e-6f) swim.velocity[1] = 0.0f;
    m.moving = moved_x + moved_y > 1e-6f;
    m.vertical_speed = swim.vertical * 20.0f;
    m.in_water = water_at(zone, m.x, m.y, m.z + p.body_height) == std::optional<bool>(true);
    m.airborne = !m.in_water;
}

}  // namespace

float advance_player_frame_with_swimming(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion,
                                         const MoveInput& input, swimming::State& swim,
                                         const swimming::Parameters& params, float frame_time,
                                         ground_motion::State& ground) {
    ground.jump_started = false;
    if (!std::isfinite(frame_time) || !(frame_time > 0.0f) || !params.valid()) return 0.0f;
    const std::uint32_t n = take_steps(frame_time, swim.remainder);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto water = water_at(zone, motion.x, motion.y, motion.z + params.body_height);
        if (water == std::optional<bool>(true)) {
            swim_step(zone, dynamic, motion, input, swim, params, ground);
            continue;
        }
        if (swim.active) {
            // Leaving the water hands the swim momentum back to the ground movement; a known
            // dry region makes the player fall or land in the next ground step.
            if (water) motion.airborne = true;
            ground.velocity = swim.velocity;
            const double remainder = swim.remainder;
            swim.clear();
            swim.remainder = remainder;
        }
        step_ground(zone, dynamic, motion, input, ground, water ? WaterMode::Ignore : WaterMode::Surface,
                    params.run_speed, params.walk_speed);
    }
    ground.leftover = swim.remainder;
    return static_cast<float>(n) * kMoveStep;
}

}  // namespace ov::zone
