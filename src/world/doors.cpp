/*
 * Builds one combined mesh for a zone's doors and animates it. load_with_global loads each door's
 * model once per name and bakes it at its placement into the shared mesh. An Instance records the
 * vertex and index range each door occupies, its untransformed vertices, and a motion record
 * chosen by its open type. move_door applies open and close actions; tick advances every instance
 * and rewrites, from the kept base vertices, only the ranges of doors that moved, then refreshes
 * the geometry once. pick finds the nearest door triangle that a segment crosses, testing only
 * doors near a reference point.
 */
#include "world/doors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <numbers>

#include "common/ascii.hpp"
#include "common/log.hpp"
#include "world/sight.hpp"

namespace ov::doors {
namespace {

constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kHeadingUnits = 512.0f;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;
/// Doors farther than this from the pick's reference point are not tested.
constexpr float kPickRangeSquared = 100.0f * 100.0f;
/// Seconds a slide, lift or spin waits after its last change before returning to rest.
constexpr double kAutoReturnAfter = 20.0;
/// A type 0 swing takes 0.8 s for a full quarter turn; the others 0.5 s.
constexpr float kSlowSwingSeconds = 0.8f;
// Two full swings a second, so a quarter turn takes 0.5 s.
constexpr float kFastSwingRate = 2.0f;
/// Units per second: 20 times the original per-tick rates.
constexpr float kLiftOut = 20.0f * 0.45f;
constexpr float kLiftBack = 20.0f * 0.25f;
constexpr float kSlideSpeed = 20.0f * 0.35f;
constexpr float kSpinRate = 20.0f;

enum class Kind : std::uint8_t { Hidden, Swing, Slide, Lift, Spin, SpinAxis, Static, Unimplemented };

bool in(std::uint8_t t, std::uint8_t lo, std::uint8_t hi) { return t >= lo && t <= hi; }

// Hidden is tested first, so types 50, 53 and 54 are never placed. Any type not listed here is
// Unimplemented: it is placed and drawn but stands still.
Kind kind_of(std::uint8_t t) {
    if (t == 50 || t == 53 || t == 54) return Kind::Hidden;
    if (t <= 8) return Kind::Swing;
    if (in(t, 10, 12) || in(t, 15, 17) || in(t, 20, 22) || in(t, 25, 27)) return Kind::Slide;
    if (in(t, 60, 62) || in(t, 65, 67) || in(t, 70, 72) || in(t, 75, 77)) return Kind::Lift;
    if (in(t, 100, 102)) return Kind::Spin;
    if (in(t, 105, 107)) return Kind::SpinAxis;
    const bool still = t == 9 || t == 13 || t == 14 || t == 18 || t == 19 || t == 23 || t == 24 || t == 28 || t == 29 ||
                       in(t, 31, 34) || in(t, 37, 39) || in(t, 41, 44) || in(t, 46, 49) || t == 51 || t == 52 ||
                       in(t, 55, 58);
    return still ? Kind::Static : Kind::Unimplemented;
}

/// The swing direction: a quarter turn clockwise for types 0–4 and 8, counter-clockwise for 5–7.
float swing_sign(std::uint8_t t) { return (t >= 5 && t <= 7) ? 1.0f : -1.0f; }

/// Distance of the fixed-distance slides and lifts: the last digit of the type picks 8, 10 or 14.
float fixed_distance(std::uint8_t t) {
    // t % 5 picks the distance: type 10 gives 8, type 11 gives 10, type 12 gives 14, and type 60
    // gives 8.
    switch (t % 5) {
        case 0:
            return 8.0f;
        case 1:
            return 10.0f;
        default:
            return 14.0f;
    }
}

// The low 16 bits of the parameter, read as a signed value.
std::int16_t low_signed(std::uint32_t parameter) { return static_cast<std::int16_t>(parameter & 0xffffu); }

// Only -2 and -3 turn auto-return off; any other value, distances included, leaves it on.
bool auto_returns(std::uint32_t parameter) {
    const std::int16_t v = low_signed(parameter);
    return v != -2 && v != -3;
}

// Only exact headings 128, 256 and 384 pick +x, +y and -x; every other heading, 0 included, slides
// along -y.
std::array<float, 3> slide_direction(float heading) {
    if (heading == 128.0f) return {1.0f, 0.0f, 0.0f};
    if (heading == 256.0f) return {0.0f, 1.0f, 0.0f};
    if (heading == 384.0f) return {-1.0f, 0.0f, 0.0f};
    return {0.0f, -1.0f, 0.0f};
}

/// The door's transform for its current motion.
glm::mat4 current_transform(const Instance& d) {
    const net::DoorInfo& info = d.info;
    const std::uint8_t t = info.open_type;
    if (kind_of(t) == Kind::Swing) {
        // Example: type 6 at fraction 0.5 turns by +π/4; type 2 at 0.5 turns by -π/4.
        const float swing = std::clamp(d.open_fraction, 0.0f, 1.0f) * swing_sign(t) * kQuarterTurn;
        return placement(info, swing);
    }
    // The offset is applied in the model's own frame, after placement, so it is scaled by size /
    // 100 and turned with the door.
    if (d.lift) return glm::translate(placement(info, 0.0f), glm::vec3(0.0f, d.lift->offset, 0.0f));
    if (d.slide) {
        const auto& s = *d.slide;
        return glm::translate(placement(info, 0.0f),
                              glm::vec3(s.direction[0], s.direction[1], s.direction[2]) * s.offset);
    }
    if (d.spin) {
        // SpinAxis turns about the local z axis; Spin adds its angle to the heading through
        // placement's extra_heading.
        if (kind_of(t) == Kind::SpinAxis)
            return glm::rotate(placement(info, 0.0f), d.spin->angle * kTurn / kHeadingUnits,
                               glm::vec3(0.0f, 0.0f, 1.0f));
        return placement(info, 0.0f, d.spin->angle);
    }
    return placement(info, 0.0f);
}

/// A type 0 swing: moves at one quarter turn per 0.8 s, then counts its return delay down only
/// once it has arrived; what is left of `dt` carries over from one phase to the next.
bool tick_slow_swing(Instance& d, float dt) {
    // At most four passes let one long frame finish travel, expire the timer, reverse the target
    // and travel back. Example: moving from 0.5 to 1 with dt 0.5, arriving takes 0.4 s and the
    // remaining 0.1 s comes off an armed 10 s timer.
    const float before = d.open_fraction;
    float r = dt;
    for (int pass = 0; pass < 4; ++pass) {
        if (d.open_fraction != d.target_fraction) {
            const float need = std::fabs(d.target_fraction - d.open_fraction) * kSlowSwingSeconds;
            if (r >= need) {
                d.open_fraction = d.target_fraction;
                r -= need;
            } else {
                d.open_fraction += (d.target_fraction > d.open_fraction ? 1.0f : -1.0f) * r / kSlowSwingSeconds;
                r = 0.0f;
            }
            // Once the frame's time is used up, nothing is left for the timer this frame.
            if (r <= 0.0f) break;
        }
        if (!d.return_armed) break;
        if (r < d.return_timer) {
            d.return_timer -= r;
            break;
        }
        d.return_armed = false;
        // The target becomes the rest position: fully open when rest_open is set, otherwise
        // closed.
        d.target_fraction = d.info.rest_open != 0 ? 1.0f : 0.0f;
        r -= d.return_timer;
        d.return_timer = 0.0f;
        if (r <= 0.0f) break;
    }
    // A timer countdown alone does not count as a change, so tick does not rewrite vertices for
    // it.
    return d.open_fraction != before;
}

/// Types 1–8 (and the timer of every other door without a motion record): the return timer runs
/// whether or not the door moves; a swing covers a quarter turn in 0.5 s.
bool tick_fast_swing(Instance& d, float dt, bool moves) {
    // Unlike the slow swing, the whole dt comes off the timer even while the door is still moving.
    if (d.return_armed) {
        d.return_timer -= dt;
        if (d.return_timer <= 0.0f) {
            d.target_fraction = d.info.rest_open != 0 ? 1.0f : 0.0f;
            d.return_armed = false;
        }
    }
    // moves is false for types without a swing, so only their timer runs. A swing steps 2 × dt per
    // frame: at dt 0.1 that is 0.2 of the quarter turn.
    if (!moves || d.open_fraction == d.target_fraction) return false;
    const float step = kFastSwingRate * dt;
    if (d.target_fraction > d.open_fraction)
        d.open_fraction = std::min(d.open_fraction + step, d.target_fraction);
    else
        d.open_fraction = std::max(d.open_fraction - step, d.target_fraction);
    return true;
}

/// Slides and lifts share their states; only the speeds differ.
template <class Record>
bool tick_travel(Record& m, float dt, float speed_out, float speed_back) {
    // elapsed grows in every state. Twenty seconds after the last state change, a record away from
    // its rest state heads back to it: back when rest is kAtRest, out when rest is kMoved.
    m.elapsed += dt;
    if (m.auto_return && m.elapsed > kAutoReturnAfter && m.state != m.rest_state)
        m.state = m.rest_state == kAtRest ? kMovingBack : kMovingOut;
    const float before = m.offset;
    if (m.state == kMovingOut) {
        // The offset clamps at the distance. Example: a slide of 10 at 7 units a second arrives
        // after about 1.43 s; a lift goes out at 9 units a second and back at 5.
        m.offset = std::min(m.offset + speed_out * dt, m.distance);
        if (m.offset >= m.distance) {
            m.state = kMoved;
            m.elapsed = 0.0;
        }
    } else if (m.state == kMovingBack) {
        m.offset = std::max(m.offset - speed_back * dt, 0.0f);
        if (m.offset <= 0.0f) {
            m.state = kAtRest;
            m.elapsed = 0.0;
        }
    }
    return m.offset != before;
}

bool tick_spin(SpinRecord& s, float dt, const net::DoorInfo& info) {
    s.elapsed += dt;
    if (s.auto_return && s.state != s.rest_state && s.elapsed > s.period)
        s.state = s.rest_state == kAtRest ? kMovingBack : kMovingOut;
    std::optional<float> rate;
    switch (s.state) {
        case kMoved:
            rate = s.max_speed;
            break;
        case kMovingOut:
            // Speeding up counts ticks, not seconds, as the original doors did.
            s.speed += s.acceleration;
            if (s.speed >= s.max_speed) {
                s.state = kMoved;
                s.speed = 0.0f;
                s.elapsed = 0.0f;
            } else {
                rate = s.speed;
            }
            break;
        case kMovingBack:
            s.speed -= s.acceleration;
            if (s.speed <= 0.0f) {
                s.state = kAtRest;
                s.elapsed = 0.0f;
            } else {
                rate = s.speed;
            }
            break;
        default:
            break;
    }
    if (!rate) return false;
    const float before = s.angle;
    // The angle advances dt × rate × 20 in 512ths of a turn: rate 3 at dt 0.05 gives 3 units. The
    // result wraps into [0, 512).
    float angle = std::fmod(s.angle + dt * *rate * kSpinRate, kHeadingUnits);
    if (angle < 0.0f) angle += kHeadingUnits;
    if (!(angle < kHeadingUnits)) angle = 0.0f;  // fmod of a value just below a multiple rounds up
    s.angle = angle;
    // The trace is written only when the angle actually changed.
    if (s.angle == before) return false;
    log::get("ov_client::doors")
        .trace("door motion id={} type={} angle={} state={} speed={} dt={}", info.door_id, info.open_type, s.angle,
               s.state, s.speed, dt);
    return true;
}

}  // namespace

// A name must be non-empty and use only ASCII letters, digits and '_', so it can hold no separator
// or dot and always names one lower-cased file directly in `dir`.
std::optional<fs::path> model_path(const fs::path& dir, std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return std::nullopt;
    }
    return dir / (ascii::to_lower(name) + ".gltf");
}

