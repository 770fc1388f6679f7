/*
 * Connects the frame context to the actor renderers. `pose_actors` records whether the player is
 * dead. When renderers and a GPU exist, it builds one `View` from the frame's camera and fog,
 * poses the player's avatar, then hands a `Builder` and `FrameInputs` to the crowd stage's `run`.
 * `set_texture_time` gives the avatar and the crowd the same clock. The two iteration functions
 * visit the player's renderers before the crowd's, but only when the frame says the player casts a
 * shadow or its body is shown.
 */
#include "frame/actors.hpp"

#include <glm/gtc/type_ptr.hpp>

#include "frame/renderers.hpp"

namespace ov::frame {

namespace {

actor_stage::View view_of(const FrameContext& f) {
    actor_stage::View v;
    // `glm::make_mat4` reads the 16 floats in column-major order, so `view_projection` must be
    // stored that way.
    v.view_proj = glm::make_mat4(f.view_projection.data());
    v.eye = {f.eye[0], f.eye[1], f.eye[2]};
    v.fog_color = {f.fog.color[0], f.fog.color[1], f.fog.color[2]};
    v.fog_start = f.fog.start;
    v.fog_end = f.fog.end;
    v.fog_enabled = f.fog.enabled;
    return v;
}

}  // namespace

void pose_actors(FrameContext& f, Renderers* r, const gpu::Context* gpu, ActorInputs& in) {
    // This is set before the null check, so the dead flag reaches the frame even without
    // renderers.
    f.player_dead = in.player_dead;
    if (!r || !gpu) return;
    const actor_stage::View view = view_of(f);
    const float now = static_cast<float>(f.seconds_since_start);

    // The player first: other actors' groups never include it.
    player_avatar::PoseInputs p;
    p.model_matrix = f.player_model;
    p.clip = in.player_clip;
    p.elapsed = in.player_clip_elapsed;
    // If the world has no entity with the own spawn id, `own_pose` keeps its default.
    if (const entity::Entity* own = in.world.find(in.own_spawn_id)) p.own_pose = own->pose;
    p.dead = in.player_dead;
    if (const auto it = in.colors.find(in.own_spawn_id); it != in.colors.end())
        p.colors = actor_stage::actor_colors(it->second);
    p.view = view;
    r->avatar.pose(gpu->queue(), p);

    // The `Builder` holds references to the GPU context and the sun, so it must not outlive this
    // call.
    const actor_stage::Builder b{*gpu, r->sun, render::scene_target(*gpu), in.zvf_source_shaders};
    // This aggregate initialisation follows the field order of `FrameInputs`, and `view` is copied
    // into it.
    actor_stage::FrameInputs crowd{in.world, in.own_spawn_id, in.actions,        in.motion, in.terrain,    now,
                                   view,     in.colors,       in.default_colors, in.dirs,   in.weapons_dir};
    r->crowd.run(b, crowd);
}

void set_texture_time(const FrameContext& f, Renderers* r) {
    if (!r) return;
    const float seconds = static_cast<float>(f.seconds_since_start);
    r->avatar.set_time(seconds);
    r->crowd.set_time(seconds);
}

void for_each_actor_caster(const FrameContext& f, const Renderers& r,
                           const std::function<void(const render::SkinnedRenderer&)>& fn) {
    // The avatar's renderer is optional and is skipped while absent.
    if (f.player_casts_shadow && r.avatar.renderer) fn(*r.avatar.renderer);
    r.crowd.for_each_caster(fn);
}

void for_each_drawn_actor(const FrameContext& f, const Renderers& r,
                          const std::function<void(const render::SkinnedRenderer&)>& fn) {
    if (f.player_body_shown)
        for (const auto* p : r.avatar.drawn(f.player_dead)) fn(*p);
    r.crowd.for_each_drawn(fn);
}

}  // namespace ov::frame
