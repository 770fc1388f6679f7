// The renderers of the 3-D picture that the application owns: the sun with its shadow map and
// point lights, the character preview's disabled sun, the blob shadows, post-processing with the
// scene targets, one world renderer per static mesh set of the current zone (terrain, doors,
// ground objects), the player's avatar with the character preview's target, and the crowd's
// renderers of the other actors.
//
// Built once at start-up, in the order the renderers need each other: the sun before any
// renderer (their layouts bind it), post-processing after the surface format is known. A zone
// load replaces the zone's renderers through `load_zone`; doors and objects join through their
// own loads. A resize rebuilds the size-dependent targets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "frame/actor_stage.hpp"
#include "frame/player_avatar.hpp"
#include "frame/preview_pass.hpp"
#include "render/postfx.hpp"
#include "render/shadow.hpp"
#include "render/shadow_blobs.hpp"
#include "render/world_renderer.hpp"

namespace ov::zone {
class ZoneMesh;
}

namespace ov::frame {

/// The start-up zone, when there is one: its terrain and the folder its textures are in.
struct StartZone {
    const zone::ZoneMesh* mesh = nullptr;
    std::filesystem::path texture_dir;
};

struct Renderers {
    shadow::Sun sun;
    shadow::Sun preview_sun;  ///< the character preview's: a 1 x 1 map, shadows off
    post::PostFx post;
    shadow::BlobShadows blobs;
    std::optional<render::WorldRenderer> zone;     ///< the zone's terrain
    std::optional<render::WorldRenderer> doors;    ///< when the zone's doors are loaded
    std::optional<render::WorldRenderer> objects;  ///< when the zone's ground objects are loaded
    /// The world pass's transparent queue: filled and emptied within the pass, kept for its
    /// capacity.
    std::vector<render::TransparentDraw> transparent;
    player_avatar::PlayerAvatar avatar;                          ///< the player, held items, preview
    std::optional<player_avatar::PreviewTarget> preview_target;  ///< "char:preview" and its depth
    float preview_heading = 0.0f;                                ///< radians, 0..2 pi
    actor_stage::ActorStage crowd;                               ///< every other actor
    bool zvf_source_shaders = false;                             ///< ZVF_SOURCE_SHADERS is exactly "1"

    /// The start-up zone's terrain, waiting for `build_start_zone`, and the view it is built with.
    std::optional<StartZone> start_zone;
    glm::mat4 start_view{1.0f};

    /// In this order: the sun (2048 x 2048 shadow map), the preview's sun, post-processing for the
    /// window at `render_scale` (0.5..2), and the blob shadows; all seen through `view_proj` until
    /// the first frame. The start-up zone's renderer waits in `start_zone`.
    static Result<Renderers> create(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                                    float render_scale, const glm::mat4& view_proj, const StartZone& start = {});

    /// Builds the start-up zone's renderer when it still waits (a failure is logged and leaves the
    /// world empty). It is the largest of the start-up renderers and the front door draws no
    /// world, so the frame builds it once the first picture has been presented, or before
    /// drawing when that frame already shows the world.
    void build_start_zone(const gpu::Context& gpu);

    /// A new zone: its terrain renderer from `mesh`, textures resolved against `texture_dir`; the
    /// last zone's renderers, doors and objects included (and a start-up zone still waiting), are
    /// dropped first, and the crowd's caches emptied. On failure the zone has no renderer and the error says why.
    Result<void> load_zone(const gpu::Context& gpu, const zone::ZoneMesh& mesh,
                           const std::filesystem::path& texture_dir, const glm::mat4& view_proj);

    /// The zone's doors or ground objects: their renderer from the merged `mesh`, or none without
    /// one; the previous renderer is dropped first. On failure there is none and the error says
    /// why. The camera stage writes the first frame's camera.
    Result<void> load_doors(const gpu::Context& gpu, const zone::ZoneMesh* mesh,
                            const std::filesystem::path& texture_dir);
    Result<void> load_objects(const gpu::Context& gpu, const zone::ZoneMesh* mesh,
                              const std::filesystem::path& texture_dir);

    /// The start-up actors: the player's model from `player_file` (when given, its buffers and
    /// textures from inside `folders`) with its world and preview renderers, and the preview's
    /// target. A model or target that cannot be made is logged and left out. Other actors' looks
    /// load when an actor first needs them.
    void load_actors(const gpu::Context& gpu, const std::optional<std::string>& player_file,
                     const std::filesystem::path& chars_dir, const gltf::AssetFolders& folders,
                     const glm::mat4& view_proj, bool zvf_source_shaders);

    /// The crowd races of the start-up looks that `files` read, seen through `view_proj`
    /// (actor_stage::load_crowd_races).
    void load_crowd(const gpu::Context& gpu, actor_stage::CrowdFiles files, const glm::mat4& view_proj);

    /// The window's new size: the scene, depth, multisample and post-processing targets.
    void resize(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height) { post.resize(gpu, width, height); }
};

}  // namespace ov::frame
