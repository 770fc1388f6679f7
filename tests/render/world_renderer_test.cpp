// The world renderer on the software driver, drawing into the scene formats (RGBA16Float colour,
// Depth32Float depth): lighting values read back as linear floats, masking, water faces, sun
// shadows, and the per-frame state that decides what is drawn.
#include "render/world_renderer.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/shadow.hpp"
#include "support/gltf_builder.hpp"
#include "support/isolated.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world_fixture.hpp"

namespace ov::render {
namespace {

using test::decode_srgb;
using test::kClear;

// This is ≈ 0.894, the sun cosine of an up-facing quad, used in every lit expectation below.
const float kSunUp = 1.0f / std::sqrt(1.25f);  // (0, 1, 0) . normalize(0.4, 1, 0.3)

// An alpha_cutoff of 0 gives params[2] = 0, the opaque row of the material table, so no alpha test
// applies.
zone::MaterialDef white() {
    zone::MaterialDef m;
    m.base_color = {1, 1, 1, 1};
    m.alpha_cutoff = 0.0f;
    return m;
}

// Returns an empty string on a match and one failure line otherwise. Tests concatenate these
// results, so every mismatch is reported instead of only the first.
std::string near(const char* what, float got, float want, float tolerance = 0.002f) {
    if (std::fabs(got - want) <= tolerance) return {};
    return std::string(what) + ": got " + std::to_string(got) + ", want " + std::to_string(want) + "\n";
}

/// Runs `body` in a forked child with an offscreen context and a sun.
template <class Body>
void with_gpu(Body body, std::uint32_t samples = 1) {
    // The body's failure text and the device's error line are joined into one string, and the
    // child's report is printed when the test does not pass.
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, samples);
        if (!gpu) return gpu.error();
        auto sun = shadow::Sun::create(*gpu, 256);
        if (!sun) return sun.error();
        std::string failures = body(*gpu, *sun);
        return failures + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// The frame is 16 × 16 by default, cleared to kClear, with no shadow pass.
Result<test::FloatPicture> draw_opaque(const gpu::Context& gpu, const WorldRenderer& r, std::uint32_t side = 16) {
    return test::render_world(gpu, side, side, kClear, [&](WGPURenderPassEncoder pass) { r.draw_opaque(pass); });
}

TEST(WorldRendererPixels, LitQuadInSunAndInFullShadow) {
    with_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        // The camera's half-size is 4 and the quad's is 8, so the ground fills the view.
        const glm::mat4 camera = test::mirrored(test::top_down(20, 4));
        auto ground = WorldRenderer::create(gpu, test::flat_quad(0, 8, white()), {}, camera, sun);
        // A roof high above, drawn only into the shadow map.
        auto roof = WorldRenderer::create(gpu, test::flat_quad(6, 30, white()), {}, camera, sun);
        if (!ground || !roof) return "renderer not built";
        // Only ground gets camera and lighting updates, because roof is used only through
        // draw_shadow.
        ground->set_world_camera(gpu.queue(), camera);
        ground->set_lighting(gpu.queue());
        std::string failures;

        // Shadows off: ambient 0.45 plus the sun's 0.55 at (0.4, 1, 0.3), decoded.
        auto lit = draw_opaque(gpu, *ground);
        if (!lit) return lit.error();
        // Expected value: 0.45 + 0.55 × 0.894 ≈ 0.942, which decode_srgb turns into ≈ 0.873.
        failures += near("sunlit", lit->centre()[0], decode_srgb(0.45f + 0.55f * kSunUp));
        failures += near("opaque alpha", lit->centre()[3], 1.0f);

        // Shadows on, the ground casting onto itself only: the bias keeps it lit.
        sun.set(gpu.queue(), glm::vec3(0), glm::vec3(0.4f, 1.0f, 0.3f), true, 20.0f, 0.55f);
        // The shadow callback fills sun.shadow_map_view() in the pass encoded before the world
        // pass.
        auto self = test::render_world(
            gpu, 16, 16, kClear, [&](WGPURenderPassEncoder p) { ground->draw_opaque(p); }, sun.shadow_map_view(),
            [&](WGPURenderPassEncoder p) { ground->draw_shadow(p); });
        if (!self) return self.error();
        failures += near("self-shadowed", self->centre()[0], decode_srgb(0.45f + 0.55f * kSunUp));

        // Under the roof only the sun's direct term goes: 0.45 + 0.55 x 0.894 x (1 - 0.55).
        auto shaded = test::render_world(
            gpu, 16, 16, kClear, [&](WGPURenderPassEncoder p) { ground->draw_opaque(p); }, sun.shadow_map_view(),
            [&](WGPURenderPassEncoder p) {
                ground->draw_shadow(p);
                roof->draw_shadow(p);
            });
        if (!shaded) return shaded.error();
        // 0.4083 is decode_srgb(0.45 + 0.55 × 0.894 × 0.45), that is decode_srgb(≈ 0.671). The
        // green check below computes the same value in full.
        failures += near("in shadow", shaded->centre()[0], 0.4083f);
        failures += near("in shadow (green)", shaded->centre()[1], decode_srgb(0.45f + 0.55f * kSunUp * 0.45f));
        return failures;
    });
}

