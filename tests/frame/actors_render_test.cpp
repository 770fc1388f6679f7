// The demo zone with the player and a crowd of actors drawn through the frame's stages (renderer
// state, actor stage, texture clock, sun shadow pass, world pass, post-processing) offscreen,
// kept as build artefacts: artefacts/actors_render.png and artefacts/char_preview.png.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "actor_fixture.hpp"
#include "demo_assets.hpp"
#include "frame/actors.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "game/appearance_origin.hpp"
#include "render/appearance.hpp"
#include "support/build_dir.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"
#include "world/actor_motion.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::frame {
namespace {

namespace fs = std::filesystem;

// Picture size in pixels; the camera's aspect ratio, the frame, the picture texture and the
// readback all use these same values.
constexpr std::uint32_t kActorsW = 960, kActorsH = 540;
// Spawn id of the player's own actor. It is added to the world but left out of the views, and
// ActorInputs names it as the own actor.
constexpr std::uint16_t kOwn = 1;

// Yields an empty string when the device reported no uncaptured error, so appending it leaves the
// failure text unchanged.
std::string device_errors(const gpu::Context& gpu) {
    const auto& e = gpu.events();
    return e.uncaptured_errors ? "device errors: " + e.last_error + "\n" : std::string();
}

// Any error from create_directories is kept in ec and dropped, so a missing folder shows up only
// as stbi_write_png returning zero. The row stride is w * 4 because the pixels are tightly packed
// RGBA8.
bool write_png(const fs::path& path, std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgba) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.string().c_str(), static_cast<int>(w), static_cast<int>(h), 4, rgba.data(),
                          static_cast<int>(w * 4)) != 0;
}

/// The demo zone's crowd: humans, elves and orcs standing, walking, dead and armed, around the
/// point the camera looks at; the player among them.
struct Crowd {
    // Entities keyed by spawn id, read by the actor stage through ActorInputs.
    entity::World world;
    entity::AnimationRecords actions;
    // Ids placed in moving_actors are posed as walking.
    actor_motion::State motion;
    // Render-space copies of every actor but the own one, handed to update_renderer_state.
    std::vector<ActorView> views;
    // Held by reference, so the mesh must outlive the Crowd.
    const zone::ZoneMesh& zone;

    explicit Crowd(const zone::ZoneMesh& z) : zone(z) {}

    /// An actor whose feet stand on the floor at render (x, z).
    entity::Entity& add(std::uint16_t id, std::uint32_t race, std::uint8_t gender, float x, float z, float heading) {
        auto e = test::actor(id, race, gender);
        const float size = appearance::usable_size(race, e.size);
        // The floor is looked up at render (x, z); where none is found, the feet fall back to
        // height 0.
        const float floor = zone.floor_at(x, z, 200.0f).value_or(0.0f);
        // Entity coordinates are swapped against render axes: entity x holds render z and entity y
        // holds render x. The views are built back as {y, z, x}.
        e.x = z;
        e.y = x;
        // Entity z is the height of the server origin: the floor plus the race's origin offset for
        // this size, which keeps the feet on the floor.
        e.z = floor + appearance::server_origin_offset(race, size).offset;
        e.heading = heading;
        // Stores a copy under id, replacing any earlier actor with that id, and returns the stored
        // entity so later edits reach the world.
        return world.actors[id] = e;
    }
};

