/*
 * Moves the player through a zone mesh in fixed time steps. take_steps turns frame time into a
 * whole number of steps and carries the rest. Each step_ground turns the player, smooths the
 * walking velocity and passes the displacement to step_player_in_medium. That function checks
 * floor height and walls before it takes the full move or a one-axis slide, then floats, falls,
 * lands or jumps. ground_motion::State carries turn rate, velocity, the jump press and leftover
 * time between steps, and mesh queries take the player's (y, x) as mesh (x, z).
 */
#include "world/player_motion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/convert.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kTiny = 1.1920929e-7f;  // velocity components below this become 0
// The body's radius in the plan is 1.75 units; walls within this radius block.
constexpr float kWallRadiusSq = 1.75f * 1.75f;

using P2 = std::array<float, 2>;

float cross2(const P2& u, const P2& v) { return u[0] * v[1] - u[1] * v[0]; }
P2 sub2(const P2& a, const P2& b) { return {a[0] - b[0], a[1] - b[1]}; }

// Squared distance from x to the segment p-q (the projection clamped to the segment).
float point_segment_sq(const P2& x, const P2& p, const P2& q) {
    const P2 pq = sub2(q, p), px = sub2(x, p);
    const float len_sq = pq[0] * pq[0] + pq[1] * pq[1];
    // A segment of near-zero length is treated as its start point.
    const float t = len_sq <= 1e-12f ? 0.0f : std::clamp((px[0] * pq[0] + px[1] * pq[1]) / len_sq, 0.0f, 1.0f);
    const float ex = p[0] + pq[0] * t - x[0], ez = p[1] + pq[1] * t - x[1];
    return ex * ex + ez * ez;
}

float flush(float v) { return std::fabs(v) < kTiny ? 0.0f : v; }

}  // namespace

// Tests a plan move from a to b in mesh (x, z) against wall triangles near a slice 6 units above
// the feet, and returns true at the first triangle that blocks.
bool ZoneMesh::wall_blocked(P2 a, P2 b, float feet) const {
    const PlanRect rect{std::min(a[0], b[0]) - 1.75f, std::min(a[1], b[1]) - 1.75f, std::max(a[0], b[0]) + 1.75f,
                        std::max(a[1], b[1]) + 1.75f};
    const float slice = feet + 6.0f;
    const P2 d = sub2(b, a);
    const auto nv = vertices.size();
    for (const auto& t : collision_candidates(rect)) {
        // Triangles with out-of-range indices, and triangles of sub-meshes not marked
        // collision-solid, are ignored.
        if (t.vertices[0] >= nv || t.vertices[1] >= nv || t.vertices[2] >= nv) continue;
        if (t.sub_mesh && !(*t.sub_mesh < sub_meshes.size() && sub_meshes[*t.sub_mesh].collision_solid)) continue;
        const auto& v0 = vertices[t.vertices[0]].position;
        const auto& v1 = vertices[t.vertices[1]].position;
        const auto& v2 = vertices[t.vertices[2]].position;
        // Only triangles that the slice 6 units above the feet cuts.
        const float lo = std::fmin(std::fmin(v0[1], v1[1]), v2[1]);
        const float hi = std::fmax(std::fmax(v0[1], v1[1]), v2[1]);
        if (lo > slice || hi < slice) continue;
        const float tmin_x = std::fmin(std::fmin(v0[0], v1[0]), v2[0]);
        const float tmax_x = std::fmax(std::fmax(v0[0], v1[0]), v2[0]);
        const float tmin_z = std::fmin(std::fmin(v0[2], v1[2]), v2[2]);
        const float tmax_z = std::fmax(std::fmax(v0[2], v1[2]), v2[2]);
        // Candidates may reach past the box, so their plan bounds are checked again.
        if (tmax_x < rect[0] || tmin_x > rect[2] || tmax_z < rect[1] || tmin_z > rect[3]) continue;
        // Only surfaces steeper than 60 degrees are walls.
        const float e1x = v1[0] - v0[0], e1y = v1[1] - v0[1], e1z = v1[2] - v0[2];
        const float e2x = v2[0] - v0[0], e2y = v2[1] - v0[1], e2z = v2[2] - v0[2];
        const float nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
        const float n_len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (n_len < 1e-6f) continue;
        // |ny| divided by the normal length is the cosine of the slope; a value above 0.5 means
        // the surface is flatter than 60 degrees.
        if (std::fabs(ny) / n_len > 0.5f) continue;

        const std::array<P2, 3> plan{P2{v0[0], v0[2]}, P2{v1[0], v1[2]}, P2{v2[0], v2[2]}};
        for (int i = 0; i < 3; ++i) {
            const P2& e0 = plan[i];
            const P2& e1 = plan[(i + 1) % 3];
            // The path crosses the edge.
            const P2 e = sub2(e1, e0);
            // Both products are side tests: the edge's ends lie on opposite sides of (or on) the
            // path line, and the path's ends lie strictly on opposite sides of the edge line.
            if (cross2(d, sub2(e0, a)) * cross2(d, sub2(e1, a)) <= 0.0f &&
                cross2(e, sub2(a, e0)) * cross2(e, sub2(b, e0)) < 0.0f)
                return true;
            // The body comes within its radius of the edge: blocked unless it was already
            // touching and does not get closer (so it can slide along or back away).
            const float da = point_segment_sq(a, e0, e1);
            const float db = point_segment_sq(b, e0, e1);
            const float de = std::min(point_segment_sq(e0, a, b), point_segment_sq(e1, a, b));
            const float m = std::min({da, db, de});
            // Moving from 2 units away (da = 4) to 1.5 units away (db = 2.25) blocks. Moving from
            // 1.5 to 1.6 passes, because the player was already touching and da is not above db.
            if (m < kWallRadiusSq && (da >= kWallRadiusSq || da > db + 1e-6f)) return true;
        }
    }
    return false;
}

