// The sky on the software GPU driver: its own pass into the off-screen sky image at two times of
// day, the composite that decodes it into the scene, the target's size rules, and the demo sky
// kept as a build artefact (artefacts/sky_demo.png: dawn, noon, dusk and night side by side).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "dds_files.hpp"
#include "render/sky_renderer.hpp"
#include "support/build_dir.hpp"
#include "support/gltf_builder.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"
#include "support/temp_dir.hpp"
#include "world_fixture.hpp"

namespace ov::sky {
namespace {

namespace fs = std::filesystem;

// A colour map of one colour; rows 0..29 transparent (no stars), row 30 and below opaque.
std::string uniform_map(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(32 * 32 * 4);
    for (std::size_t i = 0; i < 1024; ++i) {
        px[i * 4] = r;
        px[i * 4 + 1] = g;
        px[i * 4 + 2] = b;
        // Index i is texel i in row-major order, so i >= 960 is row 30 onward (30 x 32 = 960).
        px[i * 4 + 3] = i >= 960 ? 255 : 0;
    }
    return demo::dds_rgba(32, 32, px);
}

// A zone whose day (from 0.25) is amber and whose night (from 0.75) is navy, without fades.
void write_sky(const fs::path& dir) {
    // The default day map and the all-white star atlas are written at the sizes Sky::load insists
    // on, 32x32 and 128x128, as the refusal test below shows.
    test::write_bytes(dir / "ColorMap-Day.dds", uniform_map(200, 120, 40));
    test::write_bytes(dir / "ColorMap-Night.dds", uniform_map(10, 20, 60));
    test::write_bytes(dir / "ColorMap-DefaultDay.dds", uniform_map(1, 2, 3));
    test::write_bytes(dir / "stars.dds", demo::dds_rgba(128, 128, std::vector<std::uint8_t>(128 * 128 * 4, 255)));
    // The zone's default weather "w" names weatherpattern-w, whose colorset "s" names colorset-s,
    // whose colormap0 "d" and colormap1 "n" name the colormap-d and colormap-n sections.
    const nlohmann::json manifest = {
        {"dependencies", {{{"name", "ColorMap-Day.dds"}}, {{"name", "ColorMap-Night.dds"}}}},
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
          {"colorset-s",
           {{"colormap0", "d"},
            {"time0", "0.25"},
            {"transition0", "0"},
            {"colormap1", "n"},
            {"time1", "0.75"},
            {"transition1", "0"}}},
          {"colormap-d", {{"file", "Day"}}},
          {"colormap-n", {{"file", "Night"}}}}}};
    test::write_bytes(dir / "manifest.json", manifest.dump());
}

// Right-handed perspective with depth mapped to 0..1, a 70 degree vertical field of view, near
// plane 1 and far plane 2000, looking from eye toward target with +y up.
glm::mat4 camera(float aspect, const glm::vec3& eye, const glm::vec3& target) {
    return glm::perspectiveRH_ZO(glm::radians(70.0f), aspect, 1.0f, 2000.0f) *
           glm::lookAtRH(eye, target, glm::vec3(0, 1, 0));
}

