/*
 * Maps the pointer to what it points at, and places the actors' name plates. pointer_direction and
 * project convert between window pixels and render space through the view-projection matrix.
 * pick_actor casts the pointer ray against each other actor's box and name plate, visible_hit
 * scores a door or object hit, and choose keeps the nearest. name_plates uses the same positions,
 * looks and terrain to build the labels that draw_plates writes.
 */
#include "frame/world_pick.hpp"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "frame/actor_looks.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"
#include "render/appearance.hpp"
#include "render/skinned.hpp"
#include "settings/interaction.hpp"
#include "world/zone_mesh.hpp"

namespace ov::world_pick {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// When clip w is at or below this (behind or right at the eye), project returns nothing.
constexpr float kMinClipW = 0.05f;
constexpr float kBoxMargin = 0.25f;
constexpr float kPlateLift = 0.3f;
constexpr float kOnScreen = 1.1f;

glm::vec3 v(const Vec3& a) { return {a[0], a[1], a[2]}; }

float distance(const Vec3& a, const Vec3& b) { return glm::length(v(a) - v(b)); }

float distance_sq(const Vec3& a, const Vec3& b) {
    const glm::vec3 d = v(a) - v(b);
    return glm::dot(d, d);
}

float horizontal_sq(const Vec3& a, const Vec3& b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}

bool occluded(const zone::ZoneMesh* terrain, const Vec3& from, const Vec3& to) {
    return terrain && terrain->segment_occluded(from, to);
}

bool plates_on(const Actors& a, const entity::Entity& e) { return e.npc ? a.show_npc_names : a.show_pc_names; }

Vec3 raised(Vec3 p, float by) {
    p[1] += by;
    return p;
}

}  // namespace

Vec3 pointer_direction(const View& view, float x, float y) {
    // Pixels become NDC with y flipped: x 0 gives -1, x width gives 1, and y 0 (the top row) gives
    // 1.
    const float ndc_x = x / view.width * 2.0f - 1.0f;
    const float ndc_y = 1.0f - y / view.height * 2.0f;
    const glm::mat4 inverse = glm::inverse(glm::make_mat4(view.view_proj.data()));
    glm::vec4 far = inverse * glm::vec4(ndc_x, ndc_y, 1.0f, 1.0f);
    far /= far.w;
    const glm::vec3 d = glm::vec3(far) - v(view.eye);
    const float inv = 1.0f / std::sqrt(glm::dot(d, d));
    // A zero-length direction makes inv infinite, and a NaN fails the comparison; both cases
    // return the zero vector.
    if (!std::isfinite(inv) || !(inv > 0.0f)) return {0, 0, 0};
    const glm::vec3 u = d * inv;
    return {u.x, u.y, u.z};
}

std::optional<Projected> project(const View& view, const Vec3& p) {
    const glm::vec4 clip = glm::make_mat4(view.view_proj.data()) * glm::vec4(v(p), 1.0f);
    if (!(clip.w > kMinClipW)) return std::nullopt;
    Projected out;
    out.ndc_x = clip.x / clip.w;
    out.ndc_y = clip.y / clip.w;
    out.x = (out.ndc_x * 0.5f + 0.5f) * view.width;
    out.y = (1.0f - (out.ndc_y * 0.5f + 0.5f)) * view.height;
    return out;
}

std::optional<Candidate> choose(const std::optional<Candidate>& actor, const std::optional<Candidate>& door,
                                const std::optional<Candidate>& object) {
    std::optional<Candidate> best = actor;
    // Later kinds win only when strictly nearer.
    for (const auto* c : {&door, &object})
        if (*c && (!best || (*c)->distance < best->distance)) best = *c;
    return best;
}

Vec3 actor_position(const Actors& a, const entity::Entity& e) {
    const auto it = a.positions.find(e.spawn_id);
    const std::array<float, 3> p = it != a.positions.end() ? it->second : std::array<float, 3>{e.x, e.y, e.z};
    // Stored order becomes render axes: render x, y and z take stored indices 1, 2 and 0.
    return {p[1], p[2], p[0]};
}