void place(std::span<render::Vertex> dst, std::span<const render::Vertex> src, const glm::mat4& m) {
    // The inverse transpose keeps normals perpendicular under non-uniform scale. A normal of zero
    // or non-finite length is written as zero.
    const glm::mat3 normal_matrix = glm::inverseTranspose(glm::mat3(m));
    // Only as many vertices as both spans hold are written.
    const std::size_t n = std::min(dst.size(), src.size());
    for (std::size_t i = 0; i < n; ++i) {
        const render::Vertex& s = src[i];
        render::Vertex& d = dst[i];
        const glm::vec4 p = m * glm::vec4(s.position[0], s.position[1], s.position[2], 1.0f);
        d.position = {p.x, p.y, p.z};
        const glm::vec3 nn = normal_matrix * glm::vec3(s.normal[0], s.normal[1], s.normal[2]);
        const float len = glm::length(nn);
        if (len > 0.0f && std::isfinite(len))
            d.normal = {nn.x / len, nn.y / len, nn.z / len};
        else
            d.normal = {0.0f, 0.0f, 0.0f};
        d.uv = s.uv;
        d.color = s.color;
    }
}

glm::mat4 placement(const net::DoorInfo& door, float swing_angle, float extra_heading) {
    // The angle turns the swing against the heading, in 512ths of a turn. The server point (x, y,
    // z) is placed at mesh (y, z, x), then rotated about y by this angle and about z by the
    // incline, then scaled by size / 100, so size 100 is scale 1.
    const float a = swing_angle - (door.heading + extra_heading) * kTurn / kHeadingUnits;
    const float b = static_cast<float>(static_cast<std::int32_t>(door.incline)) * kTurn / kHeadingUnits;
    const float s = static_cast<float>(door.size) / 100.0f;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(door.y, door.z, door.x));
    m = glm::rotate(m, a, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, b, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, glm::vec3(s));
}