// Runs body through test::run_isolated on an off-screen GPU context; the body returns its failure
// text, test::device_errors appends whatever the device reported, and the isolated run's report is
// printed when it did not pass.
template <class Body>
void with_gpu(Body body) {
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen();
        // Without a context, its error becomes the failure text.
        if (!gpu) return gpu.error();
        return body(*gpu) + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// The sky's own pass for one update, read back from the sky image.
Result<std::vector<std::uint8_t>> sky_frame(const gpu::Context& gpu, Sky& sky, float day, std::uint32_t w,
                                            std::uint32_t h, float brightness = 1.0f) {
    const glm::vec3 eye(0, 10, 0);
    // A zero height would divide by zero, so the aspect falls back to 1; the zero-size test relies
    // on this.
    const float aspect = h ? float(w) / float(h) : 1.0f;
    // The camera looks up and forward from (0,10,0) toward (0,60,100); a falsy result from update
    // means the sky produced nothing for this frame, as happens before the sky is enabled.
    const auto horizon =
        sky.update(gpu.queue(), camera(aspect, eye, {0, 60, 100}), eye, false, day, 0.016f, brightness, 1.0);
    if (!horizon) return fail("no sky drawn");
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
    // prepare records the sky pass into the encoder at the window size; it only runs once
    // submitted, so the readback has to come after submit.
    sky.prepare(gpu.device(), encoder.get(), w, h);
    gpu::submit(gpu.queue(), encoder);
    // The target is never smaller than 1x1, so the readback size is clamped the same way.
    return test::read_rgba8(gpu, sky.composite().target_texture(), std::max(w, 1u), std::max(h, 1u));
}

// Compares the first three bytes of px to r,g,b with a tolerance of one per channel; a miss
// returns one line naming what and the actual values, a match returns nothing, so results can be
// concatenated.
std::string near_rgb(const std::uint8_t* px, int r, int g, int b, const char* what) {
    if (std::abs(px[0] - r) > 1 || std::abs(px[1] - g) > 1 || std::abs(px[2] - b) > 1)
        return std::string(what) + ": " + std::to_string(px[0]) + "," + std::to_string(px[1]) + "," +
               std::to_string(px[2]) + "\n";
    return {};
}

TEST(SkyPixels, TheSkyPassShowsTheTrackOfTheTimeOfDay) {
    test::TempDir dir;
    write_sky(dir.path());
    with_gpu([&](const gpu::Context& gpu) -> std::string {
        // A 16-bit float scene format and the context's sample count.
        auto sky = Sky::load(dir.path(), gpu, WGPUTextureFormat_RGBA16Float, gpu.sample_count, 0.0);
        if (!sky) return sky.error();
        sky->set_zone("Zone1");
        std::string failures;
        const glm::vec3 eye(0, 10, 0);
        // Before state.enabled is set, update must report no sky even with a zone chosen.
        if (sky->update(gpu.queue(), camera(1, eye, {0, 60, 100}), eye, false, 0.5f, 0.016f, 1.0f, 1.0))
            failures += "a sky was drawn before the zone environment enabled it\n";
        sky->state.enabled = true;

        auto noon = sky_frame(gpu, *sky, 0.5f, 64, 48);
        if (!noon) return noon.error();
        // (24 x 64 + 32) x 4 is the byte offset of the centre pixel, row 24 column 32, of the
        // 64x48 image; row 1 column 1 checks that a corner gets the same uniform colour.
        failures += near_rgb(&(*noon)[(24 * 64 + 32) * 4], 200, 120, 40, "noon centre");
        failures += near_rgb(&(*noon)[(1 * 64 + 1) * 4], 200, 120, 40, "noon corner");
        if ((*noon)[(24 * 64 + 32) * 4 + 3] != 255) failures += "noon alpha\n";

        // 0.9 is past time1 = 0.75 with transition 0, so the night map's navy is expected.
        auto night = sky_frame(gpu, *sky, 0.9f, 64, 48);
        if (!night) return night.error();
        failures += near_rgb(&(*night)[(24 * 64 + 32) * 4], 10, 20, 60, "night centre");

        // Brightness 0.5 halves each channel: 200,120,40 becomes 100,60,20, within the one-step
        // tolerance.
        auto dim = sky_frame(gpu, *sky, 0.5f, 64, 48, 0.5f);
        if (!dim) return dim.error();
        failures += near_rgb(&(*dim)[(24 * 64 + 32) * 4], 100, 60, 20, "half brightness");
        return failures;
    });
}

TEST(SkyPixels, TheCompositeDecodesTheSkyIntoTheScene) {
    test::TempDir dir;
    write_sky(dir.path());
    with_gpu([&](const gpu::Context& gpu) -> std::string {
        auto sky = Sky::load(dir.path(), gpu, WGPUTextureFormat_RGBA16Float, gpu.sample_count, 0.0);
        if (!sky) return sky.error();
        sky->set_zone("zone1");
        sky->state.enabled = true;
        // The sky image is rendered first; draw then composites it into the scene pass.
        if (auto f = sky_frame(gpu, *sky, 0.5f, 32, 32); !f) return f.error();
        // The scene is cleared to magenta (1,0,1,1), so a green value other than 0 can only come
        // from the sky.
        auto pic = test::render_world(gpu, 32, 32, {1, 0, 1, 1}, [&](WGPURenderPassEncoder pass) { sky->draw(pass); });
        if (!pic) return pic.error();
        const auto c = pic->centre();
        std::string failures;
        // The composite decodes the sky into linear values, so the expected amber is decoded per
        // channel, e.g. decode_srgb(200 / 255), with a tolerance of 0.01.
        const float want[3] = {test::decode_srgb(200 / 255.0f), test::decode_srgb(120 / 255.0f),
                               test::decode_srgb(40 / 255.0f)};
        for (int k = 0; k < 3; ++k)
            if (std::fabs(c[k] - want[k]) > 0.01f)
                failures += "channel " + std::to_string(k) + ": " + std::to_string(c[k]) + "\n";
        if (c[3] != 1.0f) failures += "alpha\n";

        // A zone change: nothing is drawn until the next update.
        sky->set_zone("zone1");
        auto cleared = test::render_world(gpu, 32, 32, {1, 0, 1, 1}, [&](WGPURenderPassEncoder p) { sky->draw(p); });
        if (!cleared) return cleared.error();
        // Green stays 0 only if the magenta clear survived, that is, the sky skipped drawing.
        if (cleared->centre()[1] != 0.0f) failures += "an inactive sky drew\n";
        return failures;
    });
}

TEST(SkyPixels, AZeroSizedWindowGetsAOneByOneTarget) {
    test::TempDir dir;
    write_sky(dir.path());
    with_gpu([&](const gpu::Context& gpu) -> std::string {
        // Sample count 1 here, unlike the first two tests, which use the context's.
        auto sky = Sky::load(dir.path(), gpu, WGPUTextureFormat_RGBA16Float, 1, 0.0);
        if (!sky) return sky.error();
        sky->set_zone("zone1");
        sky->state.enabled = true;
        // Width and height 0: sky_frame keeps aspect 1 and reads back a single pixel.
        auto px = sky_frame(gpu, *sky, 0.5f, 0, 0);
        if (!px) return px.error();
        const auto size = sky->composite().target_size();
        // target_size is optional; a missing size or anything but 1x1 fails.
        if (!size || (*size)[0] != 1 || (*size)[1] != 1) return "target size";
        return near_rgb(px->data(), 200, 120, 40, "1x1");
    });
}

TEST(SkyPixels, LoadRefusesMissingOrMisSizedImages) {
    test::TempDir dir;
    write_sky(dir.path());
    // The first directory's atlas becomes 64x64; the second directory gets a 16x16 default day map
    // (16 x 16 x 4 = 1024 bytes).
    test::write_bytes(dir / "stars.dds", demo::dds_rgba(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)));
    test::TempDir dir2;
    write_sky(dir2.path());
    test::write_bytes(dir2 / "ColorMap-DefaultDay.dds", demo::dds_rgba(16, 16, std::vector<std::uint8_t>(1024, 9)));
    with_gpu([&](const gpu::Context& gpu) -> std::string {
        std::string failures;
        auto a = Sky::load(dir.path(), gpu, WGPUTextureFormat_RGBA16Float, 1, 0.0);
        // Each load must fail with exactly this message; a success or any other message counts as
        // a failure.
        if (a || a.error() != "original star atlas must be 128x128") failures += "atlas size\n";
        auto b = Sky::load(dir2.path(), gpu, WGPUTextureFormat_RGBA16Float, 1, 0.0);
        if (b || b.error() != "original default day map must be 32x32") failures += "day map size\n";
        return failures;
    });
}