float ZoneMesh::supported_actor_origin(float x, float z, float origin, float offset) const {
    // Non-finite input, or an offset that is not positive, returns the origin unchanged.
    if (!std::isfinite(origin) || !std::isfinite(offset) || !(offset > 0.0f)) return origin;
    const SurfaceHeights s = surfaces_below(x, z, origin);
    const float feet = origin - offset;
    if (s.water && *s.water > feet + 0.001f) return origin;
    // Only a floor between the feet and the origin lifts the actor. With origin 10 and offset 3
    // (feet at 7), a floor at 8 gives 11.001; a floor at 6 or 11 leaves 10.
    if (s.below && feet + 0.001f < *s.below && *s.below <= origin) return *s.below + offset + 0.001f;
    return origin;
}

std::uint32_t take_steps(float frame_time, double& remainder) {
    if (!std::isfinite(frame_time) || !(frame_time > 0.0f)) return 0;
    constexpr double step = static_cast<double>(kMoveStep);
    // Frame time is capped at kMaxFrameTime before the carried remainder is added, so a long stall
    // runs a bounded number of steps. The 1e-8 slack counts a total that rounding left just short
    // of a whole step.
    const double t = static_cast<double>(std::min(frame_time, kMaxFrameTime)) + remainder;
    const auto n = saturate_cast<std::uint32_t>(std::floor((t + 1e-8) / step));
    // For a frame of 2.5 steps with no remainder, n = 2 and half a step carries to the next frame.
    remainder = std::max(t - static_cast<double>(n) * step, 0.0);
    return n;
}

float advance_player_frame_with_ground(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion,
                                       const MoveInput& input, ground_motion::State& ground, float frame_time,
                                       float run_speed, float walk_speed) {
    // The flag is cleared each frame, so it reports only a takeoff set by a step of this frame; a
    // frame with no steps leaves it false.
    ground.jump_started = false;
    const std::uint32_t n = take_steps(frame_time, ground.leftover);
    for (std::uint32_t i = 0; i < n; ++i)
        step_ground(zone, dynamic, motion, input, ground, WaterMode::Surface, run_speed, walk_speed);
    return static_cast<float>(n) * kMoveStep;
}