// A positive low half is the distance, and one below -3 gives its magnitude; 0 through -3 fall
// back to 22. Example: low bits 0xFFF6 read as -10, giving 10.
float distance_from_parameter(std::uint32_t parameter) {
    const std::int16_t v = low_signed(parameter);
    if (v > 0) return static_cast<float>(v);
    if (v < -3) return -static_cast<float>(v);
    return 22.0f;
}

LoadResult DoorScene::load_with_global(const fs::path& dir, const std::optional<fs::path>& global,
                                       std::span<const net::DoorInfo> doors, const gltf::AssetFolders& folders) {
    LoadResult out;
    DoorScene scene;
    // Tells the first placed mesh, which replaces the empty scene mesh, apart from later ones,
    // which are appended.
    bool placed_any = false;
    // One load per door name for this build, failures included: a list of thousands of doors
    // naming one broken model loads it once.
    std::map<std::string, zone::ZoneMesh, std::less<>> models;
    std::map<std::string, std::string, std::less<>> failed;
    const fs::path supplemental = dir / "supplemental";

    for (std::size_t k = 0; k < doors.size(); ++k) {
        const net::DoorInfo& info = doors[k];
        const std::uint8_t t = info.open_type;
        // Hidden doors are skipped before the limit checks, so they never count toward them.
        if (kind_of(t) == Kind::Hidden) continue;
        // When either limit is reached, one issue covers every remaining door and the loop stops.
        if (scene.instances.size() >= kMaxPlacedDoors || scene.mesh.vertices.size() >= kMaxDoorSceneVertices) {
            out.issues.push_back(
                fmt::format("door list too large: {} doors from door {} on not placed (at most {} "
                            "doors, {} vertices)",
                            doors.size() - k, info.door_id, kMaxPlacedDoors, kMaxDoorSceneVertices));
            break;
        }
        if (!std::isfinite(info.x) || !std::isfinite(info.y) || !std::isfinite(info.z) ||
            !std::isfinite(info.heading) || info.size == 0) {
            out.issues.push_back(fmt::format("door {} has invalid placement/size", info.door_id));
            continue;
        }
        auto path = model_path(dir, info.name);
        if (!path) {
            out.issues.push_back(fmt::format("door {} has invalid model name", info.door_id));
            continue;
        }
        // The door folder is tried first, then its supplemental folder, then the shared folder;
        // when none has the file, the first path is kept and loaded.
        std::error_code ec;
        if (!fs::exists(*path, ec)) {
            if (auto alt = model_path(supplemental, info.name); alt && fs::exists(*alt, ec)) {
                path = alt;
            } else if (global) {
                if (auto shared = model_path(*global, info.name); shared && fs::exists(*shared, ec)) path = shared;
            }
        }

        // A name that already failed is reported again for each door but never reloaded.
        if (const auto bad = failed.find(info.name); bad != failed.end()) {
            out.issues.push_back(fmt::format("door {} {}: {}", info.door_id, info.name, bad->second));
            continue;
        }
        auto cached = models.find(info.name);
        if (cached == models.end()) {
            auto loaded = zone::ZoneMesh::load_gltf(path->string(), folders);
            if (!loaded) {
                out.issues.push_back(fmt::format("door {} {}: {}", info.door_id, info.name, loaded.error()));
                failed.emplace(info.name, loaded.error());
                continue;
            }
            cached = models.emplace(info.name, std::move(*loaded)).first;
        }
        // Only this door is skipped; a later, smaller model may still fit.
        if (scene.mesh.vertices.size() + cached->second.vertices.size() > kMaxDoorSceneVertices) {
            out.issues.push_back(fmt::format("door {} {}: the door scene would pass {} vertices", info.door_id,
                                             info.name, kMaxDoorSceneVertices));
            continue;
        }

        Instance d = set_up_door(info);
        zone::ZoneMesh copy = cached->second.clone();
        // Morph primitives are dropped and the copy's vertices kept as base_vertices, so every
        // later placement starts from the untransformed model; the first placement uses the door's
        // starting motion, so a door that starts open is drawn open.
        copy.morph_primitives.clear();
        d.base_vertices = copy.vertices;
        place(copy.vertices, d.base_vertices, current_transform(d));
        copy.refresh_geometry();

        // The ranges are taken before the copy joins the scene, so they give where its vertices
        // and indices will begin.
        d.vertex_start = scene.mesh.vertices.size();
        d.index_start = scene.mesh.indices.size();
        d.index_end = d.index_start + copy.indices.size();
        if (!placed_any)
            scene.mesh = std::move(copy);
        else
            scene.mesh.append(std::move(copy));
        placed_any = true;
        // An unimplemented type is still placed and drawn, and also reported.
        if (kind_of(t) == Kind::Unimplemented)
            out.issues.push_back(fmt::format("door {} type {} motion is not implemented", info.door_id, t));
        scene.instances.push_back(std::move(d));
    }
    // Without any placed door no scene is returned, but the issues still are.
    if (!placed_any) return out;
    scene.mesh.compute_bounds();
    out.scene = std::move(scene);
    return out;
}

