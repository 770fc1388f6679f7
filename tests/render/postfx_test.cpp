// Post-processing: target sizes at every render scale, the uniform bytes, and the passes on a
// real device (offscreen): the pass-through and graded composite, the bloom chain, the occlusion
// in front of and behind a surface, and the rebuild rules.
#include "render/postfx.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"

namespace ov::post {
namespace {

// Each case gives target_sizes a window size, a requested scale and a side limit, and expects the
// scene size (window times the clamped scale, floored) followed by the two half sizes. No case
// with a zero limit is cut down, and a NaN scale is expected to behave as 0.5.
TEST(PostFxSizes, ScaleIsClampedAndTargetsFollowIt) {
    struct Case {
        std::uint32_t w, h;
        float scale;
        std::uint32_t max_side;
        Sizes want;
    };
    // In the 10000x100 case, 10000 x 2 = 20000 is cut to the 16384 limit while the height stays at
    // 100 x 2 = 200, so the limit acts on each side separately and the half sizes follow the cut
    // width.
    const Case cases[] = {
        {1280, 720, 1.0f, 0, {1280, 720, 640, 360}},
        {1280, 720, 0.25f, 0, {640, 360, 320, 180}},    // 0.25 is used as 0.5
        {1280, 720, 3.0f, 0, {2560, 1440, 1280, 720}},  // 3 is used as 2
        {1, 1, 0.5f, 0, {1, 1, 1, 1}},                  // never below one texel
        {3, 5, 1.0f, 0, {3, 5, 1, 2}},                  // half sizes by integer division
        {1001, 333, 0.75f, 0, {750, 249, 375, 124}},    // floor(750.75), floor(249.75)
        {10000, 100, 2.0f, 16384, {16384, 200, 8192, 100}},
        {1280, 720, NAN, 0, {640, 360, 320, 180}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(target_sizes(c.w, c.h, c.scale, c.max_side), c.want) << c.w << "x" << c.h << " at " << c.scale;
    }
    // clamp_scale bounds the scale to [0.5, 2] and passes a value inside that range through
    // unchanged.
    EXPECT_FLOAT_EQ(clamp_scale(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(clamp_scale(3.0f), 2.0f);
    EXPECT_FLOAT_EQ(clamp_scale(1.3f), 1.3f);
}

TEST(PostFxUniforms, PostAndOcclusionUniformsHoldTheirFieldsInOrder) {
    // These are the Params in the order the device tests use them: exposure, bloom threshold,
    // bloom intensity, saturation, contrast, and a grading switch (1 on, 0 off).
    const Params p{1.05f, 0.68f, 0.55f, 1.08f, 1.08f, 1.0f};
    const Sizes s = target_sizes(1280, 720, 1.0f, 0);
    const PostUniform h = post_uniform(p, s, {1.0f, 0.0f}, true);
    // PostUniform is read as twelve packed floats: the six parameters, the texel size of the
    // half-size targets (1/640, 1/360 for a 1280x720 scene at scale 1), the blur direction, and
    // the pad pair. The first float of the pad holds the bool passed last.
    float f[12];
    std::memcpy(f, &h, sizeof f);
    const float want[12] = {1.05f, 0.68f, 0.55f, 1.08f, 1.08f, 1.0f, 1.0f / 640, 1.0f / 360, 1, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(f[i], want[i]) << "float " << i;
    // With the flag false and the vertical direction, the pad goes back to two zeros.
    const PostUniform v = post_uniform(p, s, {0.0f, 1.0f}, false);
    EXPECT_EQ(v.direction, (std::array<float, 2>{0, 1}));
    EXPECT_EQ(v.pad, (std::array<float, 2>{0, 0}));

    // A real perspective view-projection is used so that the inverse stored in the uniform can be
    // checked against it.
    const glm::mat4 vp = glm::perspectiveRH_ZO(1.0f, 16.0f / 9.0f, 1.0f, 500.0f) *
                         glm::lookAtRH(glm::vec3(3, 4, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    const SsaoUniform u = ssao_uniform(vp, {3, 4, 5}, 7.0f, 0.85f, s);
    // SsaoUniform is 44 floats: the view-projection, its inverse, then a tail of twelve.
    float g[44];
    std::memcpy(g, &u, sizeof g);
    // Float 14 is column 3, row 2 of vp, the z translation term. It only matches if the matrix is
    // copied column by column, as glm stores it.
    EXPECT_FLOAT_EQ(g[4 * 3 + 2], vp[3][2]) << "column-major";
    // Floats 16..31 must be the inverse: multiplying vp by them gives the identity within 1e-4.
    const glm::mat4 id = vp * glm::make_mat4(g + 16);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(id[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
    // The tail holds the camera padded to four floats, the two values passed after it (7 and
    // 0.85), 0.025, the reciprocal of the full scene width, the scene width and height (not the
    // half sizes), the cut depth from occlusion_cut_depth, and a trailing zero.
    const float tail[12] = {3, 4, 5, 0, 7.0f, 0.85f, 0.025f, 1.0f / 1280, 1280, 720, occlusion_cut_depth(vp, {3, 4, 5}),
                            0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(g[32 + i], tail[i]) << "float " << 32 + i;
}

// The occlusion pass shades only the pixels nearer than the cut depth: every point at least that
// deep must be past the fade's end, wherever it lies in the view, and a projection the cut cannot
// be worked out for leaves only the sky unshaded.
TEST(PostFxUniforms, OcclusionCutDepthLeavesOnlyPixelsPastTheFadeUnshaded) {
    // The camera is off-axis and the far plane is at 5000, so the cut must fall strictly inside
    // the depth range.
    const glm::vec3 eye(30, 12, -40), centre(0, 0, 0);
    const glm::mat4 view = glm::lookAtRH(eye, centre, glm::vec3(0, 1, 0));
    const glm::mat4 vp = glm::perspectiveRH_ZO(glm::radians(55.0f), 16.0f / 9.0f, 0.5f, 5000.0f) * view;
    const float cut = occlusion_cut_depth(vp, eye);
    // For a usable projection, the cut is a real depth between the near plane (0) and the far
    // plane (1).
    ASSERT_GT(cut, 0.0f);
    ASSERT_LT(cut, 1.0f);
    // This is the post-divide depth of a world point, the value a zero-to-one depth buffer holds
    // for it.
    auto depth_of = [&](const glm::vec3& p) {
        const glm::vec4 c = vp * glm::vec4(p, 1.0f);
        return c.z / c.w;
    };
    const glm::vec3 forward = glm::normalize(centre - eye);
    // The cut is measured along the view axis: the point kSsaoCutDistance straight ahead lands on
    // it.
    EXPECT_NEAR(depth_of(eye + forward * kSsaoCutDistance), cut, 1e-6f);
    // Points at the fade's end, straight ahead and towards the corners of the view: all nearer.
    const glm::mat4 inv = glm::inverse(vp);
    // These are the NDC centre and three corners. Towards a corner, a point at a given distance
    // from the eye lies less deep along the view axis than one straight ahead, so the depth of
    // every fade-end point depends on the direction it lies in.
    for (const glm::vec2 ndc : {glm::vec2(0, 0), glm::vec2(-1, -1), glm::vec2(1, 1), glm::vec2(1, -1)}) {
        // Unprojecting a point near the far plane (NDC z 0.999) gives the ray direction through
        // that spot of the view.
        const glm::vec4 far = inv * glm::vec4(ndc, 0.999f, 1.0f);
        const glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - eye);
        EXPECT_LT(depth_of(eye + dir * kSsaoFadeEnd), cut) << ndc.x << "," << ndc.y;
    }

    // Each entry breaks something the cut is worked out from: no perspective divide (identity,
    // orthographic), depth falling with distance, a camera far from the projection's eye, or NaNs.
    // For every one, occlusion_cut_depth must return 1.0, the clear depth, rather than a value
    // inside the range.
    const struct {
        const char* what;
        glm::mat4 view_proj;
        glm::vec3 camera;
    } unusable[] = {
        {"identity", glm::mat4(1.0f), eye},
        {"orthographic", glm::orthoRH_ZO(-50.0f, 50.0f, -50.0f, 50.0f, 0.5f, 500.0f) * view, eye},
        {"depth falling with distance", glm::perspectiveRH_ZO(1.0f, 1.0f, 5000.0f, 0.5f) * view, eye},
        {"camera far behind the projection's centre", vp, eye - forward * 1.0e6f},
        {"not a number", glm::mat4(NAN), eye},
    };
    for (const auto& u : unusable) EXPECT_EQ(occlusion_cut_depth(u.view_proj, u.camera), 1.0f) << u.what;
}

// The scene target's 16-bit floats: 11 significant bits rounded to nearest (ties to even), fixed
// steps of 2^-24 below 2^-14, infinity past 65504.
TEST(PostFxUniforms, ScenePrecisionRoundsAsAHalfFloat) {
    // The wanted values are exact half-float results compared with EXPECT_EQ, so any other
    // rounding fails. 3 x 2^-26 is three quarters of the smallest step and rounds up to 2^-24.
    // 65519 lies below the halfway point to the next step and rounds to the largest finite half,
    // 65504. 65520 is that halfway point, and its even neighbour is past the range, so it becomes
    // infinity.
    const struct {
        float in, want;
    } cases[] = {
        {0.006f, 0.0060005188f},
        {1.0f + 1.0f / 2048, 1.0f},                // a tie: to the even neighbour
        {1.0f + 3.0f / 2048, 1.0f + 2.0f / 1024},  // a tie: to the even neighbour above
        {std::ldexp(3.0f, -26), std::ldexp(1.0f, -24)},
        {-0.3f, -0.300048828125f},
        {65519.0f, 65504.0f},
        {65520.0f, INFINITY},
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(scene_precision(c.in), c.want) << c.in;
}

// ---- On the device ---------------------------------------------------------------------------

constexpr std::uint32_t kW = 16, kH = 12;

// This is the colour and depth the world pass clears to. The default depth 1.0 is the sky depth,
// and the occlusion tests pass 0.5 to put a flat surface across the whole view.
struct Frame {
    WGPUColor clear{0, 0, 0, 1};
    float depth = 1.0f;
};

// One world pass that only clears, then `run` into a fresh picture of the context's format;
// the middle pixel as floats (RGBA16Float pictures) or bytes (8-bit ones, as 0..255).
Result<std::array<float, 4>> composite(const gpu::Context& gpu, const PostFx& post, const Frame& f, RunPlan* plan) {
    // The picture needs render-attachment use because run writes it, and copy-source use so it can
    // be read back.
    gpu::Texture2D picture =
        gpu::create_texture_2d(gpu.device(), {"picture", post.width(), post.height(), gpu.format,
                                              WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc, 1, 1});
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
    {
        render::SceneAttachments a = post.world_attachments(f.clear);
        // The depth clear is set after world_attachments, overriding the clear depth it returned,
        // so a frame can place a flat surface at any depth.
        a.depth.depthClearValue = f.depth;
        // The pass ends at once, so the scene targets hold only the clear colour and depth.
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "world pass", {&a.color, 1}, &a.depth);
        wgpuRenderPassEncoderEnd(pass.get());
    }
    // run records the post passes after the world pass in the same encoder and returns what it
    // recorded. The plan is copied out only when the caller asks for it.
    const RunPlan recorded = post.run(encoder.get(), picture.view.get());
    if (plan) *plan = recorded;
    // The encoder is submitted before readback, since readback copies from the picture the passes
    // wrote.
    gpu::submit(gpu.queue(), encoder);
    // This is the index of the middle pixel's first channel, with four channels per pixel. For
    // 16x12 it is (6 x 16 + 8) x 4 = 416.
    const std::size_t mid = (static_cast<std::size_t>(post.height() / 2) * post.width() + post.width() / 2) * 4;
    std::array<float, 4> out{};
    if (gpu.format == WGPUTextureFormat_RGBA16Float) {
        auto px = test::read_rgba16f(gpu, picture.texture.get(), post.width(), post.height());
        if (!px) return fail(px.error());
        for (int c = 0; c < 4; ++c) out[c] = (*px)[mid + c];
    } else {
        auto px = test::read_rgba8(gpu, picture.texture.get(), post.width(), post.height());
        if (!px) return fail(px.error());
        // Bytes are widened to float unchanged, so 8-bit results are compared in 0..255 units and
        // a tolerance of 1 means one step.
        for (int c = 0; c < 4; ++c) out[c] = (*px)[mid + c];
    }
    return out;
}

// It returns empty text when each of the first three channels is within tol of want. Otherwise it
// returns one line naming the first channel that fails. Alpha is never checked.
std::string near(const char* what, const Result<std::array<float, 4>>& got, std::array<float, 3> want, float tol) {
    if (!got) return std::string(what) + ": " + got.error() + "\n";
    // The check is written as not (difference <= tol) so that a NaN channel fails instead of
    // passing.
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs((*got)[c] - want[c]) <= tol))
            return std::string(what) + ": channel " + std::to_string(c) + " is " + std::to_string((*got)[c]) +
                   ", want " + std::to_string(want[c]) + "\n";
    return {};
}

// It returns empty text when the device reported no uncaptured errors, so it can be appended to
// the failures unconditionally.
std::string device_errors(const gpu::Context& gpu) {
    return gpu.events().uncaptured_errors ? "device errors: " + gpu.events().last_error + "\n" : std::string();
}

// Linear value of the sRGB byte 171.
constexpr double kLinear171 = 0.40724;

// Clearing the scene to the linear value of byte 171 must give back 171 within one step in an sRGB
// picture, with no grading, bloom or occlusion.
TEST(PostFxDevice, PassThroughKeepsTheSceneColourWithOneAndFourSamples) {
    for (std::uint32_t samples : {1u, 4u}) {
        // The body's returned text is the failure report; empty text means every check held.
        const auto r = test::run_isolated([samples]() -> std::string {
            auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, samples);
            if (!gpu) return gpu.error();
            auto post = PostFx::create(*gpu, kW, kH, 1.0f);
            if (!post) return post.error();
            std::string failures;
            // The sample count given to the context is expected to reach PostFx unchanged.
            if (post->sample_count() != samples) failures += "sample count not kept\n";
            post->set_ssao(gpu->queue(), glm::mat4(1.0f), glm::vec3(0.0f), false, 7.0f, 0.85f);
            // Bloom intensity 0 and grading switch 0 are used here, so exposure 1.05, saturation
            // 1.5 and contrast 1.08 must leave the colour alone.
            post->set_params(gpu->queue(), {1.05f, 0.68f, 0.0f, 1.5f, 1.08f, 0.0f});
            RunPlan plan;
            failures += near("pass-through", composite(*gpu, *post, {{kLinear171, kLinear171, kLinear171, 1}}, &plan),
                             {171, 171, 171}, 1.0f);
            // passes() counts the recorded passes besides the composite, so zero means the
            // composite alone.
            if (plan.passes() != 0) failures += "no bloom and no occlusion: the composite alone\n";
            return failures + device_errors(*gpu);
        });
        EXPECT_TRUE(r.passed) << samples << " samples: " << r.report;
    }
}

TEST(PostFxDevice, GradingAppliesExposureAcesContrastAndSaturation) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA16Float);
        if (!gpu) return gpu.error();
        auto post = PostFx::create(*gpu, kW, kH, 1.0f);
        if (!post) return post.error();
        WGPUQueue q = gpu->queue();
        std::string failures;
        // ACES(1) = 2.54 / 3.16, then the contrast curve at 1.08.
        post->set_params(q, {1.0f, 0.68f, 0.0f, 1.0f, 1.08f, 1.0f});
        // ACES(1) is about 0.8038, and contrast 1.08 is expected to lift it to 0.8210 on this
        // float target.
        failures += near("aces + contrast", composite(*gpu, *post, {{1, 1, 1, 1}}, nullptr),
                         {0.8210f, 0.8210f, 0.8210f}, 0.002f);
        // Saturation 0 leaves the luma: a pure red keeps 0.2126 of ACES(exposure x 1) curved.
        post->set_params(q, {1.0f, 0.68f, 0.0f, 0.0f, 1.0f, 1.0f});
        // 0.2126 is the Rec. 709 luma weight of red and 0.80380 is ACES(1). Contrast 1.0 leaves
        // that value, so every channel comes out near 0.1709.
        const float l = 0.2126f * 0.80380f;
        failures += near("saturation 0", composite(*gpu, *post, {{1, 0, 0, 1}}, nullptr), {l, l, l}, 0.002f);
        // Contrast keeps the ends: a scene far above white stays 1, black stays 0.
        post->set_params(q, {1.05f, 0.68f, 0.0f, 1.0f, 3.0f, 1.0f});
        // Even at contrast 3 with exposure 1.05, the ends stay pinned. Black gets a tighter
        // tolerance because nothing should be added to zero.
        failures += near("white end", composite(*gpu, *post, {{1000, 1000, 1000, 1}}, nullptr), {1, 1, 1}, 0.002f);
        failures += near("black end", composite(*gpu, *post, {{0, 0, 0, 1}}, nullptr), {0, 0, 0}, 0.0005f);
        return failures + device_errors(*gpu);
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(PostFxDevice, BloomAddsTheBlurredBrightPartAndIsSkippedAtZero) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA16Float);
        if (!gpu) return gpu.error();
        auto post = PostFx::create(*gpu, kW, kH, 1.0f);
        if (!post) return post.error();
        WGPUQueue q = gpu->queue();
        std::string failures;
        // A flat grey of 2: bright part 2 x (2 - 0.68) / 2 = 1.32, kept by the blur (its weights
        // sum to 1), added at 0.5 without grading.
        RunPlan plan;
        post->set_params(q, {1.05f, 0.68f, 0.5f, 1.0f, 1.08f, 0.0f});
        // The expected value is 2 + 0.5 x 1.32 = 2.66 in every channel. The float target keeps
        // values above 1 because grading is off.
        failures += near("bloom", composite(*gpu, *post, {{2, 2, 2, 1}}, &plan), {2.66f, 2.66f, 2.66f}, 0.01f);
        if (!plan.bloom || plan.passes() != 3) failures += "bright and two blur passes expected\n";
        post->set_params(q, {1.05f, 0.68f, 0.0f, 1.0f, 1.08f, 0.0f});
        failures += near("no bloom", composite(*gpu, *post, {{2, 2, 2, 1}}, &plan), {2, 2, 2}, 0.01f);
        if (plan.bloom || plan.passes() != 0) failures += "intensity 0 records no bloom pass\n";
        // An infinite intensity must behave like intensity 0 and leave the flat 2; the plan is not
        // checked for this case.
        post->set_params(q, {1.05f, 0.68f, INFINITY, 1.0f, 1.08f, 0.0f});
        failures += near("infinite bloom", composite(*gpu, *post, {{2, 2, 2, 1}}, &plan), {2, 2, 2}, 0.01f);
        return failures + device_errors(*gpu);
    });
    EXPECT_TRUE(r.passed) << r.report;
}

// At scale 1 the composite reads the occlusion texel by texel, at other scales through the filter.
TEST(PostFxDevice, OcclusionDarkensBehindASurfaceNotInFrontOfItAndNeverTheSky) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA16Float);
        if (!gpu) return gpu.error();
        std::string failures;
        // At 0.75, the 64x64 output has a 48x48 scene target, so the composite reads the occlusion
        // through the filter.
        for (const float scale : {1.0f, 0.75f}) {
            auto post = PostFx::create(*gpu, 64, 64, scale);
            if (!post) return post.error();
            WGPUQueue q = gpu->queue();
            const std::string at = " at scale " + std::to_string(scale);
            // With the identity camera the depth 0.5 is a plane facing -z. Seen from +z every
            // sample of the kernel lies behind it (occlusion 1 - 0.85); seen from -z none does.
            const Params off{1.0f, 0.68f, 0.0f, 1.0f, 1.0f, 0.0f};
            RunPlan plan;
            // This uses the identity view-projection with the camera at +z. The last two
            // arguments, 1.0 and 0.85, fill the uniform floats after the camera, and the expected
            // 0.075 is 0.5 x (1 - 0.85).
            post->set_ssao(q, glm::mat4(1.0f), {0, 0, 10}, true, 1.0f, 0.85f);
            post->set_params(q, off);
            // uniform() is the host-side post uniform, so the flag can be checked without reading
            // the device.
            if (post->uniform().pad[0] != 1.0f) failures += "pad.x carries the occlusion flag" + at + "\n";
            failures += near(("behind" + at).c_str(), composite(*gpu, *post, {{0.5, 0.5, 0.5, 1}, 0.5f}, &plan),
                             {0.075f, 0.075f, 0.075f}, 0.01f);
            // Exactly one pass is expected: occlusion with no bloom.
            if (!plan.ssao || plan.passes() != 1) failures += "one occlusion pass expected" + at + "\n";
            post->set_ssao(q, glm::mat4(1.0f), {0, 0, -10}, true, 1.0f, 0.85f);
            failures += near(("in front" + at).c_str(), composite(*gpu, *post, {{0.5, 0.5, 0.5, 1}, 0.5f}, nullptr),
                             {0.5f, 0.5f, 0.5f}, 0.01f);
            post->set_ssao(q, glm::mat4(1.0f), {0, 0, 10}, true, 1.0f, 0.85f);
            // Depth 1.0 is sky, so it stays unshaded even with the camera on the +z side that
            // darkens the surface.
            failures += near(("sky" + at).c_str(), composite(*gpu, *post, {{0.5, 0.5, 0.5, 1}, 1.0f}, nullptr),
                             {0.5f, 0.5f, 0.5f}, 0.01f);
            post->set_ssao(q, glm::mat4(1.0f), {0, 0, 10}, false, 1.0f, 0.85f);
            failures += near(("off" + at).c_str(), composite(*gpu, *post, {{0.5, 0.5, 0.5, 1}, 0.5f}, &plan),
                             {0.5f, 0.5f, 0.5f}, 0.01f);
            // Turning the request off must clear both the plan bit and the uniform flag.
            if (plan.ssao || post->uniform().pad[0] != 0.0f)
                failures += "occlusion stays off when not requested" + at + "\n";
        }
        return failures + device_errors(*gpu);
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(PostFxDevice, MultisamplingKeepsOcclusionOff) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA16Float, 4);
        if (!gpu) return gpu.error();
        // The context may lower the requested count; if it did not get 4 samples, there is nothing
        // to test.
        if (gpu->sample_count != 4) return {};  // a back end without multisampling: nothing to check
        auto post = PostFx::create(*gpu, kW, kH, 1.0f);
        if (!post) return post.error();
        std::string failures;
        const render::SceneAttachments world = post->world_attachments({0, 0, 0, 1});
        // With four samples, the world pass must draw into its own multisampled view and resolve
        // into color_view(), the view the post passes read.
        if (!world.color.view || world.color.view == post->color_view() ||
            world.color.resolveTarget != post->color_view())
            failures += "the world pass draws into a multisampled target resolved into the scene colour\n";
        RunPlan plan;
        post->set_ssao(gpu->queue(), glm::mat4(1.0f), {0, 0, 10}, true, 1.0f, 0.85f);
        post->set_params(gpu->queue(), {1.0f, 0.68f, 0.0f, 1.0f, 1.0f, 0.0f});
        // Occlusion is requested but must stay off with multisampling: neither the plan nor the
        // uniform flag turns on.
        if (post->plan().ssao || post->uniform().pad[0] != 0.0f) failures += "occlusion requested with 4 samples\n";
        failures +=
            near("composite", composite(*gpu, *post, {{0.5, 0.5, 0.5, 1}, 0.5f}, &plan), {0.5f, 0.5f, 0.5f}, 0.01f);
        if (plan.passes() != 0) failures += "no occlusion pass\n";
        return failures + device_errors(*gpu);
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(PostFxDevice, ScaleChangesBeyondTheToleranceAndResizesRebuildWithEffectsOff) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
        if (!gpu) return gpu.error();
        auto post = PostFx::create(*gpu, 100, 60, 1.0f);
        if (!post) return post.error();
        WGPUQueue q = gpu->queue();
        std::string failures;
        post->set_ssao(q, glm::mat4(1.0f), {}, true, 7.0f, 0.85f);
        post->set_params(q, {1.05f, 0.68f, 0.5f, 1.0f, 1.08f, 1.0f});
        // Four passes are expected: one for occlusion plus three for bloom.
        if (post->plan().passes() != 4) failures += "occlusion and bloom on\n";
        // set_scale returns whether the targets were rebuilt; a change of 0.01 either way stays
        // within the tolerance.
        if (post->set_scale(*gpu, 1.01f) || post->set_scale(*gpu, 0.99f)) failures += "within 0.01: no rebuild\n";
        if (post->plan().passes() != 4) failures += "no rebuild keeps the effects\n";
        if (!post->set_scale(*gpu, 1.02f)) failures += "a change of 0.02 rebuilds\n";
        // 100 x 1.02 = 102 and 60 x 1.02 = 61.2, which floors to 61; the half sizes are 51 and 30.
        if (post->sizes() != Sizes{102, 61, 51, 30}) failures += "sizes at 1.02\n";
        // Rebuilt targets come back with occlusion and bloom off until they are set again.
        if (post->plan().passes() != 0) failures += "a rebuild starts with both effects off\n";
        post->resize(*gpu, 200, 0);
        // width() is the output width, still 100 from create, not the scaled 102.
        if (post->width() != 100) failures += "a zero side is ignored\n";
        post->resize(*gpu, 200, 100);
        // At 200x100 and scale 1.02, the sizes are 204 and 102, with half sizes 102 and 51.
        if (post->sizes() != Sizes{204, 102, 102, 51} || post->scale() != 1.02f) failures += "resize keeps the scale\n";
        failures += near("after resize", composite(*gpu, *post, {{kLinear171, kLinear171, kLinear171, 1}}, nullptr),
                         {171, 171, 171}, 1.0f);
        return failures + device_errors(*gpu);
    });
    EXPECT_TRUE(r.passed) << r.report;
}

}  // namespace
}  // namespace ov::post