TEST(SkyPixels, DemoSkyArtefact) {
    // The demo content tool must already be built; it writes its assets into the temporary
    // directory, whose sky subdirectory is loaded below.
    const auto tool = test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    test::TempDir assets;
    ASSERT_EQ(std::system((tool.string() + " " + assets.path().string() + " > /dev/null").c_str()), 0);
    const fs::path artefact = test::build_dir() / "artefacts" / "sky_demo.png";
    with_gpu([&](const gpu::Context& gpu) -> std::string {
        auto sky = Sky::load(assets / "sky", gpu, WGPUTextureFormat_RGBA16Float, 1, 0.0);
        if (!sky) return sky.error();
        sky->set_zone("dunmere2");
        sky->state.enabled = true;
        // The sheet holds four kW x kH panels side by side at four bytes per pixel.
        constexpr std::uint32_t kW = 320, kH = 200;
        const float times[] = {0.235f, 0.5f, 0.745f, 0.95f};  // dawn, noon, dusk, night
        // Toward the rising sun (-z), across the noon sky, toward the setting sun (+z), up at night.
        const glm::vec3 targets[] = {{30, 25, -100}, {100, 45, 0}, {30, 25, 100}, {100, 60, 0}};
        std::vector<std::uint8_t> sheet(std::size_t(kW) * 4 * kH * 4);
        std::string failures;
        for (std::size_t i = 0; i < 4; ++i) {
            // Looking along the horizon and a little up, from just above the ground.
            const glm::vec3 eye(0, 5, 0);
            // Each panel gets its own time of day and view direction from the arrays above.
            sky->update(gpu.queue(), camera(float(kW) / kH, eye, targets[i]), eye, false, times[i], 0.016f, 1.0f,
                        2.0 + i);
            gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
            sky->prepare(gpu.device(), encoder.get(), kW, kH);
            gpu::submit(gpu.queue(), encoder);
            auto px = test::read_rgba8(gpu, sky->composite().target_texture(), kW, kH);
            if (!px) return px.error();
            // A sheet row is four panels wide, so row y of panel i starts at pixel y x 4kW + i x
            // kW, scaled by 4 bytes; for panel 1, row 0 starts at byte 1280.
            for (std::uint32_t y = 0; y < kH; ++y)
                std::copy_n(px->data() + std::size_t(y) * kW * 4, kW * 4,
                            sheet.data() + (std::size_t(y) * kW * 4 + i * kW) * 4);
            // Row 10, centre column, near the top of each panel must be fully opaque.
            if ((*px)[(10 * kW + kW / 2) * 4 + 3] != 255) failures += "panel " + std::to_string(i) + " not opaque\n";
        }
        // The zenith side at noon is bluer than at night, and brighter.
        const std::uint8_t* noon = &sheet[(10 * kW * 4 + kW + kW / 2) * 4];
        const std::uint8_t* night = &sheet[(10 * kW * 4 + 3 * kW + kW / 2) * 4];
        if (!(noon[2] > night[2] + 60)) failures += "noon is not brighter than night\n";
        std::error_code ec;
        // The error code is ignored; if the directory is still missing, the PNG write fails and is
        // reported.
        fs::create_directories(artefact.parent_path(), ec);
        // The stride is kW x 4 pixels x 4 bytes = 5120 bytes per row.
        if (!stbi_write_png(artefact.c_str(), kW * 4, kH, 4, sheet.data(), kW * 4 * 4)) failures += "png not written\n";
        return failures;
    });
    // Checked after the isolated run, in the build directory.
    EXPECT_TRUE(fs::exists(artefact));
}

}  // namespace
}  // namespace ov::sky