std::optional<DoorHit> DoorScene::pick(const std::array<float, 3>& start, const std::array<float, 3>& end,
                                       const std::array<float, 3>& reference) const {
    // Points on the segment are start + d × t; the smallest t over all tested triangles wins.
    const std::array<float, 3> d{end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    std::optional<float> best_t;
    std::uint8_t best_id = 0;
    const std::size_t vertex_count = mesh.vertices.size();
    for (const Instance& door : instances) {
        // The door's position is compared in mesh axes (y, z, x). The negated test also skips a
        // distance that is NaN.
        const float dx = door.info.y - reference[0], dy = door.info.z - reference[1], dz = door.info.x - reference[2];
        if (!(dx * dx + dy * dy + dz * dz <= kPickRangeSquared)) continue;
        const std::size_t last = std::min(door.index_end, mesh.indices.size());
        for (std::size_t i = door.index_start; i + 3 <= last; i += 3) {
            const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            // Triangles with an index beyond the vertex list are skipped.
            if (a >= vertex_count || b >= vertex_count || c >= vertex_count) continue;
            const auto t = zone::segment_triangle_hit(start, d, mesh.vertices[a].position, mesh.vertices[b].position,
                                                      mesh.vertices[c].position);
            if (t && (!best_t || *t < *best_t)) {
                best_t = t;
                best_id = door.info.door_id;
            }
        }
    }
    if (!best_t) return std::nullopt;
    const float t = *best_t;
    return DoorHit{best_id, {start[0] + d[0] * t, start[1] + d[1] * t, start[2] + d[2] * t}};
}

// An unimplemented type stands still.
Instance set_up_door(const net::DoorInfo& info) {
    Instance d;
    d.info = info;
    const std::uint8_t t = info.open_type;
    const bool started = info.starts_open != 0;
    const bool inverted = info.rest_open != 0;
    // Type 0 waits 10 s before returning to rest; every other type waits 5 s.
    d.return_timer = t == 0 ? 10.0f : 5.0f;
    switch (kind_of(t)) {
        case Kind::Swing:
            d.open_fraction = d.target_fraction = started ? 1.0f : 0.0f;
            // A swing is armed only when it starts away from its rest position.
            d.return_armed = started != inverted;
            break;
        case Kind::Slide:
        case Kind::Lift: {
            const bool by_parameter = in(t, 25, 27) || in(t, 75, 77);
            const float distance = by_parameter ? distance_from_parameter(info.param) : fixed_distance(t);
            // starts_open of 1 or 2 starts a slide or lift moving out from offset 0; an inverted
            // door rests at kMoved.
            const std::uint8_t state = (info.starts_open == 1 || info.starts_open == 2) ? kMovingOut : kAtRest;
            const std::uint8_t rest = inverted ? kMoved : kAtRest;
            if (kind_of(t) == Kind::Slide)
                d.slide = SlideRecord{0.0,   0.0f, slide_direction(info.heading), distance,
                                      state, rest, auto_returns(info.param)};
            else
                d.lift = LiftRecord{0.0, 0.0f, distance, state, rest, auto_returns(info.param)};
            break;
        }
        case Kind::Spin:
        case Kind::SpinAxis: {
            static constexpr float kMaxSpeed[3] = {3.0f, 9.0f, 15.0f};
            static constexpr float kAcceleration[3] = {0.025f, 0.075f, 0.125f};
            // t % 5 is the level for types 100..102 and 105..107: type 101 gives max speed 9 and
            // acceleration 0.075.
            const std::size_t level = static_cast<std::size_t>(t % 5);
            SpinRecord s;
            // SpinAxis doors never return on their own.
            s.auto_return = kind_of(t) == Kind::Spin && auto_returns(info.param);
            s.max_speed = kMaxSpeed[level];
            s.acceleration = kAcceleration[level];
            s.state = started ? kMovingOut : kAtRest;
            s.rest_state = inverted ? kMoved : kAtRest;
            d.spin = s;
            break;
        }
        case Kind::Unimplemented:
        case Kind::Hidden:
        case Kind::Static:
            break;
    }
    return d;
}

void apply_door_action(Instance& d, std::uint8_t action) {
    // Travel and spin records take only open and close, storing the action as their state and
    // restarting elapsed when it changes.
    const bool known = action == kActionOpen || action == kActionClose;
    auto travel = [&](auto& m) {
        if (known && action != m.state) {
            m.state = action;
            m.elapsed = 0;
        }
    };
    if (d.slide) return travel(*d.slide);
    if (d.lift) return travel(*d.lift);
    if (d.spin) {
        // Winding down always starts from full speed.
        if (action == kActionClose) d.spin->speed = d.spin->max_speed;
        return travel(*d.spin);
    }
    if (!known) return;
    d.target_fraction = action == kActionOpen ? 1.0f : 0.0f;
    // Armed whenever the door leaves its rest position.
    d.return_armed = (action == kActionOpen) != (d.info.rest_open != 0);
    d.return_timer = d.info.open_type == 0 ? 10.0f : 5.0f;
}

bool run_door_motion(Instance& d, float dt) {
    // A dt of zero, a negative dt, NaN or infinity moves nothing.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return false;
    if (d.slide) return tick_travel(*d.slide, dt, kSlideSpeed, kSlideSpeed);
    if (d.lift) return tick_travel(*d.lift, dt, kLiftOut, kLiftBack);
    if (d.spin) return tick_spin(*d.spin, dt, d.info);
    // Doors without a motion record fall through to the swing ticks: type 0 to the slow one, all
    // others to the fast one, which for non-swing types only runs the timer.
    if (d.info.open_type == 0) return tick_slow_swing(d, dt);
    return tick_fast_swing(d, dt, kind_of(d.info.open_type) == Kind::Swing);
}

void DoorScene::move_door(std::uint8_t door_id, std::uint8_t action) {
    // Only the first instance with that id is moved; an unknown id is ignored.
    const auto it =
        std::find_if(instances.begin(), instances.end(), [&](const Instance& d) { return d.info.door_id == door_id; });
    if (it != instances.end()) apply_door_action(*it, action);
}

bool DoorScene::tick(float dt) {
    bool changed = false;
    for (Instance& d : instances) {
        if (!run_door_motion(d, dt)) continue;
        // The written range is clipped to the mesh, so a stale range cannot write past the vertex
        // list.
        if (d.vertex_start > mesh.vertices.size()) continue;
        std::span<render::Vertex> range(mesh.vertices.data() + d.vertex_start,
                                        std::min(d.base_vertices.size(), mesh.vertices.size() - d.vertex_start));
        place(range, d.base_vertices, current_transform(d));
        changed = true;
    }
    // Geometry is refreshed once per tick, and only when some door moved.
    if (changed) mesh.refresh_geometry();
    return changed;
}

}  // namespace ov::doors
