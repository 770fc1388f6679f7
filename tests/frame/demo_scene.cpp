/*
 * Builds one fixed scene for drawing tests and benchmarks: a zone mesh loaded from the demo
 * assets, an offscreen GPU context, the frame renderers, the sky environment, the interface
 * renderer and a crowd of 99 actors around a fixed look point. `make` fills `Parts` in order:
 * `build` loads everything, then `crowd` places the actors. `record` then runs the frame's stages
 * in a fixed order (environment, renderer state, actor posing, texture clock, passes, interface)
 * into a caller's encoder. `picture` and `submit_and_wait` wrap recording, submitting and waiting.
 * The time step, clock and camera are constants, so repeated shots draw the same frame.
 */
#include "demo_scene.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frame/actors.hpp"
#include "frame/environment_stage.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "platform/gpu_context.hpp"
#include "render/sky_renderer.hpp"
#include "support/gpu_readback.hpp"
#include "ui/screens_front.hpp"
#include "ui/ui.hpp"
#include "world/actor_motion.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::test {

namespace fs = std::filesystem;

namespace {

// The count includes the player, so `crowd` loops over i = 1..99. It gives spawn ids 2..100, which
// leaves `kOwn` = 1 for the player.
constexpr int kActors = 100;  // the player and 99 others
constexpr std::uint16_t kOwn = 1;
// Minutes of the day: 10.5 * 60 = 630 (10:30) and 23.5 * 60 = 1410 (23:30). `record` gives the
// chosen one to the environment and to the scene as the world clock.
constexpr float kDay = 10.5f * 60.0f, kNight = 23.5f * 60.0f;
// The same instant for every shot: the same poses, twinkle and texture frames.
constexpr double kSeconds = 12.0;

// Does nothing on purpose: the wait happens in `gpu::wait` on the future that
// `wgpuQueueOnSubmittedWorkDone` returns. With `WaitAnyOnly` mode the callback only runs from
// inside such a wait.
void on_done(WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {}

}  // namespace

// Everything the scene owns, kept behind the `p_` pointer. `make` sets assets, width and height
// before `build` runs. `world` holds the crowd. `none` stays an empty World and is passed when
// actors are off, so posing finds no one.
struct DemoScene::Parts {
    fs::path assets;
    gltf::AssetFolders folders;
    std::uint32_t width = 0, height = 0;
    std::unique_ptr<gpu::Context> gpu;
    std::unique_ptr<zone::ZoneMesh> mesh;
    std::unique_ptr<frame::Renderers> r;
    frame::Environment env;
    std::unique_ptr<ui::UiRenderer> ui;
    glm::mat4 camera{1.0f};
    glm::vec3 eye{0.0f}, target{0.0f};
    // Floor height under the look point, or 0 when `floor_at` finds no floor. The eye, the point
    // the camera looks at, the subject's feet and the player's position are all placed from it.
    float ground = 0.0f;
    entity::World world, none;
    entity::AnimationRecords actions;
    actor_motion::State motion;
    actor_stage::ActorColorMap colors;
    std::vector<frame::ActorView> views;

    Result<void> build();
    void crowd();
};

// The order of steps matters. The mesh is loaded first because `floor_at` places the camera. The
// camera matrix must exist before `Renderers::create` and `load_zone`, which take it. The aspect
// ratio divides by `height`, so `make` must set width and height first. Any failure returns at
// once, and members already set stay in `Parts`.
Result<void> DemoScene::Parts::build() {
    const fs::path zone_dir = assets / "zones" / "dunmere2";
    folders = gltf::AssetFolders{assets};
    auto loaded = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), folders);
    if (!loaded) return fail(loaded.error());
    auto context = gpu::Context::offscreen();
    if (!context) return fail(context.error());
    mesh = std::make_unique<zone::ZoneMesh>(std::move(*loaded));
    gpu = std::make_unique<gpu::Context>(std::move(*context));

    // Over the courtyard from the south-west, the crowd below.
    target = {-20, 0, -80};
    ground = mesh->floor_at(target.x, target.z, 200.0f).value_or(0.0f);
    eye = {target.x - 30.0f, ground + 22.0f, target.z - 45.0f};
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The x axis is mirrored in clip space. The projection uses a 60° vertical field of view and
    // maps depth to 0..1 (the ZO variant, the range WebGPU uses). Near is 0.5 and far is 2000, the
    // same far plane `record` sets. The eye sits 22 above the ground, offset (-30, -45) from the
    // target, and looks at a point 3 above the ground there.
    camera = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
             glm::perspectiveRH_ZO(glm::radians(60.0f), aspect, 0.5f, 2000.0f) *
             glm::lookAtRH(eye, glm::vec3(target.x, ground + 3.0f, target.z), glm::vec3(0, 1, 0));
    auto built = frame::Renderers::create(*gpu, width, height, 1.0f, camera);
    if (!built) return fail(built.error());
    r = std::make_unique<frame::Renderers>(std::move(*built));
    if (auto z = r->load_zone(*gpu, *mesh, zone_dir, camera); !z) return z;
    r->load_actors(*gpu, (assets / "chars" / "hum.gltf").string(), assets / "chars", folders, camera, false);
    const player_avatar::Build b{
        *gpu, r->sun, r->preview_sun, false, assets / "chars", std::nullopt, assets / "weapons", folders};
    r->avatar.set_weapon(b, 0, 1);
    r->avatar.set_weapon(b, 1, 2);

    frame::EnvironmentOptions options;
    options.assets = assets;
    options.sky_dir = assets / "sky";
    // Day and night shots draw the sky, so a load without a sky fails the whole build.
    env = frame::Environment::load(options, gpu.get(), 0.0);
    if (!env.sky) return fail("no demo sky");
    env.set_sky_zone("dunmere2", true);

    auto interface = ui::UiRenderer::create(*gpu, assets.string());
    if (!interface) return fail(interface.error());
    ui = std::move(*interface);
    // Runs last because it needs `mesh` for floor heights and `target` as the spiral's centre.
    crowd();
    return {};
}