TEST(WorldRendererPixels, PointLightAttenuationAndColourSaturate) {
    with_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        // Only the point light: no ambient and no sun.
        if (auto r = sun.set_environment(gpu.queue(), glm::vec3(0), glm::vec3(0)); !r) return r.error();
        const glm::mat4 camera = test::mirrored(test::top_down(20, 0.5f));
        auto renderer = WorldRenderer::create(gpu, test::flat_quad(0, 0.2f, white()), {}, camera, sun);
        if (!renderer) return renderer.error();
        renderer->set_world_camera(gpu.queue(), camera);
        std::string failures;
        // One unit above the centre with radius 10: 0.05 x 100 / d2 is far above 2 at every
        // vertex (d2 = 1.08), so the attenuation stops at 2; the cosine is 1 / sqrt(1.08).
        const float cosine = 1.0f / std::sqrt(1.08f);
        // For colour 0.4, 0.4 × 2 × 0.962 ≈ 0.770 before decoding. For colour 1, 1 × 2 × 0.962 ≈
        // 1.92 is clamped to 1, so the attenuation cap shows only in the first case.
        for (const auto& [colour, encoded] : {std::pair{0.4f, 0.4f * 2.0f * cosine}, std::pair{1.0f, 1.0f}}) {
            const lighting::PointLight bulb{{0, 1, 0}, 10, {colour, colour, colour}, 0};
            if (auto r = sun.set_point_lights(gpu.queue(), std::span(&bulb, 1)); !r) return r.error();
            renderer->set_lighting(gpu.queue());
            // selected_lights holds one record per draw. Checking the choice first tells a
            // selection failure apart from a shading mismatch.
            if (renderer->selected_lights()[0].lights[0] != bulb) return "the bulb was not chosen";
            auto pic = draw_opaque(gpu, *renderer);
            if (!pic) return pic.error();
            failures += near(colour < 1.0f ? "attenuation capped at 2" : "colour clamped at 1", pic->centre()[0],
                             decode_srgb(encoded));
        }
        return failures;
    });
}

TEST(WorldRendererPixels, MaskedTexelsAreDiscarded) {
    test::TempDir dir;
    // Left half transparent, right half opaque red.
    std::vector<std::uint8_t> px(8 * 8 * 4);
    // Every pixel is red. Columns 0–3 get alpha 0, which falls below the 0.5 cutoff.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 8 + x) * 4)];
            p[0] = 255;
            p[3] = x < 4 ? 0 : 255;
        }
    // The row stride is 32 bytes: 8 pixels × 4 bytes.
    ASSERT_TRUE(stbi_write_png((dir / "fence.png").c_str(), 8, 8, 4, px.data(), 32));
    with_gpu([&](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        const glm::mat4 camera = test::top_down(20, 4);  // not mirrored: uv u runs left to right
        zone::MaterialDef fence = white();
        fence.texture = "fence.png";
        fence.alpha_cutoff = 0.5f;
        fence.unlit = true;
        auto renderer = WorldRenderer::create(gpu, test::flat_quad(0, 4, fence), dir.path(), camera, sun);
        if (!renderer) return renderer.error();
        auto pic = draw_opaque(gpu, *renderer);
        if (!pic) return pic.error();
        std::string failures;
        // Pixel x = 2 lies in the left half, where the quad is discarded and kClear's blue 0.3
        // shows. Pixel x = 13 lies over an opaque texel drawn unlit, so its red reads 1.
        failures += near("masked texel shows the clear colour", pic->at(2, 8)[2], 0.3f);
        failures += near("kept texel", pic->at(13, 8)[0], 1.0f);
        failures += near("kept texel alpha", pic->at(13, 8)[3], 1.0f);
        return failures;
    });
}