std::optional<Candidate> pick_actor(const Actors& a, const View& view, const Vec3& dir, float x, float y,
                                    const std::function<float(std::string_view, float)>& measure) {
    std::optional<Candidate> best;
    for (const auto& [id, e] : a.world.actors) {
        if (id == a.own_spawn_id) continue;
        const Vec3 pos = actor_position(a, e);
        const float size = appearance::usable_size(e.race, e.size);
        const auto transform = appearance::source_actor_transform(pos, e.heading * kTwoPi / 512.0f, size);
        // Without a look the box is 2.5 wide and 6.5 tall around the model origin, with the
        // plate's top at 3.
        Vec3 lo{-1.25f, -3.25f, -1.25f}, hi{1.25f, 3.25f, 1.25f};
        float top = 3.0f;
        if (const actor_looks::Look* look = a.look ? a.look(e.appearance_key()) : nullptr) {
            // The box of the body as it is drawn: one lying down is no taller than it lies. The
            // plate stays above the standing model.
            const skinned::SkinnedModel& m = look->model;
            const bool lying = actor_looks::drawn_lying(e);
            for (int k = 0; k < 3; ++k) {
                lo[k] = (lying ? look->dead_min[k] : m.bounds_min[k]) - kBoxMargin;
                hi[k] = (lying ? look->dead_max[k] : m.bounds_max[k]) + kBoxMargin;
            }
            // The plate's top uses the standing bounds even when the box is the lying one.
            top = m.bounds_max[1];
        }
        std::optional<float> d = interaction::actor_hit(view.eye, dir, transform, lo, hi);
        // The lift is top times size times 0.2, plus kPlateLift; for example, top 3 and size 6
        // give 3.6 + 0.3 = 3.9.
        const Vec3 anchor = raised(pos, top * size * 0.2f + kPlateLift);
        if (!d && plates_on(a, e)) {
            // The name plate takes the click too.
            const auto s = project(view, anchor);
            // The plate counts when the player is within plate range (3-D distance here). The
            // pointer must be within half the text width at size 13 plus 4 px, and within 18 px
            // vertically, and the terrain must not hide the anchor.
            if (s && distance_sq(anchor, a.player) < kPlateRangeSquared &&
                std::fabs(s->x - x) < measure(entity::clean_name(e.name), 13.0f) / 2.0f + 4.0f &&
                std::fabs(s->y - y) < 18.0f && !occluded(a.terrain, view.eye, anchor))
                d = distance(anchor, view.eye);
        }
        // Only a strictly nearer hit replaces the best, so among equal distances the first in map
        // order stays.
        if (!d || (best && !(*d < best->distance))) continue;
        const Vec3 end{view.eye[0] + dir[0] * *d, view.eye[1] + dir[1] * *d, view.eye[2] + dir[2] * *d};
        // For a plate hit, this end point lies along the ray at the anchor's distance, not at the
        // anchor itself.
        if (occluded(a.terrain, view.eye, end)) continue;
        best = Candidate{Kind::Actor, id, *d};
    }
    return best;
}

std::optional<Candidate> visible_hit(Kind kind, std::uint32_t id, const Vec3& hit, const Vec3& eye,
                                     const zone::ZoneMesh* terrain) {
    if (occluded(terrain, eye, hit)) return std::nullopt;
    return Candidate{kind, id, distance(hit, eye)};
}

std::vector<Plate> name_plates(const Actors& a, const View& view) {
    std::vector<Plate> plates;
    if (!a.show_pc_names && !a.show_npc_names) return plates;
    for (const auto& [id, e] : a.world.actors) {
        if (id == a.own_spawn_id || !plates_on(a, e)) continue;
        const Vec3 pos = actor_position(a, e);
        const bool target = a.target == id;
        // The range here is horizontal only, unlike the 3-D range test for plate clicks; the
        // target skips the range check.
        const float range = horizontal_sq(pos, a.player);
        if (!target && range > kPlateRangeSquared) continue;
        const float size = appearance::usable_size(e.race, e.size);
        // Without a look, the height is the size less the race's origin offset. With one, it is
        // the model's height plus its pose's head shift, times size times 0.2.
        float h = size - appearance::server_origin_offset(e.race, size).offset;
        if (const actor_looks::Look* look = a.look ? a.look(e.appearance_key()) : nullptr) {
            const skinned::SkinnedModel& m = look->model;
            h = (m.bounds_max[1] - m.bounds_min[1] + m.posture_head_delta(e.pose, 1000.0f)) * size * 0.2f;
        }
        const Vec3 anchor = raised(pos, h + kPlateLift);
        if (a.terrain) {
            const Vec3 c = a.terrain->clip_camera_segment(view.eye, anchor, 0.05f);
            // The plate is hidden when terrain cuts the eye-to-anchor segment more than the lift
            // short of the anchor.
            if (distance(anchor, view.eye) > distance(c, view.eye) + kPlateLift) continue;
        }
        const auto s = project(view, anchor);
        if (!s || !(std::fabs(s->ndc_x) <= kOnScreen) || !(std::fabs(s->ndc_y) <= kOnScreen)) continue;
        Plate p;
        p.x = s->x;
        p.y = s->y;
        const std::string name = entity::clean_name(e.name);
        if (target) {
            p.color = kTargetPlateColor;
            p.size = 14.0f;
            p.text = "\u25B6 " + name + " \u25C0";
        } else {
            p.color = e.npc ? kNpcPlateColor : kPlayerPlateColor;
            // Nearby plates are drawn larger: 14 within kLargePlateRangeSquared, 12 beyond it.
            p.size = range < kLargePlateRangeSquared ? 14.0f : 12.0f;
            p.text = name;
        }
        plates.push_back(std::move(p));
    }
    return plates;
}

void draw_plates(ui::UiRenderer& ui, std::span<const Plate> plates) {
    // Each label is centred on its projected anchor.
    for (const Plate& p : plates) ui.text_centered(p.color, p.text, p.x, p.y, p.size);
}

}  // namespace ov::world_pick