void turn_step(PlayerMotion& motion, const MoveInput& input, ground_motion::State& ground) {
    const int d = int(input.turn_left) - int(input.turn_right);
    // The turn rate grows by 1 per step while one turn key is held, up to 12, and resets when
    // neither or both keys are held. The heading advances by rate times 20 times kMoveStep 512ths
    // of a turn and wraps into [0, 2pi).
    ground.turn_rate = d != 0 ? std::clamp(ground.turn_rate + float(d), -12.0f, 12.0f) : 0.0f;
    float h = std::fmod(ground.turn_rate * 20.0f * kMoveStep * kTwoPi * (1.0f / 512.0f) + motion.heading, kTwoPi);
    if (h < 0.0f) h += kTwoPi;
    motion.heading = h;
}

void step_ground(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion, const MoveInput& input,
                 ground_motion::State& ground, WaterMode water, float run_speed, float walk_speed) {
    turn_step(motion, input, ground);

    float dx = 0.0f, dy = 0.0f;
    const float h = motion.heading;
    // Non-finite or negative speeds, or a non-finite heading, give no horizontal move this step;
    // the previous velocity is kept.
    if (std::isfinite(run_speed) && std::isfinite(walk_speed) && std::isfinite(h) && run_speed >= 0.0f &&
        walk_speed >= 0.0f) {
        const float speed = input.run ? run_speed : walk_speed;
        // Backing up always walks, and back wins over forward.
        const float f = input.back ? -walk_speed : input.forward ? speed : 0.0f;
        // Strafing runs at full speed alone and at half speed when combined with forward or back.
        const float s = speed * (float(input.strafe_left) - float(input.strafe_right)) * (f == 0.0f ? 1.0f : 0.5f);
        const float sh = std::sin(h), ch = std::cos(h);
        const float tx = f * sh + s * ch, ty = f * ch - s * sh;
        auto& v = ground.velocity;
        // Each step keeps 0.625 of the old velocity and adds 0.8 of the target, so a held key
        // settles at 0.8 / 0.375, about 2.13 times the target. Tiny components are flushed to 0.
        v[0] = flush(tx * 0.8f + v[0] * 0.625f);
        v[1] = flush(ty * 0.8f + v[1] * 0.625f);
        dx = v[0] * kMoveStep * 20.0f;
        dy = v[1] * kMoveStep * 20.0f;
    }

    const float px = motion.x, py = motion.y;
    ground.previous_position = std::array<float, 3>{motion.x, motion.y, motion.z};
    // Only a fresh press jumps, so holding jump across steps does not repeat it. The raw held
    // state still goes to the medium step to make the player rise in water.
    const bool edge = input.jump && !ground.jump_was_held;
    ground.jump_was_held = input.jump;

    MoveInput step_input = input;
    step_input.turn_left = step_input.turn_right = false;
    step_input.jump = edge;
    const bool was_airborne = motion.airborne;
    step_player_in_medium(zone, dynamic, motion, step_input, water, dx, dy, input.jump);
    // A takeoff needs the step to leave the ground, from a fresh press, with upward speed.
    if (!was_airborne && motion.airborne && edge && motion.vertical_speed > 0.0f) ground.jump_started = true;

    // A blocked axis loses its speed.
    if (std::fabs(motion.x - px) < 1e-6f) ground.velocity[0] = 0.0f;
    if (std::fabs(motion.y - py) < 1e-6f) ground.velocity[1] = 0.0f;
}