/// A 4 x 4 DDS image of one BC1 block of pure red.
std::string red_dds() {
    // The 128-byte header starts zeroed and is filled through set, which writes each 32-bit value
    // little-endian one byte at a time. The eight appended bytes are the single block.
    std::string bytes(128, '\0');
    auto set = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    bytes.replace(0, 4, "DDS ");
    set(4, 124);
    set(12, 4);
    set(16, 4);
    set(76, 32);
    set(80, 0x4);
    bytes.replace(84, 4, "DXT1");
    bytes += std::string("\x00\xF8\x00\x00\x00\x00\x00\x00", 8);
    return bytes;
}

TEST(WorldRendererPixels, DdsFromTheSharedPoolAndOversizedTexturesStillDraw) {
    test::TempDir root;
    std::filesystem::create_directories(root / "zones" / "z1");
    // The texture exists only under root/zone_textures, not in the zone folder passed to create,
    // so the lookup must reach that shared folder.
    test::write_bytes(root / "zone_textures" / "stone.dds", red_dds());
    with_gpu([&](gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        // A device whose textures may be no larger than 2 x 2: the 4 x 4 image is halved once.
        gpu.limits.max_texture_side = 2;
        zone::MaterialDef stone = white();
        stone.texture = "stone.dds";  // not in the zone's folder
        stone.unlit = true;
        test::LogCapture log("ov_client::render");
        auto renderer =
            WorldRenderer::create(gpu, test::flat_quad(0, 4, stone), root / "zones" / "z1", test::top_down(10, 4), sun);
        if (!renderer) return renderer.error();
        std::string failures;
        if (log.lines().size() != 1 || log.lines()[0].find("exceeds the device's largest side 2") == std::string::npos)
            failures += "expected one downscale warning\n";
        auto pic = draw_opaque(gpu, *renderer);
        if (!pic) return pic.error();
        // The material is unlit, so after the downscale the block must still read 1 in red and 0
        // in green.
        failures += near("red", pic->centre()[0], 1.0f);
        failures += near("green", pic->centre()[1], 0.0f);
        return failures;
    });
}

// A texture file that is there but refused is reported once, with the reason, not also as missing.
TEST(WorldRendererState, ARefusedTextureIsReportedOnceWithItsReason) {
    // One bad file in the zone folder and one in the shared pool cover both places a texture is
    // looked up.
    test::TempDir root;
    std::filesystem::create_directories(root / "zones" / "z1");
    test::write_bytes(root / "zones" / "z1" / "bad.png", "not an image");
    test::write_bytes(root / "zone_textures" / "pooled_bad.png", "not an image either");
    with_gpu([&](gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        std::string failures;
        for (const char* name : {"bad.png", "pooled_bad.png"}) {
            zone::MaterialDef bad = white();
            bad.texture = name;
            // A fresh capture each time counts each renderer's log alone. The single line must
            // name the file and must not say "not found".
            test::LogCapture log("ov_client::render");
            auto renderer = WorldRenderer::create(gpu, test::flat_quad(0, 4, bad), root / "zones" / "z1",
                                                  test::top_down(10, 4), sun);
            if (!renderer) return renderer.error();
            const auto lines = log.lines();
            if (lines.size() != 1 || lines[0].find(name) == std::string::npos ||
                lines[0].find("not found") != std::string::npos)
                failures += std::string(name) + ": expected one line with the reason, got:\n" + log.text();
        }
        return failures;
    });
}

TEST(WorldRendererPixels, SingleSidedWaterShowsOnlyItsTopFace) {
    with_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        zone::MaterialDef water = white();
        water.water = true;
        water.unlit = true;
        water.double_sided = false;
        zone::MaterialDef two_sided = water;
        two_sided.double_sided = true;
        std::string failures;
        // Unlit white water reads 1 where it is drawn, and where it is not drawn the centre shows
        // kClear's red 0.1.
        const float shown = 1.0f;
        struct Case {
            const char* name;
            zone::MaterialDef material;
            glm::mat4 camera;
            bool drawn;
        } cases[] = {
            {"single-sided from above", water, test::mirrored(test::top_down(10, 4)), true},
            {"single-sided from below", water, test::mirrored(test::bottom_up(10, 4)), false},
            {"double-sided from below", two_sided, test::mirrored(test::bottom_up(10, 4)), true},
        };
        for (const auto& c : cases) {
            // Each case builds its own renderer, and the case camera is given both at create and
            // through set_world_camera.
            auto renderer = WorldRenderer::create(gpu, test::flat_quad(0, 8, c.material), {}, c.camera, sun);
            if (!renderer) return renderer.error();
            renderer->set_world_camera(gpu.queue(), c.camera);
            auto pic = draw_opaque(gpu, *renderer);
            if (!pic) return pic.error();
            failures += near(c.name, pic->centre()[0], c.drawn ? shown : 0.1f);
        }
        // Without the mirror mark the plain front-facing flag decides: from above the top face
        // is a front face and stays.
        auto plain = WorldRenderer::create(gpu, test::flat_quad(0, 8, water), {}, test::top_down(10, 4), sun);
        if (!plain) return plain.error();
        auto pic = draw_opaque(gpu, *plain);
        if (!pic) return pic.error();
        failures += near("unmirrored from above", pic->centre()[0], shown);
        return failures;
    });
}

