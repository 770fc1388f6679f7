// The sky through the frame's stages on a real device (offscreen): the environment stage updates
// it and takes its horizon colour as the fog, its pass is recorded first, and the world pass paints
// its image where nothing else is drawn; under the reference override none of it happens.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "dds_files.hpp"
#include "frame/environment_stage.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "support/build_dir.hpp"
#include "support/gltf_builder.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::frame {
namespace {

// Kept small so each frame reads back quickly; the middle pixel checked below is column 16 of row
// 12.
constexpr std::uint32_t kSkyW = 32, kSkyH = 24;

// A sky of one amber colour all day for "zone1" (stars hidden, the horizon band opaque).
void write_sky(const std::filesystem::path& dir) {
    // 32×32 RGBA is 1024 pixels, all amber 200,120,40. Only the last 64 (i ≥ 960, the bottom two
    // rows) are opaque, which gives the opaque horizon band; every other pixel has alpha 0.
    std::vector<std::uint8_t> px(32 * 32 * 4);
    for (std::size_t i = 0; i < 1024; ++i) {
        px[i * 4] = 200;
        px[i * 4 + 1] = 120;
        px[i * 4 + 2] = 40;
        px[i * 4 + 3] = i >= 960 ? 255 : 0;
    }
    // The same amber map is written under both day names, and the stars image is all white bytes.
    const std::string map = demo::dds_rgba(32, 32, px);
    test::write_bytes(dir / "ColorMap-Day.dds", map);
    test::write_bytes(dir / "ColorMap-DefaultDay.dds", map);
    test::write_bytes(dir / "stars.dds", demo::dds_rgba(128, 128, std::vector<std::uint8_t>(128 * 128 * 4, 255)));
    // The chain runs zone1 → weather pattern w → colour set s → colour map d with file Day. With a
    // single entry at time 0 and no transition times, the one amber map applies at every hour.
    const nlohmann::json manifest = {
        {"dependencies", {{{"name", "ColorMap-Day.dds"}}}},
        {"zones",
         {{"zone1",
           {{"fields",
             {{"defaultweather", "w"},
              {"minangle", "0"},
              {"maxangle", "0"},
              {"minwidth", "0.1"},
              {"maxwidth", "0.1"},
              {"mincameraz", "0"},
              {"maxcameraz", "100"}}}}}}},
        {"sections",
         {{"weatherpattern-w", {{"colorset", "s"}, {"stormweather", ""}, {"transitiontime", "0"}}},
          {"colorset-s", {{"colormap0", "d"}, {"time0", "0"}, {"transition0", "0"}}},
          {"colormap-d", {{"file", "Day"}}}}}};
    test::write_bytes(dir / "manifest.json", manifest.dump());
}

// One recorded frame: its pass labels in order, the middle pixel's RGB bytes and the fog colour
// the environment stage left in the frame.
struct Frame {
    std::vector<std::string> passes;
    std::array<int, 3> middle{};
    Rgb fog{};
};

// The stages are called in the frame's order. Environment lives across calls, so set_sky_zone and
// the reference override set between calls change what the next frame records.
Result<Frame> record_sky(const gpu::Context& gpu, Renderers& r, Environment& env) {
    FrameContext f = begin_frame({0.016f, 0.016f}, 1.0, kSkyW, kSkyH, true);
    // Identity view-projection: the sky and the clear are drawn straight onto the picture.
    f.view_projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EnvironmentInputs in;
    in.zone = "zone1";
    in.sky_type = 1;
    // Only fog entry 2 is set. Its blue 255 is what the test later reads back as Rgb{0,0,1}
    // whenever the zone fog, not the sky's horizon, becomes the fog.
    in.zone_fog[2] = {{0, 0, 255}, 10.0f, 100.0f};
    in.queue = gpu.queue();
    // The environment stage runs before the renderer state and the passes, and writes f.fog.color,
    // which is copied out at the end.
    prepare_environment(f, env, in);
    update_renderer_state(f, {}, &r, gpu.queue());
    gpu::Texture2D picture = gpu::create_texture_2d(
        gpu.device(),
        {"picture", kSkyW, kSkyH, gpu.format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
    f.encoder = encoder.get();
    f.target = picture.view.get();
    // When the environment does not show the sky, sky_pass and world_pass get nullptr. The first
    // label is then "world pass", as the test checks.
    sky::Sky* sky = env.sky_shown(f.in_world) ? env.sky.get() : nullptr;
    sky_pass(f, sky, gpu.device());
    shadow_pass(f, r, false);
    world_pass(f, r, sky);
    // Postfx and bloom off leave only the composite after the world pass, so the middle pixel
    // keeps the sky's bytes nearly unchanged.
    post_processing(f, r, gpu.queue(), {false, false, 55.0f, 100.0f});
    gpu::submit(gpu.queue(), encoder);
    Frame out;
    for (std::string_view l : f.passes.labels()) out.passes.emplace_back(l);
    auto px = test::read_rgba8(gpu, picture.texture.get(), kSkyW, kSkyH);
    if (!px) return fail(px.error());
    // Byte offset of pixel (16, 12): (12 × 32 + 16) × 4 = 1600.
    const std::size_t mid = (static_cast<std::size_t>(kSkyH / 2) * kSkyW + kSkyW / 2) * 4;
    for (int i = 0; i < 3; ++i) out.middle[i] = (*px)[mid + i];
    out.fog = f.fog.color;
    return out;
}

TEST(SkyStage, TheSkyPassComesFirstAndItsImageIsTheBackground) {
    test::TempDir dir;
    write_sky(dir.path());
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
        if (!gpu) return gpu.error();
        auto r = Renderers::create(*gpu, kSkyW, kSkyH, 1.0f, glm::mat4(1.0f));
        if (!r) return r.error();
        EnvironmentOptions options;
        options.sky_dir = dir.path();
        options.assets = dir.path();
        Environment env = Environment::load(options, &*gpu, 0.0);
        if (!env.sky) return "no sky";
        std::string failures;

        // Before the zone environment enables it, the zone's fog shows.
        auto before = record_sky(*gpu, *r, env);
        if (!before) return before.error();
        // Loading the sky alone does not show it; set_sky_zone below does.
        if (before->passes.front() != "world pass") failures += "a sky pass without a sky\n";
        if (before->fog != Rgb{0, 0, 1}) failures += "zone fog expected\n";

        env.set_sky_zone("zone1", true);
        auto shown = record_sky(*gpu, *r, env);
        if (!shown) return shown.error();
        const std::vector<std::string> want{"original sky layers", "world pass", "postfx composite"};
        if (shown->passes != want) failures += "passes\n";
        // Within two steps per channel of the amber written to the colour map.
        for (int i = 0; i < 3; ++i)
            if (std::abs(shown->middle[i] - std::array{200, 120, 40}[i]) > 2)
                failures += "pixel " + std::to_string(shown->middle[i]) + "\n";
        // The horizon's red byte, 200, divided by 255 becomes the fog's red channel.
        if (std::abs(shown->fog[0] - 200.0f / 255.0f) > 1e-6f) failures += "the horizon colour is the fog\n";

        // The reference override: no sky update, no sky pass, the zone fog again.
        env.reference = lighting::ReferenceEnvironment{{0.2f, 0.2f, 0.2f}, {1, 1, 1}, {0, 1, 0}};
        auto reference = record_sky(*gpu, *r, env);
        if (!reference) return reference.error();
        if (reference->passes.front() != "world pass" || reference->fog != Rgb{0, 0, 1}) failures += "reference\n";
        if (gpu->events().uncaptured_errors) failures += "device errors: " + gpu->events().last_error + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// The demo zone under the demo sky in the afternoon, through the frame's stages and the default
// grading, kept as artefacts/sky_world.png.
TEST(SkyStage, DemoZoneUnderTheDemoSky) {
    namespace fs = std::filesystem;
    // The demo content tool must already be built; it writes its assets into a fresh temporary
    // folder, and its output is discarded.
    const auto tool = test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    test::TempDir assets;
    ASSERT_EQ(std::system((tool.string() + " " + assets.path().string() + " > /dev/null").c_str()), 0);
    const fs::path artefact = test::build_dir() / "artefacts" / "sky_world.png";
    const auto result = test::run_isolated([&]() -> std::string {
        constexpr std::uint32_t w = 640, h = 360;
        const fs::path zone_dir = assets / "zones" / "dunmere2";
        auto mesh = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), gltf::AssetFolders{assets.path()});
        if (!mesh) return mesh.error();
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
        if (!gpu) return gpu.error();
        auto r = Renderers::create(*gpu, w, h, 1.0f, glm::mat4(1.0f));
        if (!r) return r.error();
        if (auto loaded = r->load_zone(*gpu, *mesh, zone_dir, glm::mat4(1.0f)); !loaded) return loaded.error();
        EnvironmentOptions options;
        options.assets = assets.path();
        options.sky_dir = assets / "sky";
        Environment env = Environment::load(options, &*gpu, 0.0);
        if (!env.sky) return "no sky";
        env.set_sky_zone("dunmere2", true);

        FrameContext f = begin_frame({0.016f, 0.016f}, 1.0, w, h, true);
        const glm::vec3 eye(-75, 30, -125), target(0, 10, -5);
        // The x flip, a right-handed projection with depth mapped to 0..1, and near and far planes
        // of 1 and 2000. The far plane matches f.far_plane set below.
        const glm::mat4 vp = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
                             glm::perspectiveRH_ZO(glm::radians(60.0f), float(w) / h, 1.0f, 2000.0f) *
                             glm::lookAtRH(eye, target, glm::vec3(0, 1, 0));
        std::copy_n(glm::value_ptr(vp), 16, f.view_projection.begin());
        f.eye = {eye.x, eye.y, eye.z};
        f.far_plane = 2000.0f;
        EnvironmentInputs in;
        in.zone = "dunmere2";
        in.sky_type = 1;
        // 15.5 × 60 = 930 minutes into the game day.
        in.world_clock = 15.5f * 60.0f;  // mid-afternoon: the sun low in the south-west of the dome
        // Every fog entry is filled with the same sky blue, so whichever entry the stage picks
        // gives the same fog.
        in.zone_fog.fill({{92, 143, 214}, 400.0f, 1600.0f});
        in.queue = gpu->queue();
        prepare_environment(f, env, in);
        SceneInputs scene;
        scene.world_clock = in.world_clock;
        scene.subject_feet = {0, 0, -5};
        // The world clock and the subject's feet go to the renderer state along with the frame,
        // before any pass is recorded.
        update_renderer_state(f, scene, &*r, gpu->queue());

        gpu::Texture2D picture = gpu::create_texture_2d(
            gpu->device(),
            {"picture", w, h, gpu->format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
        gpu::CommandEncoder encoder = gpu::create_encoder(gpu->device(), "frame");
        f.encoder = encoder.get();
        f.target = picture.view.get();
        sky::Sky* sky = env.sky_shown(f.in_world) ? env.sky.get() : nullptr;
        sky_pass(f, sky, gpu->device());
        // Shadows on and default post settings, unlike the first test: the full in-world path with
        // grading.
        shadow_pass(f, *r, true);
        world_pass(f, *r, sky);
        post_processing(f, *r, gpu->queue(), PostSettings{});
        gpu::submit(gpu->queue(), encoder);
        auto px = test::read_rgba8(*gpu, picture.texture.get(), w, h);
        if (!px) return px.error();
        std::error_code ec;
        // A failure to create the folder is ignored here; it shows up as the PNG write failing
        // just below.
        fs::create_directories(artefact.parent_path(), ec);
        if (!stbi_write_png(artefact.c_str(), w, h, 4, px->data(), w * 4)) return "png not written";
        // The top of the picture is sky: bluer than it is red.
        const std::uint8_t* top = &(*px)[(5 * w + w / 2) * 4];
        if (!(top[2] > top[0])) return "the top row is not sky-coloured";
        if (gpu->events().uncaptured_errors) return "device errors: " + gpu->events().last_error;
        // An empty string means no failure.
        return {};
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov::frame
