/*
 * Builds and replaces the application's renderers. create makes the sun, the preview's sun,
 * post-processing and the blob shadows in that order, and parks a start-up zone. build_start_zone
 * turns that parked zone into the terrain renderer once. The load methods swap the zone, door and
 * object renderers, or add the player and the crowd, each of them built against the shared sun
 * member.
 */
#include "frame/renderers.hpp"

#include <utility>

#include "common/log.hpp"
#include "platform/gpu_context.hpp"
#include "world/zone_mesh.hpp"

namespace ov::frame {

Result<Renderers> Renderers::create(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                                    float render_scale, const glm::mat4& view_proj, const StartZone& start) {
    // The sun first: every renderer's layouts bind it.
    auto sun = shadow::Sun::create(gpu, shadow::kWorldShadowMapSize);
    // Each failure returns at once, and the objects already made are destroyed as their locals go
    // out of scope.
    if (!sun) return fail(sun.error());
    auto preview_sun = shadow::Sun::disabled(gpu);
    if (!preview_sun) return fail(preview_sun.error());
    auto post = post::PostFx::create(gpu, width, height, render_scale);
    if (!post) return fail(post.error());
    auto blobs = shadow::BlobShadows::create(gpu, view_proj);
    if (!blobs) return fail(blobs.error());
    // The four empty braces are the terrain, door, object and transparent-queue members; the rest
    // take their defaults.
    Renderers r{std::move(*sun), std::move(*preview_sun), std::move(*post), std::move(*blobs), {}, {}, {}, {}};
    // A start zone without a mesh leaves nothing waiting, so build_start_zone then does nothing.
    if (start.mesh) {
        r.start_zone = start;
        r.start_view = view_proj;
    }
    return r;
}

void Renderers::build_start_zone(const gpu::Context& gpu) {
    if (!start_zone) return;
    // The zone is taken out before building, so the build is tried at most once, even when it
    // fails.
    const StartZone start = *std::exchange(start_zone, std::nullopt);
    // A zone that cannot be drawn still lets the client run: the world stays empty.
    auto built = render::WorldRenderer::create(gpu, *start.mesh, start.texture_dir, start_view, sun);
    if (built)
        zone = std::move(*built);
    else
        log::get("ov_client::render").error("zone renderer: {}", built.error());
}

void Renderers::load_actors(const gpu::Context& gpu, const std::optional<std::string>& player_file,
                            const std::filesystem::path& chars_dir, const gltf::AssetFolders& folders,
                            const glm::mat4& view_proj, bool zvf_source_shaders) {
    // The flag is kept for load_crowd's builder, so load_actors must run before load_crowd for the
    // setting to reach the crowd.
    this->zvf_source_shaders = zvf_source_shaders;
    const player_avatar::Build b{gpu, sun, preview_sun, zvf_source_shaders, chars_dir, std::nullopt, {}, folders};
    if (player_file) avatar.load_startup(b, *player_file, view_proj);
    // The preview target is made whether or not a player model was given.
    if (auto target = player_avatar::make_preview_color(gpu))
        preview_target = std::move(*target);
    else
        log::get("ov_client").error("{}", target.error());
}

void Renderers::load_crowd(const gpu::Context& gpu, actor_stage::CrowdFiles files, const glm::mat4& view_proj) {
    const actor_stage::Builder b{gpu, sun, render::scene_target(gpu), zvf_source_shaders};
    // A race code that is already present is replaced.
    for (auto& [code, race] : actor_stage::load_crowd_races(b, std::move(files), view_proj))
        crowd.races.insert_or_assign(code, std::move(race));
}

Result<void> Renderers::load_zone(const gpu::Context& gpu, const zone::ZoneMesh& mesh,
                                  const std::filesystem::path& texture_dir, const glm::mat4& view_proj) {
    // The old zone's GPU objects go before the new ones are made; the crowd's models and
    // renderers may come from the old zone's own folder, so they are loaded again on demand.
    start_zone.reset();
    zone.reset();
    doors.reset();
    objects.reset();
    crowd.clear_zone();
    // On failure the terrain, door and object slots all stay empty.
    auto built = render::WorldRenderer::create(gpu, mesh, texture_dir, view_proj, sun);
    if (!built) return fail(built.error());
    zone = std::move(*built);
    return {};
}

namespace {

Result<void> rebuild(std::optional<render::WorldRenderer>& slot, const gpu::Context& gpu, const zone::ZoneMesh* mesh,
                     const std::filesystem::path& texture_dir, const shadow::Sun& sun) {
    slot.reset();
    // No mesh counts as success and leaves the slot empty.
    if (!mesh) return {};
    // The renderer is built with an identity view; apply_renderer_state writes the real camera
    // each frame.
    auto built = render::WorldRenderer::create(gpu, *mesh, texture_dir, glm::mat4(1.0f), sun);
    if (!built) return fail(built.error());
    slot = std::move(*built);
    return {};
}

}  // namespace

Result<void> Renderers::load_doors(const gpu::Context& gpu, const zone::ZoneMesh* mesh,
                                   const std::filesystem::path& texture_dir) {
    return rebuild(doors, gpu, mesh, texture_dir, sun);
}

Result<void> Renderers::load_objects(const gpu::Context& gpu, const zone::ZoneMesh* mesh,
                                     const std::filesystem::path& texture_dir) {
    return rebuild(objects, gpu, mesh, texture_dir, sun);
}

}  // namespace ov::frame
