// The GPU stage on a real device (offscreen): which passes each phase records, in which order
// and under which labels, and what the picture shows where nothing is drawn: the front door's
// dark colour through the default grading and without it, and the fog colour in world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"
#include "world/collision_fixture.hpp"

namespace ov::frame {
namespace {

constexpr std::uint32_t kPassesW = 32, kPassesH = 24;

struct Recorded {
    std::vector<std::string> passes;
    std::array<int, 3> middle{};
};

struct Case {
    const char* name;
    bool in_world;
    bool shadows;
    PostSettings post;
    Rgb fog;
};

// One frame of the stages 4 and 7 into a fresh sRGB picture.
Result<Recorded> record_passes(const gpu::Context& gpu, Renderers& r, const Case& c) {
    FrameContext f = begin_frame({0.016f, 0.016f}, 1.0, kPassesW, kPassesH, c.in_world);
    f.fog.color = c.fog;
    SceneInputs in;
    in.shadows = c.shadows;
    update_renderer_state(f, in, &r, gpu.queue());
    gpu::Texture2D picture = gpu::create_texture_2d(
        gpu.device(),
        {"picture", kPassesW, kPassesH, gpu.format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
    f.encoder = encoder.get();
    f.target = picture.view.get();
    sky_pass(f, nullptr, gpu.device());
    shadow_pass(f, r, c.shadows);
    world_pass(f, r, nullptr);
    post_processing(f, r, gpu.queue(), c.post);
    preview_pass(f, r, gpu.queue(), {});
    gpu::submit(gpu.queue(), encoder);
    Recorded out;
    for (std::string_view l : f.passes.labels()) out.passes.emplace_back(l);
    auto px = test::read_rgba8(gpu, picture.texture.get(), kPassesW, kPassesH);
    if (!px) return fail(px.error());
    const std::size_t mid = (static_cast<std::size_t>(kPassesH / 2) * kPassesW + kPassesW / 2) * 4;
    for (int i = 0; i < 3; ++i) out.middle[i] = (*px)[mid + i];
    return out;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

TEST(RenderPasses, EachPhaseRecordsItsPassesInOrderAndClearsToItsColour) {
    const PostSettings defaults;
    const PostSettings plain{false, false, 55.0f, 108.0f};
    const std::vector<std::string> bloom{"postfx pass", "postfx pass", "postfx pass"};
    struct Expect {
        Case c;
        std::vector<std::string> passes;
        std::array<int, 3> middle;
    };
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Expect> cases{
        // The front door: the dark clear colour graded by default, and passed through, the
        // picture cleared to it at once.
        {{"login", false, true, defaults, {0.9f, 0.9f, 0.9f}}, {"postfx composite"}, {4, 4, 6}},
        {{"login, postfx off", false, true, plain, {}}, {"postfx composite"}, {18, 18, 22}},
        // In world: the shadow pass, occlusion first among the post passes.
        {{"world", true, true, defaults, {0.36f, 0.56f, 0.84f}},
         with(with({"sun shadow pass", "world pass", "postfx pass"}, bloom), {"postfx composite"}),
         {-1, -1, -1}},
        // The fog colour, quantised to bytes, comes through an ungraded composite unchanged.
        {{"world, shadows and postfx off", true, false, plain, {0.36f, 0.56f, 0.84f}},
         {"world pass", "postfx composite"},
         {92, 143, 214}},
    };
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
        if (!gpu) return gpu.error();
        auto r = Renderers::create(*gpu, kPassesW, kPassesH, 1.0f, glm::mat4(1.0f));
        if (!r) return r.error();
        std::string failures;
        for (const Expect& e : cases) {
            auto got = record_passes(*gpu, *r, e.c);
            if (!got) return got.error();
            if (got->passes != e.passes) failures += std::string(e.c.name) + ": passes " + join(got->passes) + "\n";
            if (e.middle[0] >= 0)
                for (int i = 0; i < 3; ++i)
                    if (std::abs(got->middle[i] - e.middle[i]) > 1)
                        failures += std::string(e.c.name) + ": pixel " + std::to_string(got->middle[0]) + "," +
                                    std::to_string(got->middle[1]) + "," + std::to_string(got->middle[2]) + "\n";
        }
        if (gpu->events().uncaptured_errors) failures += "device errors: " + gpu->events().last_error + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// The start-up zone's renderer is built when the frame asks for it, once; a zone loaded while it
// still waits takes its place for good.
TEST(RenderPasses, TheStartUpZoneWaitsForItsBuildAndAZoneLoadedFirstReplacesIt) {
    const auto result = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
        if (!gpu) return gpu.error();
        const zone::ZoneMesh start = zone::test::MeshBuilder().floor(-50, -50, 50, 50, 0.0f).build();
        const zone::ZoneMesh next =
            zone::test::MeshBuilder().floor(-50, -50, 50, 50, 0.0f).wall_x(10, -50, 50, 0, 20).build();
        auto draws = [](const Renderers& r) { return r.zone ? r.zone->draws().size() : 0; };
        std::string failures;
        auto r = Renderers::create(*gpu, kPassesW, kPassesH, 1.0f, glm::mat4(1.0f), {&start, "."});
        if (!r) return r.error();
        if (r->zone) failures += "the start-up zone was built before the frame asked for it\n";
        r->build_start_zone(*gpu);
        if (draws(*r) != 1) failures += "the start-up zone was not built when asked\n";
        r->zone.reset();
        r->build_start_zone(*gpu);
        if (r->zone) failures += "the start-up zone was built twice\n";

        auto later = Renderers::create(*gpu, kPassesW, kPassesH, 1.0f, glm::mat4(1.0f), {&start, "."});
        if (!later) return later.error();
        if (auto loaded = later->load_zone(*gpu, next, ".", glm::mat4(1.0f)); !loaded) return loaded.error();
        later->build_start_zone(*gpu);
        if (draws(*later) != 2) failures += "the start-up zone replaced the zone loaded after it\n";
        if (gpu->events().uncaptured_errors) failures += "device errors: " + gpu->events().last_error + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

// A picture of one colour is graded on the CPU with the composite's own formulas: it must give
// what the real shader makes of a scene cleared to that colour, for every grading setting the
// options offer, in an sRGB and a plain picture format (the front door's colour and two brighter
// ones below the bloom threshold). Within one step of a byte: the device's power function and its
// sRGB encoding are approximations (within what the GPU interface allows), so a value at a byte's
// rounding edge may land on the neighbouring byte; anything further off is a formula that drifted
// from the shader's. The kept front-door picture (frame_pictures_test) holds the exact bytes.
TEST(RenderPasses, TheCpuGradingOfOneColourEqualsTheComposite) {
    constexpr std::uint32_t w = 4, h = 4;
    std::vector<PostSettings> settings;
    for (int sat = 0; sat <= 200; ++sat) settings.push_back({true, true, 55.0f, static_cast<float>(sat)});
    settings.push_back({true, true, 150.0f, 100.0f});
    settings.push_back({true, true, 0.0f, 100.0f});
    settings.push_back({false, true, 55.0f, 108.0f});
    const ClearColor front_door = world_clear_color(begin_frame({0.016f, 0.016f}, 1.0, w, h, false));
    const WGPUColor colours[] = {
        {front_door[0], front_door[1], front_door[2], 1.0}, {0.2, 0.05, 0.4, 1.0}, {0.5, 0.45, 0.3, 1.0}};
    for (const WGPUTextureFormat format : {WGPUTextureFormat_RGBA8UnormSrgb, WGPUTextureFormat_BGRA8Unorm}) {
        const auto result = test::run_isolated([&]() -> std::string {
            auto gpu = gpu::Context::offscreen(format);
            if (!gpu) return gpu.error();
            auto r = Renderers::create(*gpu, w, h, 1.0f, glm::mat4(1.0f));
            if (!r) return r.error();
            const WGPUTextureUsage use = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
            gpu::Texture2D graded = gpu::create_texture_2d(gpu->device(), {"graded", w, h, gpu->format, use});
            gpu::Texture2D full = gpu::create_texture_2d(gpu->device(), {"full", w, h, gpu->format, use});
            std::string failures;
            for (const WGPUColor& colour : colours)
                for (const PostSettings& s : settings) {
                    r->post.set_ssao(gpu->queue(), glm::mat4(1.0f), glm::vec3(0.0f), false, 1.0f, 1.0f);
                    r->post.set_params(gpu->queue(), post_params(s));
                    const auto picture = r->post.uniform_picture(colour);
                    if (!picture) return "no picture worked out for a colour below the bloom threshold";
                    gpu::CommandEncoder encoder = gpu::create_encoder(gpu->device(), "frame");
                    const WGPURenderPassColorAttachment cleared = gpu::color_attachment(graded.view.get(), *picture);
                    gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "graded", {&cleared, 1});
                    wgpuRenderPassEncoderEnd(pass.get());
                    // The same picture drawn: the scene cleared, then every pass of post-processing.
                    const render::SceneAttachments a = r->post.world_attachments(colour);
                    pass = gpu::begin_render_pass(encoder.get(), "world pass", {&a.color, 1}, &a.depth);
                    wgpuRenderPassEncoderEnd(pass.get());
                    pass.reset();
                    r->post.run(encoder.get(), full.view.get());
                    gpu::submit(gpu->queue(), encoder);
                    auto got = test::read_rgba8(*gpu, graded.texture.get(), w, h);
                    auto want = test::read_rgba8(*gpu, full.texture.get(), w, h);
                    if (!got || !want) return "read back failed";
                    bool close = got->size() == want->size();
                    for (std::size_t i = 0; close && i < got->size(); ++i)
                        close = std::abs(int((*got)[i]) - int((*want)[i])) <= 1;
                    if (!close)
                        failures += "colour " + std::to_string(colour.r) + ", saturation " +
                                    std::to_string(s.saturation) + ", bloom " + std::to_string(s.bloom) +
                                    (s.postfx ? "" : ", postfx off") + ": " + std::to_string((*got)[0]) + "," +
                                    std::to_string((*got)[1]) + "," + std::to_string((*got)[2]) + " instead of " +
                                    std::to_string((*want)[0]) + "," + std::to_string((*want)[1]) + "," +
                                    std::to_string((*want)[2]) + "\n";
                }
            if (gpu->events().uncaptured_errors) failures += "device errors: " + gpu->events().last_error + "\n";
            return failures;
        });
        EXPECT_TRUE(result.passed) << "format " << format << ": " << result.report;
    }
}

TEST(RenderPasses, PostParametersFollowTheSettings) {
    struct Row {
        PostSettings s;
        float bloom, saturation, enabled;
    };
    const Row rows[] = {
        {{true, true, 55.0f, 108.0f}, 0.55f, 1.08f, 1.0f},
        {{false, true, 55.0f, 150.0f}, 0.0f, 1.5f, 0.0f},  // saturation applies with postfx off
        {{true, true, 200.0f, 300.0f}, 1.5f, 2.0f, 1.0f},
        {{true, true, -5.0f, NAN}, 0.0f, 0.0f, 1.0f},
    };
    for (const Row& r : rows) {
        const post::Params p = post_params(r.s);
        EXPECT_FLOAT_EQ(p.exposure, 1.05f);
        EXPECT_FLOAT_EQ(p.bloom_threshold, 0.68f);
        EXPECT_FLOAT_EQ(p.contrast, 1.08f);
        EXPECT_FLOAT_EQ(p.bloom_intensity, r.bloom) << r.s.bloom;
        EXPECT_FLOAT_EQ(p.saturation, r.saturation) << r.s.saturation;
        EXPECT_FLOAT_EQ(p.enabled, r.enabled);
    }
}

}  // namespace
}  // namespace ov::frame