TEST(ActorsRender, TheDemoZoneShowsThePlayerAndItsCrowd) {
    const auto& assets = test::demo_assets();
    ASSERT_FALSE(assets.empty());
    const fs::path zone_dir = assets / "zones" / "dunmere2";
    const fs::path artefacts = test::build_dir() / "artefacts";

    // Each failed check appends a line to one returned string, so a run reports every failure
    // rather than stopping at the first.
    const auto result = test::run_isolated([&]() -> std::string {
        const gltf::AssetFolders folders{assets};
        auto mesh = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), folders);
        if (!mesh) return mesh.error();
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, 4);
        if (!gpu) return gpu.error();

        // The eye sits 22 back on x, 30 back on z and 14 above the ground at the target, and it
        // looks at a point 3 above that ground.
        const glm::vec3 target(-20, 0, -80);
        const float ground = mesh->floor_at(target.x, target.z, 200.0f).value_or(0.0f);
        const glm::vec3 eye(target.x - 22.0f, ground + 14.0f, target.z - 30.0f);
        // The x scale of -1 mirrors the image after projection. Near 0.5 and far 2000 bound the
        // depth, with a 55 degree vertical field of view.
        const glm::mat4 camera =
            glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
            glm::perspectiveRH_ZO(glm::radians(55.0f), float(kActorsW) / float(kActorsH), 0.5f, 2000.0f) *
            glm::lookAtRH(eye, glm::vec3(target.x, ground + 3.0f, target.z), glm::vec3(0, 1, 0));

        auto built = Renderers::create(*gpu, kActorsW, kActorsH, 1.0f, camera);
        if (!built) return built.error();
        Renderers& r = *built;
        if (auto z = r.load_zone(*gpu, *mesh, zone_dir, camera); !z) return z.error();
        r.load_actors(*gpu, (assets / "chars" / "hum.gltf").string(), assets / "chars", folders, camera, false);
        const player_avatar::Build b{
            *gpu, r.sun, r.preview_sun, false, assets / "chars", std::nullopt, assets / "weapons", folders};
        r.avatar.set_weapon(b, 0, 1);
        r.avatar.set_weapon(b, 1, 2);

        Crowd crowd(*mesh);
        crowd.add(kOwn, 1, 0, target.x, target.z, 0);  // the player's own actor: drawn by the avatar
        int id = 2;
        // Fifteen actors with ids 2 to 16. Races cycle 1, 4, 54, giving five of each. Angles step
        // 0.42 rad, so i = 14 sits at 5.88 rad, nearly a full turn. Distances cycle 8, 13, 18, 23,
        // and heading i * 37 % 512 gives 6 for i = 14.
        for (int i = 0; i < 15; ++i) {
            const std::uint32_t race = i % 3 == 0 ? 1 : i % 3 == 1 ? 4 : 54;
            const float angle = static_cast<float>(i) * 0.42f;
            const float dist = 8.0f + static_cast<float>(i % 4) * 5.0f;
            auto& e =
                crowd.add(static_cast<std::uint16_t>(id), race, race == 4 ? 1 : 0, target.x + std::cos(angle) * dist,
                          target.z + std::sin(angle) * dist, static_cast<float>(i * 37 % 512));
            // Walkers are i = 1, 5, 9, 13, so i = 5 is both walking and dead.
            if (i % 4 == 1) crowd.motion.moving_actors.insert(static_cast<std::uint16_t>(id));  // walking
            if (i == 5) e.dead = true;
            // Equipment slot 7 holds 1 for i = 0, 5 and 10, and 3 for i = 7. Only i = 3 holds
            // something in slot 8.
            if (i % 5 == 0) e.equipment[7] = 1;
            if (i == 7) e.equipment[7] = 3;
            if (i == 3) e.equipment[8] = 2;
            ++id;
        }
        // Builds the 15 views, turning entity coordinates back into render (x, y, z).
        for (const auto& [sid, e] : crowd.world.actors) {
            if (sid == kOwn) continue;
            ActorView v;
            v.spawn_id = sid;
            v.position = {e.y, e.z, e.x};
            v.heading = e.heading;
            v.height = appearance::usable_size(e.race, e.size);
            v.race = e.race;
            crowd.views.push_back(v);
        }

        // Draws one frame into a fresh texture and reads it back. With with_actors false it also
        // empties crowd.world for good, so the counting checks must run before the second draw.
        auto draw = [&](bool with_actors, double seconds) -> Result<std::vector<std::uint8_t>> {
            FrameContext f = begin_frame({0.016f, 0.016f}, seconds, kActorsW, kActorsH, true);
            std::copy_n(glm::value_ptr(camera), 16, f.view_projection.begin());
            f.eye = {eye.x, eye.y, eye.z};
            f.player_body_shown = with_actors;
            f.fog = {{0.36f, 0.56f, 0.84f}, 300.0f, 900.0f, true};
            SceneInputs in;
            in.world_clock = 600.0f;  // ten in the morning
            in.subject_feet = {target.x, ground, target.z};
            PlayerView player;
            player.position = {target.x, ground, target.z};
            player.origin_offset = 3.75f;
            player.heading = 0.6f;
            in.player = player;
            if (with_actors) in.actors = crowd.views;
            // The renderer state is updated before pose_actors, following the frame's stage order.
            update_renderer_state(f, in, &r, gpu->queue());
            // Clearing after the state update leaves pose_actors no entity at all, the own actor
            // included.
            if (!with_actors) crowd.world.actors.clear();
            const actor_stage::ActorColorMap colors;
            ActorInputs actors{crowd.world,
                               kOwn,
                               crowd.actions,
                               crowd.motion,
                               &*mesh,
                               colors,
                               std::nullopt,
                               {assets / "chars", std::nullopt, folders},
                               assets / "weapons",
                               false,
                               "p01",
                               static_cast<float>(seconds),
                               false};
            pose_actors(f, &r, &*gpu, actors);
            set_texture_time(f, &r);

            // RenderAttachment lets the passes draw into the texture, and CopySrc lets read_rgba8
            // copy it back.
            gpu::Texture2D picture =
                gpu::create_texture_2d(gpu->device(), {"picture", kActorsW, kActorsH, gpu->format,
                                                       WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
            gpu::CommandEncoder encoder = gpu::create_encoder(gpu->device(), "frame");
            f.encoder = encoder.get();
            f.target = picture.view.get();
            shadow_pass(f, r, true);
            world_pass(f, r, nullptr);
            post_processing(f, r, gpu->queue(), {});
            // Also renders the avatar preview into r.preview_target, which is read back after the
            // first draw.
            preview_pass(f, r, gpu->queue(), {1, false, false, false, "l01"});
            // The encoder is submitted before the readback so the passes have been recorded into
            // the queue.
            gpu::submit(gpu->queue(), encoder);
            return test::read_rgba8(*gpu, picture.texture.get(), kActorsW, kActorsH);
        };

        // Both draws use the same 3.3 s clock, so any pixel difference comes from the actors
        // alone.
        auto with = draw(true, 3.3);
        if (!with) return with.error();
        if (!write_png(artefacts / "actors_render.png", kActorsW, kActorsH, *with)) return "artefact not written";
        // The preview is read straight after the first draw, before the second draw renders it
        // again.
        auto preview = test::read_rgba8(*gpu, r.preview_target->color.texture.get(), player_avatar::kPreviewWidth,
                                        player_avatar::kPreviewHeight);
        if (!preview) return preview.error();
        if (!write_png(artefacts / "char_preview.png", player_avatar::kPreviewWidth, player_avatar::kPreviewHeight,
                       *preview))
            return "preview artefact not written";

        std::string failures;
        // The crowd holds races 1, 4 and 54, so exactly three race models should have been loaded.
        if (r.crowd.races.size() != 3) failures += "hum, elf and orc on demand\n";
        int drawn = 0;
        r.crowd.for_each_drawn(
            [&](const render::SkinnedRenderer& s) { drawn += static_cast<int>(s.instance_count()); });
        // At least 15 instances are expected across all skinned renderers: the 15 crowd actors
        // plus any held items.
        if (drawn < 15) failures += "every actor and held item drawn: " + std::to_string(drawn) + "\n";

        auto without = draw(false, 3.3);
        if (!without) return without.error();
        int changed = 0;
        // Steps 4 bytes per pixel and compares only red and green. A pixel counts when the summed
        // difference exceeds 24, so (100, 100) against (90, 80) gives 30 and counts.
        for (std::size_t i = 0; i < with->size(); i += 4)
            changed += std::abs(int((*with)[i]) - int((*without)[i])) +
                           std::abs(int((*with)[i + 1]) - int((*without)[i + 1])) >
                       24;
        // 4000 pixels is about 0.8% of the 518400 in the picture.
        if (changed < 4000) failures += "the actors cover too little: " + std::to_string(changed) + " pixels\n";
        // The preview shows the player over its dark clear colour.
        int figure = 0;
        // A preview pixel counts as figure when its red byte is above 40.
        for (std::size_t i = 0; i < preview->size(); i += 4) figure += (*preview)[i] > 40;
        if (figure < 2000) failures += "the preview shows no figure: " + std::to_string(figure) + "\n";
        return failures + device_errors(*gpu);
    });
    // result.report carries the text the body returned.
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov::frame