TEST(WorldRendererPixels, FourSamplesResolveTheSameColour) {
    with_gpu(
        [](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
            // With any other sample count the body returns no failures, so nothing is checked.
            if (gpu.sample_count != 4) return {};  // compatibility devices draw the scene with one sample
            const glm::mat4 camera = test::mirrored(test::top_down(20, 4));
            auto ground = WorldRenderer::create(gpu, test::flat_quad(0, 8, white()), {}, camera, sun);
            if (!ground) return ground.error();
            auto pic = draw_opaque(gpu, *ground);
            if (!pic) return pic.error();
            return near("sunlit", pic->centre()[0], decode_srgb(0.45f + 0.55f * kSunUp));
        },
        4);
}

TEST(WorldRendererState, TransparentQueueLightsAndGeometryChecks) {
    with_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        std::string failures;
        // The camera looks from (0, 10, 40) toward the origin with near 1 and far 500. The glass
        // shifted by +60 in z lies at z ≈ 58..62, behind the eye.
        const glm::mat4 camera = glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 1.0f, 500.0f) *
                                 glm::lookAtRH(glm::vec3(0, 10, 40), glm::vec3(0), glm::vec3(0, 1, 0));
        zone::MaterialDef glass = white();
        glass.translucent = true;
        auto mesh = test::flat_quad(0, 2, white());
        mesh.materials.push_back(glass);
        // Draw 1: glass near the camera; draw 2: glass far away; draw 3: glass behind the camera;
        // draw 4: glass in region 5.
        for (float z : {20.0f, -100.0f, 60.0f, 0.0f}) {
            // Each extra quad sits at y = 1, shifted in z, and becomes its own sub-mesh with
            // material index 7.
            auto extra = test::flat_quad(1, 2, glass);
            // base shifts the appended indices to the new vertices, so the quad's 0..3 become
            // base..base+3.
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            for (auto& v : extra.vertices) {
                v.position[2] += z;
                mesh.vertices.push_back(v);
            }
            const auto first = static_cast<std::uint32_t>(mesh.indices.size());
            for (auto i : extra.indices) mesh.indices.push_back(i + base);
            mesh.sub_meshes.push_back(
                {z == 0.0f ? std::vector<std::uint32_t>{5} : std::vector<std::uint32_t>{}, 7, first, 6, true});
        }
        const std::vector<lighting::PointLight> lights{{{0, 2, 20}, 5, {1, 0, 0}, 0}};
        if (auto r = sun.set_point_lights(gpu.queue(), lights); !r) return r.error();
        auto renderer = WorldRenderer::create(gpu, mesh, {}, camera, sun);
        if (!renderer) return renderer.error();
        const std::vector<std::uint32_t> other{6};
        // The camera is in region 3 and sees only region 6, so draw 4 in region 5 is hidden. Draws
        // without regions still pass.
        renderer->set_visible_regions(3, std::span<const std::uint32_t>(other));
        renderer->set_world_camera(gpu.queue(), camera);
        renderer->set_lighting(gpu.queue());

        std::vector<TransparentDraw> queue;
        renderer->queue_transparent(queue);
        // Material index 7 is limited to the last material (glass); the opaque draw 0 is not
        // queued, draw 3 is behind the camera, draw 4 lies in a hidden region.
        if (queue.size() != 2 || queue[0].draw != 1 || queue[1].draw != 2) return "queued draws: wrong set\n";
        // The depth key is clip z over w, which grows with distance. Sorting then puts the larger
        // key first, so drawing goes from far to near.
        if (!(queue[1].depth > queue[0].depth)) failures += "far glass should have the larger depth key\n";
        sort_transparent(queue);
        if (queue[0].draw != 2) failures += "far glass should be drawn first\n";
        // The transparent draws follow the opaque draw in the same pass, in sorted order.
        auto pic = test::render_world(gpu, 16, 16, kClear, [&](WGPURenderPassEncoder pass) {
            renderer->draw_opaque(pass);
            draw_transparency(queue, pass);
        });
        if (!pic) return pic.error();

        // Invisible draws carry no lights; visible ones their chosen lights.
        const auto records = renderer->selected_lights();
        // There is one record per draw, including the opaque draw 0.
        if (records.size() != 5) return "one light record per draw expected\n";
        if (records[1].lights[0] != lights[0]) failures += "the near glass should carry the light\n";
        if (records[3] != lighting::SelectedLights{} || records[4] != lighting::SelectedLights{})
            failures += "hidden draws should carry no light\n";

        // A mesh of another shape is refused and changes nothing.
        test::LogCapture log("ov_client::render");
        const auto before = renderer->draws()[0].centre;
        // flat_quad has 4 vertices against the 20 of mesh (4 plus 4 × 4), so set_geometry must
        // return false and log "does not match".
        if (renderer->set_geometry(gpu.queue(), test::flat_quad(0, 2, white())))
            failures += "a mismatched mesh was accepted\n";
        if (log.lines().empty() || log.lines().back().find("does not match") == std::string::npos)
            failures += "no error line for the mismatched mesh\n";
        auto moved = mesh.clone();
        for (auto& v : moved.vertices) v.position[1] += 3.0f;
        // The copy has the same shape with every vertex raised by 3. It is accepted, and draw 0's
        // centre moves up by exactly 3.
        if (!renderer->set_geometry(gpu.queue(), moved)) failures += "a re-posed copy was refused\n";
        if (renderer->draws()[0].centre.y != before.y + 3.0f) failures += "centre not refitted\n";
        return failures;
    });
}