// 99 others on a spiral around the player: humans, elves and orcs, a third walking, some armed,
// some dead, some in a chest piece.
void DemoScene::Parts::crowd() {
    // Example, i = 88: 88 % 3 == 1 gives race 4 and gender 1, and the actor walks. 88 % 4 and 88 %
    // 8 are 0, so slots 7 and 8 are filled. 88 % 11 == 0, so it is dead. Its heading is 88 * 41 %
    // 512 = 24. Angle 61.6 rad and distance 6 + 39.6 = 45.6 place it. In all, i % 3 == 1 makes 33
    // walkers and i % 11 == 0 makes 9 dead.
    for (int i = 1; i < kActors; ++i) {
        entity::Entity e;
        e.spawn_id = static_cast<std::uint16_t>(i + 1);
        e.name = "a_walker" + std::to_string(i);
        e.npc = true;
        e.race = i % 3 == 0 ? 1 : i % 3 == 1 ? 4 : 54;
        e.gender = e.race == 4 ? 1 : 0;
        e.size = 6.0f;
        const float angle = static_cast<float>(i) * 0.7f, dist = 6.0f + static_cast<float>(i) * 0.45f;
        const float x = target.x + std::cos(angle) * dist, z = target.z + std::sin(angle) * dist;
        // Entity coordinates are stored swapped: `x` holds the world z, `y` the world x, and `z`
        // the height. The height is the floor plus the race's origin offset for size 6. The view
        // below maps them back as {y, z, x} = {x, height, z}.
        e.x = z;
        e.y = x;
        e.z = mesh->floor_at(x, z, 200.0f).value_or(0.0f) + appearance::server_origin_offset(e.race, 6.0f).offset;
        e.heading = static_cast<float>(i * 41 % 512);
        if (i % 3 == 1) motion.moving_actors.insert(e.spawn_id);
        if (i % 11 == 0) e.dead = true;
        if (i % 4 == 0) e.equipment[7] = 1;
        if (i % 8 == 0) e.equipment[8] = 2;
        if (i % 10 == 0) e.equipment[1] = 2;
        world.actors[e.spawn_id] = e;
        frame::ActorView v;
        v.spawn_id = e.spawn_id;
        v.position = {e.y, e.z, e.x};
        v.heading = e.heading;
        v.height = 6.0f;
        v.race = e.race;
        views.push_back(v);
    }
}

Result<std::unique_ptr<DemoScene>> DemoScene::make(const fs::path& assets, std::uint32_t width, std::uint32_t height) {
    // Built with `new` because the constructor is private and `std::make_unique` could not reach
    // it.
    std::unique_ptr<DemoScene> scene(new DemoScene);
    scene->p_ = std::make_unique<Parts>();
    scene->p_->assets = assets;
    scene->p_->width = width;
    scene->p_->height = height;
    if (auto built = scene->p_->build(); !built) return fail(built.error());
    // Every look, renderer and pipeline used once before anything is measured or compared.
    for (const Shot s : {Shot::Login, Shot::Day, Shot::Night}) {
        auto first = scene->picture(s, true);
        if (!first) return fail(first.error());
    }
    return scene;
}

DemoScene::~DemoScene() = default;