void step_player_in_medium(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion, const MoveInput& input,
                           WaterMode water, float dx, float dy, bool jump_held) {
    // Mesh queries take (mesh x, mesh z) = (player y, player x).
    const float z = motion.z;
    motion.moving = std::fabs(dx) + std::fabs(dy) > 1e-6f;
    if (motion.moving) {
        // On the ground, the new floor may be at most 16 above the current z; in the air or in
        // water any floor height is accepted.
        const float limit = motion.airborne || motion.in_water ? std::numeric_limits<float>::infinity() : 16.0f;
        auto acceptable = [&](float x, float y) {
            const SurfaceHeights s = zone.surfaces_below(y, x, z + 6.0f);
            const auto floor = s.below ? s.below : s.lowest;
            if (!((floor && *floor - z <= limit) || (s.water && motion.in_water))) return false;
            if (zone.wall_blocked({motion.y, motion.x}, {y, x}, z)) return false;
            return !(dynamic && dynamic->wall_blocked({motion.y, motion.x}, {y, x}, z));
        };
        const float x = motion.x, y = motion.y;
        // The full move is tried first, then each axis alone so the player slides along walls; if
        // all fail, the player stays and is not moving.
        if (acceptable(x + dx, y + dy)) {
            motion.x = x + dx;
            motion.y = y + dy;
        } else if (std::fabs(dx) >= 1e-6f && acceptable(x + dx, y)) {
            motion.x = x + dx;
        } else if (std::fabs(dy) >= 1e-6f && acceptable(x, y + dy)) {
            motion.y = y + dy;
        } else {
            motion.moving = false;
        }
    }

    const SurfaceHeights s = zone.surfaces_below(motion.y, motion.x, z + 6.0f);
    const std::optional<float> floor = s.below ? s.below : s.lowest;
    const std::optional<float> surface = s.water;

    // Floating needs water whose floor, if any, lies at least 1 below the surface, with the player
    // no more than 2 above the surface.
    if (water == WaterMode::Surface && surface && (!floor || *floor <= *surface - 1.0f) && z <= *surface + 2.0f) {
        // Float: settle 3 below the surface (or on a floor above that), rise while jump is held.
        motion.in_water = true;
        motion.airborne = false;
        motion.vertical_speed = 0.0f;
        float nz;
        if (jump_held) {
            nz = std::min(z + 18.0f * kMoveStep, *surface);
            // If the cap yields NaN, the player rises without it.
            if (std::isnan(nz)) nz = z + 18.0f * kMoveStep;
        } else {
            const float target = floor ? std::fmax(*floor, *surface - 3.0f) : *surface - 3.0f;
            // Without jump, z moves toward the floor or 3 below the surface, whichever is higher,
            // by at most 8 per second of step time.
            nz = z + std::clamp(target - z, -8.0f * kMoveStep, 8.0f * kMoveStep);
        }
        if (floor) nz = std::fmax(nz, *floor);
        // The result never goes below the floor or more than 6 above the surface.
        motion.z = std::fmin(nz, *surface + 6.0f);
        return;
    }

    motion.in_water = false;
    // A water surface over a void is walked on.
    const float ground = floor ? *floor : surface ? *surface : z;
    if (motion.airborne) {
        float v = motion.vertical_speed;
        // The speed is per second; divided by 20 it is per tick. Gravity of 8 times the step (at
        // most 0.15) is taken off, 0.99 damps it, and it is scaled back. Landing happens only
        // while falling or level.
        if (std::isfinite(v)) v = ((v / 20.0f) - 8.0f * std::min(kMoveStep, 0.15f)) * 0.99f * 20.0f;
        motion.vertical_speed = v;
        motion.z = z + kMoveStep * v;
        if (v <= 0.0f && ground >= motion.z) {
            motion.z = ground;
            motion.vertical_speed = 0.0f;
            motion.airborne = false;
        }
        return;
    }
    // Ground more than 8 below starts a fall; smaller drops snap to the ground.
    if (z - 8.0f > ground) {
        // The ground dropped away: the fall starts with the next step.
        motion.airborne = true;
        motion.vertical_speed = 0.0f;
        return;
    }
    motion.z = ground;
    if (input.jump) {
        // The launch speed already has one step of gravity and damping applied, and the first rise
        // is applied at once.
        motion.vertical_speed = (2.2275f - 8.0f * std::min(kMoveStep, 0.15f)) * 0.99f * 20.0f;
        motion.airborne = true;
        motion.z = ground + kMoveStep * motion.vertical_speed;
    }
}

}  // namespace ov::zone
