/*
 * Turns the frame's scene inputs into renderer state in two steps. gather_renderer_state works out
 * the sun, the point lights, the blob list and the player's model matrix into the FrameContext
 * without touching the GPU. apply_renderer_state then writes that context, with camera, fog and
 * time, through the queue to the world renderers, the sun and the blob renderer.
 * update_renderer_state always gathers, and applies only when both renderers and a queue exist.
 */
#include "frame/renderer_state.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>

#include "common/log.hpp"
#include "frame/renderers.hpp"
#include "render/appearance.hpp"

namespace ov::frame {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

glm::vec3 to_glm(const Vec3& v) { return {v[0], v[1], v[2]}; }

}  // namespace

SunLight sun_light(std::optional<float> world_clock, const std::optional<Vec3>& reference_direction,
                   const std::optional<Vec3>& source_direction) {
    SunLight out;
    if (reference_direction) {
        out = {*reference_direction, 0.0f};
    } else if (world_clock) {
        // Minutes become hours, and the elevation sine is 0 at 06:00 and peaks at noon. For
        // example, 540 (09:00) gives t 9 and e = sin(pi/4) ≈ 0.71, so the strength is 0.7. The
        // azimuth is 0.75 pi, which puts x at about -0.42 and z at about 0.42 on a horizontal
        // radius of 0.6.
        const float t = *world_clock / 60.0f;
        const float e = std::sin((t - 6.0f) / 12.0f * kPi);
        const float a = t / 24.0f * 2.0f * kPi;
        // The height never drops below 0.05, so even a night sun points from above the horizon;
        // only the strength tells night from day.
        out.direction = {0.6f * std::cos(a), std::max(e, 0.05f), 0.6f * std::sin(a)};
        out.strength = e > 0.15f ? 0.7f : e > -0.12f ? 0.4f : 0.14f;
    }
    if (source_direction) out.direction = *source_direction;
    return out;
}

std::uint8_t player_light_type(std::uint8_t inventory_type, std::uint8_t spawn_type) {
    // On a tie the inventory type is kept.
    return lighting::light_level(spawn_type) > lighting::light_level(inventory_type) ? spawn_type : inventory_type;
}

std::optional<lighting::PointLight> player_light(const PlayerView& p) {
    const Vec3 raised{p.position[0], p.position[1] + p.origin_offset, p.position[2]};
    // The heading goes from radians to 512ths of a turn, so pi/2 gives 128.
    return lighting::equipment_light(p.light_type, raised, p.heading * 512.0f / (2.0f * kPi));
}

void gather_renderer_state(FrameContext& f, const SceneInputs& in) {
    f.sun = sun_light(in.world_clock, in.reference_sun, in.source_sun);

    // Lights: the actors' by spawn id, then the player's last.
    f.lights.clear();
    std::vector<const ActorView*> lit;
    for (const ActorView& a : in.actors)
        if (a.light_type != 0) lit.push_back(&a);
    // The sort is stable, so actors sharing a spawn id keep their table order.
    std::stable_sort(lit.begin(), lit.end(),
                     [](const ActorView* a, const ActorView* b) { return a->spawn_id < b->spawn_id; });
    for (const ActorView* a : lit)
        if (auto l = lighting::equipment_light(a->light_type, a->drawn_position.value_or(a->position), a->heading))
            f.lights.push_back(*l);
    if (f.in_world && in.player) {
        if (auto l = player_light(*in.player)) f.lights.push_back(*l);
    }

    // Blobs: the player first, then every actor in table order with the target's ring after it.
    f.blobs.clear();
    if (f.in_world && in.player) {
        const PlayerView& p = *in.player;
        // The blob sits at the simulated position. The model matrix below uses the drawn position,
        // raised by the origin offset.
        if (f.player_body_shown)
            f.blobs.push_back(shadow::blob_at(p.position[0], p.position[1], p.position[2], kBlobSize));
        const Vec3& drawn = p.drawn_position.value_or(p.position);
        f.player_model =
            appearance::source_actor_transform({drawn[0], drawn[1] + p.origin_offset, drawn[2]}, p.heading, p.height);
    }
    for (const ActorView& a : in.actors) {
        // The server position is lowered by the race's origin offset, so the blob and the ring
        // after it sit at the actor's feet.
        const float y = a.position[1] - appearance::server_origin_offset(a.race, a.height).offset;
        f.blobs.push_back(shadow::blob_at(a.position[0], y, a.position[2], kBlobSize));
        if (in.target_ring && in.target && in.target->spawn_id == a.spawn_id)
            f.blobs.push_back(shadow::ring_at(to_glm(in.target->colour), a.position[0], y, a.position[2], kRingSize));
    }
}

void apply_renderer_state(const FrameContext& f, const SceneInputs& in, Renderers& r, WGPUQueueImpl* queue) {
    const glm::mat4 vp = glm::make_mat4(f.view_projection.data());
    const glm::vec3 eye = to_glm(f.eye);
    const auto seconds = static_cast<float>(f.seconds_since_start);

    // Only the terrain culls by region; doors and objects keep no region set.
    if (r.zone) {
        if (f.camera_region)
            r.zone->set_visible_regions(f.camera_region, std::span<const std::uint32_t>(f.visible_regions));
        else
            r.zone->set_visible_regions(std::nullopt, std::nullopt);
    }
    for (auto* w : {&r.zone, &r.doors, &r.objects}) {
        if (!*w) continue;
        (*w)->set_world_camera(queue, vp);
        (*w)->set_env(queue, eye, to_glm(f.fog.color), f.fog.enabled, f.fog.start, f.fog.end);
        (*w)->set_time(queue, seconds);
    }

    if (auto ok = r.sun.set_dynamic_lights(queue, f.lights); !ok)
        log::get("ov_client::render").warn("dynamic lights: {}", ok.error());
    for (auto* w : {&r.zone, &r.doors, &r.objects})
        if (*w) (*w)->set_lighting(queue);

    // The sun is placed around this point, half the subject's height above its feet.
    const glm::vec3 focus = to_glm(in.subject_feet) + glm::vec3(0.0f, 0.5f * in.subject_height, 0.0f);
    r.sun.set(queue, focus, to_glm(f.sun.direction), f.in_world && in.shadows, kSunShadowRadius, f.sun.strength);

    r.blobs.set_camera(queue, vp);
    r.blobs.set_blobs(queue, f.blobs);
}

void update_renderer_state(FrameContext& f, const SceneInputs& in, Renderers* r, WGPUQueueImpl* queue) {
    gather_renderer_state(f, in);
    // Without renderers or a queue only the gather runs, so the context is still filled for a
    // frame with no GPU.
    if (r && queue) apply_renderer_state(f, in, *r, queue);
}

}  // namespace ov::frame