// Login skips the environment, player, crowd and sky, and draws the interface on top. Day and
// Night differ only in the clock minute. Posing runs before the passes that draw the poses, and
// the sky pass runs first.
void DemoScene::record(Shot shot, bool actors, WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target) {
    Parts& p = *p_;
    const bool in_world = shot != Shot::Login;
    // A fixed 0.016 s step and the fixed `kSeconds` keep every call's animation state identical.
    frame::FrameContext f = frame::begin_frame({0.016f, 0.016f}, kSeconds, p.width, p.height, in_world);
    f.encoder = encoder;
    f.target = target;
    std::copy_n(glm::value_ptr(p.camera), 16, f.view_projection.begin());
    f.eye = {p.eye.x, p.eye.y, p.eye.z};
    f.far_plane = 2000.0f;
    // The player's body and the crowd appear together, and only in the world with `actors` set.
    const bool crowd = in_world && actors;
    f.player_body_shown = crowd;
    const float minute = shot == Shot::Night ? kNight : kDay;

    // 3. The environment: the sky at the time of day, the fog from it.
    frame::EnvironmentInputs env_in;
    env_in.zone = "dunmere2";
    env_in.sky_type = 2;
    // Every quarter's entry gets the same fog (20 to 900), so the clock's quarter does not change
    // it.
    env_in.zone_fog.fill({{190, 205, 225}, 20.0f, 900.0f});
    env_in.world_clock = minute;
    env_in.queue = p.gpu->queue();
    if (in_world) frame::prepare_environment(f, p.env, env_in);

    // 4 to 6. Renderer state, actors and the texture clock.
    frame::SceneInputs in;
    in.world_clock = minute;
    in.subject_feet = {p.target.x, p.ground, p.target.z};
    if (in_world) {
        frame::PlayerView player;
        player.position = {p.target.x, p.ground, p.target.z};
        player.origin_offset = 3.75f;
        in.player = player;
    }
    if (crowd) in.actors = p.views;
    frame::update_renderer_state(f, in, p.r.get(), p.gpu->queue());
    const actor_looks::ModelDirs dirs{p.assets / "chars", std::nullopt, p.folders};
    // `pose_actors` runs even without a crowd. It gets the empty `none` World and poses no one.
    // `kOwn` marks which spawn id is the player.
    frame::ActorInputs actor_in{crowd ? p.world : p.none,
                                kOwn,
                                p.actions,
                                p.motion,
                                p.mesh.get(),
                                p.colors,
                                std::nullopt,
                                dirs,
                                p.assets / "weapons",
                                false,
                                "l01",
                                static_cast<float>(kSeconds),
                                false};
    frame::pose_actors(f, p.r.get(), p.gpu.get(), actor_in);
    frame::set_texture_time(f, p.r.get());

    // 7. The passes, then the interface: the login screen at the front door.
    sky::Sky* sky = in_world && p.env.sky_shown(true) ? p.env.sky.get() : nullptr;
    frame::sky_pass(f, sky, p.gpu->device());
    frame::shadow_pass(f, *p.r, true);
    frame::world_pass(f, *p.r, sky);
    frame::post_processing(f, *p.r, p.gpu->queue(), {});
    // The interface is recorded after post-processing into the same target, so it overlays the
    // finished picture. The value `login_live` returns is not used.
    if (!in_world) {
        ui::UiRenderer& ui = *p.ui;
        ui.begin(p.width, p.height);
        (void)screens::login_live(ui, "bob", "secret", 1, static_cast<float>(p.width), static_cast<float>(p.height),
                                  "");
        ui.flush(p.gpu->device(), encoder, target);
    }
}

// The texture needs `CopySrc` so `read_rgba8` can copy it out. Device errors arrive through the
// context's events rather than return values, so they are checked after readback and turn a bad
// frame into a failure.
Result<std::vector<std::uint8_t>> DemoScene::picture(Shot shot, bool actors) {
    Parts& p = *p_;
    gpu::Texture2D picture = gpu::create_texture_2d(
        p.gpu->device(),
        {"picture", p.width, p.height, p.gpu->format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
    if (!picture) return fail("picture texture not created");
    gpu::CommandEncoder encoder = gpu::create_encoder(p.gpu->device(), "frame");
    record(shot, actors, encoder.get(), picture.view.get());
    gpu::submit(p.gpu->queue(), encoder);
    auto px = read_rgba8(*p.gpu, picture.texture.get(), p.width, p.height);
    if (!px) return fail(px.error());
    if (p.gpu->events().uncaptured_errors) return fail("device errors: " + p.gpu->events().last_error);
    return std::move(*px);
}

// Finishes the caller's encoder into one command buffer, submits it, and blocks until the queue
// reports the submitted work done.
void DemoScene::submit_and_wait(WGPUCommandEncoderImpl* encoder) {
    gpu::CommandBuffer commands(wgpuCommandEncoderFinish(encoder, nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(p_->gpu->queue(), 1, &raw);
    WGPUQueueWorkDoneCallbackInfo wd{};
    wd.mode = WGPUCallbackMode_WaitAnyOnly;
    wd.callback = on_done;
    gpu::wait(p_->gpu->instance.get(), wgpuQueueOnSubmittedWorkDone(p_->gpu->queue(), wd));
}

const gpu::Context& DemoScene::gpu() const { return *p_->gpu; }
const zone::ZoneMesh& DemoScene::zone() const { return *p_->mesh; }
// Points into `Parts`, so it stays valid only as long as the scene. glm stores the 16 floats
// column by column.
const float* DemoScene::view_projection() const { return glm::value_ptr(p_->camera); }
std::uint32_t DemoScene::width() const { return p_->width; }
std::uint32_t DemoScene::height() const { return p_->height; }

}  // namespace ov::test
