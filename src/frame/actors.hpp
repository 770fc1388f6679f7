// The actor stage of the frame (stage 5) and the texture clock (stage 6), and what the GPU
// stage asks of the actors: the player's pose and held items first (player_avatar), then every
// other actor's look, group and pose (actor_stage). Both run whether or not the frame's image is
// then acquired, so poses advance on every frame; without renderers (no GPU) nothing happens.
//
// The world pass draws, after the static meshes and blobs: the player's body when shown, its
// held items unless the player is dead, every crowd renderer, then the held items of the other
// actors; their translucent parts join the frame's one sorted queue. The sun shadow pass draws
// the player's body (unless an observed character is configured) and every crowd renderer;
// held items cast no shadow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "frame/actor_stage.hpp"
#include "frame/frame.hpp"

namespace ov::gpu {
struct Context;
}
namespace ov::render {
class SkinnedRenderer;
}

namespace ov::frame {

struct Renderers;

/// What stage 5 reads of the application.
struct ActorInputs {
    const entity::World& world;
    std::uint16_t own_spawn_id = 0;
    entity::AnimationRecords& actions;  ///< expired records are removed here
    const actor_motion::State& motion;
    const zone::ZoneMesh* terrain = nullptr;
    const actor_stage::ActorColorMap& colors;           ///< per-actor source lighting (may be empty)
    std::optional<environment::Colors> default_colors;  ///< the zone environment's actor colours
    actor_looks::ModelDirs dirs;
    std::filesystem::path weapons_dir;
    bool zvf_source_shaders = false;
    std::string_view player_clip;      ///< the player's current clip
    float player_clip_elapsed = 0.0f;  ///< seconds since it started
    bool player_dead = false;
};

/// 5. The player's pose and held items, then every other actor's (frame/actor_stage.hpp).
void pose_actors(FrameContext& f, Renderers* r, const gpu::Context* gpu, ActorInputs& in);

/// 6. Every skinned renderer's texture-animation clock.
void set_texture_time(const FrameContext& f, Renderers* r);

/// The sun shadow pass's skinned casters, in drawing order.
void for_each_actor_caster(const FrameContext& f, const Renderers& r,
                           const std::function<void(const render::SkinnedRenderer&)>& fn);
/// The world pass's skinned renderers, in drawing order.
void for_each_drawn_actor(const FrameContext& f, const Renderers& r,
                          const std::function<void(const render::SkinnedRenderer&)>& fn);

}  // namespace ov::frame