TEST(WorldRendererState, TextureFramesAndMorphTargetsFollowTheClock) {
    with_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        zone::MaterialDef animated = white();
        animated.unlit = true;
        animated.texture_animation = material_animation::TextureAnimation{{"a.png", "b.png", "c.png", "d.png"}, 100};
        auto mesh = test::flat_quad(0, 8, animated);
        // One target that moves the whole quad 100 units aside at full weight.
        morph::MorphPrimitive slide;
        // The target starts from the quad's own four vertices. A single delta list moves each
        // vertex by 100 in x at weight 1.
        slide.base_vertices = mesh.vertices;
        slide.position_deltas = {std::vector<morph::Vec3>(4, morph::Vec3{100, 0, 0})};
        slide.normal_deltas = {std::vector<morph::Vec3>(4, morph::Vec3{0, 0, 0})};
        slide.weights = {1.0f};
        mesh.morph_primitives.push_back(slide);

        test::LogCapture log("ov_client::render");
        const glm::mat4 camera = test::top_down(10, 4);
        // This folder does not exist, so all four frame textures are missing.
        auto renderer = WorldRenderer::create(gpu, mesh, "/nonexistent/zones/z", camera, sun);
        if (!renderer) return renderer.error();
        std::string failures;
        // Missing frames fall back to white, one warning each, naming the path as it was looked up.
        if (log.lines().size() != 4 ||
            log.lines()[0] != "warning: texture \"/nonexistent/zones/z/a.png\": not found (zone dir or shared pool)")
            failures += "expected one warning per missing frame\n";
        // bounds must be absent, because the target moves the vertices outside their static box.
        if (renderer->draws()[0].bounds) failures += "a morphing draw must not be culled by its old bounds\n";

        auto before = draw_opaque(gpu, *renderer);
        if (!before) return before.error();
        // Before set_time the quad is still in place and reads unlit white, 1.
        failures += near("before set_time", before->centre()[0], 1.0f);
        for (const auto& [seconds, frame] : std::vector<std::pair<float, std::size_t>>{
                 {1.35f, 1}, {1.25f, 0}, {0.25f, 2}, {-1.0f, 0}, {0.35f, 3}, {0.0f, 0}}) {
            renderer->set_time(gpu.queue(), seconds);
            if (renderer->material_frame(0) != frame)
                failures +=
                    "at " + std::to_string(seconds) + " s frame " + std::to_string(renderer->material_frame(0)) + "\n";
        }
        auto after = draw_opaque(gpu, *renderer);
        if (!after) return after.error();
        // After set_time the quad sits at x ≈ 92..108, outside the ±4 view, so the centre shows
        // kClear's red 0.1.
        failures += near("moved away by its morph target", after->centre()[0], 0.1f);
        return failures;
    });
}

}  // namespace
}  // namespace ov::render
