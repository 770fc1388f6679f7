/*
 * Places the camera once per frame from plain inputs and writes back to Controls and Memory. place
 * steps the wheel, builds a Subject (the observed actor or the player) and then picks one branch:
 * front door, first person, observer (observer_view scores candidate boom points against the
 * zone's clipping), or the cycle or wheel view through camera_cycle. Memory carries the smoothed
 * observed heading, the last world camera and the log throttles between calls, so place is meant
 * to run once per frame in order. Last it decides whether the own body is drawn and which zone
 * regions the eye sees.
 */
#include "frame/camera_placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/log.hpp"
#include "world/zone_mesh.hpp"

namespace ov::camera_placement {
namespace {

// Used to wrap headings into 0..2pi.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// The observed actor's heading turns at most 60 degrees a second on screen.
constexpr float kObservedTurnRate = 1.0471976f;

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 scale(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
bool finite(const Vec3& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }
Vec3 raised(const Vec3& a, float dy) { return {a[0], a[1] + dy, a[2]}; }
// yaw is measured from +x toward +z and pitch is up from the horizontal, giving a unit vector.
Vec3 direction(float yaw, float pitch) {
    return {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
}

std::string eye_text(const Vec3& v) { return fmt::format("[{}, {}, {}]", v[0], v[1], v[2]); }

std::string region_text(const std::optional<std::uint32_t>& r) {
    return r ? fmt::format("Some({})", *r) : std::string("None");
}

// The first element of the visible-regions pair is the region that holds the point; with no zone,
// or outside every region, the result is empty.
std::optional<std::uint32_t> region_of(const zone::ZoneMesh* zone, const Vec3& p) {
    if (!zone) return std::nullopt;
    if (auto v = zone->visible_regions_at(p)) return v->first;
    return std::nullopt;
}

// The subject of the view: the observed actor while observing (or the player in its stead),
// else the player.
struct Subject {
    Vec3 feet{};
    float height = 6.0f;
    float heading = 0.0f;
    std::optional<Vec3> target;  ///< the observer target's chest point
};

// Moves the shown heading toward the target by at most kObservedTurnRate times the frame time,
// taking the shorter way round. For example, with previous 0, target 3 rad and 0.1 s the turn is
// capped at about 0.105 rad. The first call, with no previous value, snaps straight to the target.
// The frame time is floored at 1 ms so a zero frame still turns a little.
float smooth_heading(const std::optional<float>& previous, float target, float frame_seconds) {
    if (!previous) return target;
    float diff = std::remainder(target - *previous, kTwoPi);  // -pi..pi
    // std::remainder can return exactly -pi; this maps it to +pi so that a half turn always goes
    // the same way.
    if (diff <= -std::numbers::pi_v<float>) diff += kTwoPi;
    const float limit = std::max(frame_seconds, 0.001f) * kObservedTurnRate;
    diff = std::clamp(diff, -limit, limit);
    // The result is kept in 0..2pi.
    float h = std::fmod(*previous + diff, kTwoPi);
    if (h < 0.0f) h += kTwoPi;
    return h;
}

// Starts from the player and only replaces feet, height and heading when the observed actor was
// found. Memory keeps the last smoothed heading, feet and height.
Subject observed_subject(const Input& in, float own_height, Memory& memory) {
    Subject s{in.player, own_height, in.heading, std::nullopt};
    if (in.observed) {
        const Actor& a = *in.observed;
        // The drawn position sits origin_offset above the feet, so taking it away gives the feet.
        s.feet = raised(a.position, -a.origin_offset);
        s.height = a.height;
        s.heading = smooth_heading(memory.observed_heading, a.heading, in.frame_seconds);
        memory.observed_heading = s.heading;
        memory.observed_feet = s.feet;
        memory.observed_height = s.height;
    }
    if (in.observer_target) {
        const Actor& t = *in.observer_target;
        // The chest point is 0.48 of the target's height above its feet.
        s.target = raised(t.position, -t.origin_offset + 0.48f * t.height);
    }
    return s;
}

struct ObserverView {
    Vec3 eye{};
    Vec3 look{};
    float listener_heading = 0.0f;
    std::string_view style;
};

// The observer camera: a shoulder view by default, the candidate with the most room round the
// observed actor otherwise, closer in tight spots; at most twelve boom clips.
ObserverView observer_view(const Subject& who, float boom, const zone::ZoneMesh* zone, const Input& in,
                           Memory& memory) {
    // Everything below is measured from the feet A. F, at 0.82h above them, is the anchor that
    // every clip starts from. The scores are how far a clipped point gets from F.
    const Vec3& A = who.feet;
    const float h = who.height;
    const float c = std::cos(who.heading), s = std::sin(who.heading);
    const Vec3 forward{c, 0.0f, s};
    const Vec3 F = raised(A, 0.82f * h);
    auto clip_from = [&](const Vec3& from, const Vec3& p, float radius) {
        return zone ? zone->clip_camera_segment(from, p, radius) : p;
    };
    auto clip = [&](const Vec3& p, float radius) { return clip_from(F, p, radius); };

    bool target_visible = false;
    if (who.target) {
        const float dist = length(sub(*who.target, F));
        // The target counts as visible only between 0.75 and 80 units, and only if clipping the
        // segment to it shortens it by no more than 0.3, so a wall in between hides it.
        target_visible = dist >= 0.75f && dist <= 80.0f && dist - length(sub(clip(*who.target, 0.08f), F)) <= 0.3f;
    }
    // Look 58% of the way toward a visible target, otherwise 1.35h straight ahead. A clipped look
    // point closer than 0.5 to F is replaced by one unit forward.
    const Vec3 ahead = target_visible ? add(F, scale(sub(*who.target, F), 0.58f)) : add(F, scale(forward, 1.35f * h));
    const Vec3 ahead_clipped = clip(ahead, 0.35f);
    const Vec3 anchor_look = length(sub(ahead_clipped, F)) >= 0.5f ? ahead_clipped : add(F, forward);

    // b is the boom length behind the actor and b2 the shorter side and front boom. k is the
    // sideways shoulder offset along (s, 0, -c), the right of forward.
    const float b = 0.72f * boom, k = 0.68f * h, b2 = 0.7f * b;
    const Vec3 shoulder_point = clip({A[0] - c * b + s * k, A[1] + 1.45f * h, A[2] - s * b - c * k}, 0.9f);
    const float shoulder_room = length(sub(shoulder_point, F));
    const float centered_room = length(sub(clip({A[0] - c * b, A[1] + 1.3f * h, A[2] - s * b}, 0.9f), F));
    const auto anchor_region = region_of(zone, F);

    Vec3 best = shoulder_point;
    // The default shoulder view starts with a 0.35h bonus, so another candidate has to have
    // clearly more room to replace it.
    float best_score = shoulder_room + 0.35f * h;
    std::string_view style = "shoulder";
    // Each candidate is clipped from F with radius 0.65 and wins only with a strictly higher
    // score. On ties the earlier choice stays.
    auto consider = [&](std::string_view name, const Vec3& p, float bonus) {
        const Vec3 q = clip(p, 0.65f);
        const float score = length(sub(q, F)) + bonus;
        if (score > best_score) {
            best = q;
            best_score = score;
            style = name;
        }
    };
    consider("center", {A[0] - c * b, A[1] + 1.3f * h, A[2] - s * b}, 0.0f);
    consider("left-shoulder", {A[0] - c * b - s * k, A[1] + 1.4f * h, A[2] - s * b + c * k}, 0.12f * h);
    consider("right-side", {A[0] + s * b2, A[1] + 1.35f * h, A[2] - c * b2}, 0.0f);
    consider("left-side", {A[0] - s * b2, A[1] + 1.35f * h, A[2] + c * b2}, 0.0f);
    consider("front", {A[0] + c * b2, A[1] + 1.35f * h, A[2] + s * b2}, -0.15f * h);
    if (target_visible) {
        // u is the horizontal unit vector from the actor to the target. The combat points sit 0.9h
        // behind the actor along u and 1.7h to either side, with a large bonus that favours
        // framing both actors.
        const float ux = (*who.target)[0] - A[0], uz = (*who.target)[2] - A[2];
        const float across = std::hypot(ux, uz);
        if (across >= 0.75f && across <= 14.0f) {
            const Vec3 u{ux / across, 0.0f, uz / across};
            consider(
                "combat-right",
                {A[0] - 0.9f * h * u[0] - 1.7f * h * u[2], A[1] + 1.85f * h, A[2] - 0.9f * h * u[2] + 1.7f * h * u[0]},
                0.9f * h);
            consider(
                "combat-left",
                {A[0] - 0.9f * h * u[0] + 1.7f * h * u[2], A[1] + 1.85f * h, A[2] - 0.9f * h * u[2] - 1.7f * h * u[0]},
                0.9f * h);
        }
    }

    const float d = length(sub(best, F));
    Vec3 eye = best;
    // Without a region at F the point is clipped from 0.96h instead, and the eye stays at that
    // head point when the clipped offset is shorter than 0.2.
    if (!anchor_region) {
        // Outside the mapped regions the boom tests mean little: stay close behind the head.
        style = "compact-unmapped";
        const Vec3 from = raised(A, 0.96f * h);
        const Vec3 q = clip_from(
            from, {A[0] - 0.48f * h * c + 0.1f * h * s, A[1] + 0.96f * h, A[2] - 0.48f * h * s - 0.1f * h * c}, 0.25f);
        eye = length(sub(q, from)) >= 0.2f ? q : from;
    } else if (d < 0.4f * h) {
        style = "compact";
        const Vec3 q =
            clip({A[0] - 0.62f * h * c + 0.12f * h * s, A[1] + 1.22f * h, A[2] - 0.62f * h * s - 0.12f * h * c}, 0.45f);
        if (length(sub(q, F)) > d) eye = q;
    } else if (d < 1.8f * h) {
        const Vec3 q = clip({A[0] - 0.6f * h * c, A[1] + 3.0f * h, A[2] - 0.6f * h * s}, 0.9f);
        if (length(sub(q, F)) > 0.75f * h + d) {
            eye = q;
            style = "overhead";
        }
    }

    // From behind the actor look ahead of it; from the side or the front look at it.
    Vec3 look = dot(sub(eye, F), forward) < 0.0f ? anchor_look : F;
    const Vec3 gap = sub(look, eye);
    // If the eye lands almost on the look point the view direction would be undefined, so it looks
    // one unit forward instead.
    if (dot(gap, gap) < 0.01f) look = add(eye, forward);
    const float gx = look[0] - eye[0], gz = look[2] - eye[2];
    // The listener heading comes from the horizontal view direction and falls back to the actor's
    // heading when looking straight up or down.
    const float heading = gx * gx + gz * gz > 1e-6f ? std::atan2(gz, gx) : who.heading;

    // Seconds are split into ten-second slots so the summary line is logged once per slot, on the
    // first call in it.
    const auto slot = static_cast<std::int64_t>(std::floor(in.seconds / 10.0));
    if (memory.observer_log_slot != slot) {
        memory.observer_log_slot = slot;
        log::get("ov_client")
            .info(
                "spectator-camera: style={} target={} anchor={} anchor_region={} eye={} eye_region={} "
                "shoulder_room={:.2f} centered_room={:.2f}",
                style, eye_text(A), eye_text(F), region_text(anchor_region), eye_text(eye),
                region_text(region_of(zone, eye)), shoulder_room, centered_room);
    }
    return {eye, look, heading, style};
}

// Diagnostics of the geometry target come at most once a second.
bool geometry_log_due(Memory& memory, double seconds) {
    auto& logger = log::get("ov_client::geometry");
    // This returns false before touching memory when debug logging is off, so the once-a-second
    // slot is only used up when a line will really be written.
    if (!logger.should_log(spdlog::level::debug)) return false;
    const auto second = static_cast<std::int64_t>(std::floor(seconds));
    if (memory.geometry_log_second == second) return false;
    memory.geometry_log_second = second;
    return true;
}

}  // namespace

float actor_height(float size, std::uint32_t race) {
    // A NaN size fails isfinite and falls through to the race table.
    if (std::isfinite(size) && size > 0.0f && size < 1000.0f) return size;
    switch (race) {
        case 2:
        case 130:
            return 7.0f;
        case 4:
        case 6:
        case 330:
            return 5.0f;
        case 7:
            return 5.5f;
        case 8:
            return 4.0f;
        case 9:
            return 8.0f;
        case 10:
            return 9.0f;
        case 11:
            return 3.5f;
        case 12:
            return 3.0f;
        default:
            return 6.0f;
    }
}

Placed place(const Input& in, Controls& controls, Memory& memory) {
    const bool in_world = in.in_world;

    // Kept in Memory so the last known height survives frames where the table has no own actor.
    // The starting value is 6.
    if (in.own) memory.own_height = actor_height(in.own->size, in.own->race);
    const float h = memory.own_height;

    if (in_world && !in.observing) {
        // The wheel is stepped with the first-person mode while in first person. Its result only
        // takes over the mode when the current mode is first person or the wheel, so the cycle
        // modes keep their mode however the wheel turns.
        const std::uint8_t mode = controls.first_person ? camera_cycle::kFirstPerson : controls.cycle.mode;
        const float minimum = camera_zoom::minimum_distance(in.own ? in.own->model_code : std::nullopt);
        const auto r = controls.wheel.update(in.now_ms, mode, in.wheel_notches, minimum);
        if (mode == camera_cycle::kFirstPerson || mode == camera_cycle::kWheel) {
            controls.first_person = r.first_person;
            controls.cycle.mode = r.first_person ? camera_cycle::kFirstPerson : camera_cycle::kWheel;
        }
    }

    const Vec3& P = in.player;
    // For example, h 6 and distance 3.2 give a boom of 19.2.
    const float boom = h * in.cam_distance;
    const float aspect = float(in.width) / float(in.height);
    // A server value that is not finite or is 10 or less falls back to 4800. The far plane is then
    // the smaller of the draw distance and that value, but never below 100. For example, a zone
    // clip of 500 with a draw distance of 20000 gives 500.
    const float zone_clip =
        std::isfinite(in.zone_clip_distance) && in.zone_clip_distance > 10.0f ? in.zone_clip_distance : 4800.0f;
    const float far_plane = std::min(in.draw_distance, std::max(zone_clip, 100.0f));

    Placed out;
    out.far_plane = far_plane;
    auto world_matrix = [&](const Vec3& eye, const Vec3& target) {
        return camera::world_look_at_framing(eye, target, in.framing, aspect, far_plane, in.fov_deg);
    };
    // The eye pulled out of the zone's walls, then out of the doors and objects.
    auto clip_eye = [&](const Vec3& from, const Vec3& eye) {
        // The zone's walls are applied first and the doors and objects after, each starting from
        // the same point `from`.
        Vec3 e = in.zone ? in.zone->clip_first_person_eye(from, eye) : eye;
        if (in.collision) e = in.collision->clip_first_person_eye(from, e);
        return e;
    };

    Subject subject{P, h, in.heading, std::nullopt};
    if (in_world && in.observing) subject = observed_subject(in, h, memory);
    // Updated only in the world, so the compass keeps the last followed heading at the front door.
    if (in_world) memory.followed_heading = subject.heading;

    const Vec3 origin = raised(P, in.origin_offset);
    const std::uint8_t posture = in.own ? in.own->pose : 100;
    // The head mount is ignored outside postures 105 and 110 even when the caller supplied one.
    const std::optional<Vec3> head = posture == 105 || posture == 110 ? in.head : std::nullopt;
    // 0.2 * 6.2 = 1.24, so with h 6 and no origin offset the look point is 7.44 above the origin.
    const float look_height = 0.2f * h * 6.2f - in.origin_offset;
    float listener_heading = subject.heading;

    if (!in_world) {
        out.kind = Kind::FrontDoor;
        // The front-door eye sits boom units along +z from the player, raised 0.6h above a target
        // point 0.55h above the feet.
        out.eye = {P[0], P[1] + 0.55f * h + 0.6f * h, P[2] + boom};
        const Vec3 target{P[0], P[1] + 0.55f * h, P[2]};
        out.view_projection = camera::look_at_fov(out.eye, target, aspect, far_plane, in.fov_deg);
    } else if (controls.first_person) {
        out.kind = Kind::FirstPerson;
        const float pitch = camera::first_person_pitch(in.framing, 0.22f - controls.look_pitch);
        if (in.observing) {
            // The observed actor's eye is 1.24h above its feet and is not clipped.
            out.eye = raised(subject.feet, 0.2f * subject.height * 6.2f);
        } else {
            out.eye = clip_eye(origin, camera::classic_posture_eye(origin, posture, head, h, in.origin_offset));
        }
        out.view_projection = world_matrix(out.eye, add(out.eye, direction(subject.heading, pitch)));
    } else if (in.observing) {
        out.kind = Kind::Observer;
        const ObserverView v = observer_view(subject, boom, in.zone, in, memory);
        out.eye = v.eye;
        out.observer_style = v.style;
        listener_heading = v.listener_heading;
        out.view_projection = world_matrix(v.eye, v.look);
    } else {
        const bool cycle = controls.cycle.mode >= 1 && controls.cycle.mode <= 5;
        out.kind = cycle ? Kind::Cycle : Kind::Wheel;
        const camera_cycle::Subject who{origin, look_height, in.heading, posture == 111, head};
        const auto view =
            cycle ? controls.cycle.view(who, clip_eye)
                  : camera_cycle::wheel_view(who, 0.22f - controls.look_pitch, controls.wheel.distance, clip_eye);
        // When the cycle or wheel yields no view the eye falls back to the origin, looking along
        // the player's heading at zero pitch.
        const camera_cycle::View v = view.value_or(camera_cycle::View{origin, in.heading, 0.0f});
        out.eye = v.eye;
        listener_heading = v.yaw;
        out.view_projection = world_matrix(v.eye, add(v.eye, direction(v.yaw, v.pitch)));
        if (geometry_log_due(memory, in.seconds)) {
            if (cycle)
                log::get("ov_client::geometry")
                    .debug("F9 camera: mode={} eye={} heading={} pitch={}", controls.cycle.mode, eye_text(v.eye), v.yaw,
                           v.pitch);
            else
                log::get("ov_client::geometry")
                    .debug("wheel camera: distance={} eye={} heading={} pitch={}", controls.wheel.distance,
                           eye_text(v.eye), v.yaw, v.pitch);
        }
    }

    if (in_world) {
        memory.last_world_camera = WorldCamera{out.view_projection, out.eye};
        out.listener = Listener{out.eye, listener_heading};
    } else {
        // Cleared at the front door so pointer picking never uses a stale world camera.
        memory.last_world_camera.reset();
    }

    // The body is hidden when the eye is inside it (or cannot be trusted), never drawn at a
    // wrong place.
    if (controls.first_person || in.observing) {
        out.body_shown = false;
    } else if (in.framing && controls.cycle.mode == camera_cycle::kWheel) {
        out.body_shown = true;
    } else {
        const Vec3 head_ref = raised(P, 0.9f * h);
        // Any non-finite eye, head point or height hides the body instead of comparing garbage.
        if (!finite(out.eye) || !finite(head_ref) || !(std::isfinite(h) && h > 0.0f))
            out.body_shown = false;
        else
            out.body_shown = length(sub(out.eye, head_ref)) > 0.5f * h + (in.framing ? 1.0f : 0.1f);
    }

    if (in_world && controls.first_person && !in.observing) {
        auto& logger = log::get("ov_client::geometry");
        const double whole = std::floor(in.seconds);
        // The fractional second is below one raw frame time on roughly the first frame of each
        // second, so this logs about once a second. It reports in stored axes.
        if (logger.should_log(spdlog::level::debug) && in.seconds - whole < double(in.raw_frame_seconds)) {
            const Vec3 e = stored_from_world(out.eye), f = stored_from_world(P);
            logger.debug("first-person eye: game=({:.6f},{:.6f},{:.6f}) feet=({:.6f},{:.6f},{:.6f})", e[0], e[1], e[2],
                         f[0], f[1], f[2]);
        }
    }

    // Skipped while observing, as the Placed field notes. Outside that, with no zone, the field
    // stays empty.
    if (!in.observing && in.zone) out.visible_regions = in.zone->visible_regions_at(out.eye);
    return out;
}

}  // namespace ov::camera_placement
