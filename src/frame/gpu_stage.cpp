/*
 * Records the frame's GPU passes into the one encoder that acquire creates. attach points the
 * FrameContext at that encoder and image, each pass returns early while the encoder is null, and
 * submit_and_present nulls both pointers again. world_pass and post_processing cooperate through
 * scene_clear_pending: outside the world, the world pass records nothing. Post-processing then
 * either clears the swap-chain image straight to the graded colour, or records the clear-only
 * world pass before running its chain. Each pass appends its label to the frame's PassLog.
 */
#include "frame/gpu_stage.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "frame/actors.hpp"
#include "frame/renderers.hpp"
#include "render/sky_renderer.hpp"
#include "render/transparency.hpp"

namespace ov::frame {

namespace {

// Fixed grading values: only bloom and saturation come from the settings.
constexpr float kExposure = 1.05f;
constexpr float kBloomThreshold = 0.68f;
constexpr float kContrast = 1.08f;
constexpr float kMaxBloom = 1.5f;
constexpr float kMaxSaturation = 2.0f;

// A percent setting as a factor within 0..`hi` (a value that is not a number gives 0).
float factor(float percent, float hi) {
    // A NaN percent fails the comparison and gives 0, as does a negative one. For example, bloom
    // 55 gives 0.55, and bloom 200 is capped at 1.5.
    const float v = percent / 100.0f;
    return v > 0.0f ? std::min(v, hi) : 0.0f;
}

}  // namespace

std::variant<GpuFrame, gpu::SurfaceError> acquire(const gpu::Context& gpu) {
    GpuFrame g;
    g.image = gpu.acquire();
    // Returns before any encoder is created, so a frame without an image records nothing.
    if (g.image.error) return *g.image.error;
    g.encoder = gpu::create_encoder(gpu.device(), "frame");
    return g;
}

void attach(FrameContext& f, GpuFrame& g) {
    // Borrowed pointers: they stay valid only while `g` lives, and submit_and_present clears them.
    f.encoder = g.encoder.get();
    f.target = g.image.view.get();
}

post::Params post_params(const PostSettings& s) {
    post::Params p;
    p.exposure = kExposure;
    p.bloom_threshold = kBloomThreshold;
    // With post-processing off, bloom drops to 0, but saturation is still taken from the setting.
    p.bloom_intensity = s.postfx ? factor(s.bloom, kMaxBloom) : 0.0f;
    p.saturation = factor(s.saturation, kMaxSaturation);
    p.contrast = kContrast;
    p.enabled = s.postfx ? 1.0f : 0.0f;
    return p;
}

void sky_pass(FrameContext& f, sky::Sky* sky, WGPUDevice device) {
    // An inactive sky records nothing and adds no label.
    if (!sky || !f.encoder || !sky->active()) return;
    sky->prepare(device, f.encoder, f.width, f.height);
    f.passes.add("original sky layers");
}

void shadow_pass(FrameContext& f, const Renderers& r, bool shadows_setting) {
    if (!f.encoder || !f.in_world || !shadows_setting) return;
    // A depth-only pass: no colour attachments, only the sun's shadow map.
    const WGPURenderPassDepthStencilAttachment depth = gpu::depth_attachment(r.sun.shadow_map_view());
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(f.encoder, "sun shadow pass", {}, &depth);
    // Renderers that are not loaded are skipped.
    for (const auto* w : {&r.zone, &r.doors, &r.objects})
        if (*w) (*w)->draw_shadow(pass.get());
    // Held items cast none.
    for_each_actor_caster(f, r, [&](const render::SkinnedRenderer& s) { s.draw_shadow(pass.get()); });
    wgpuRenderPassEncoderEnd(pass.get());
    f.passes.add("sun shadow pass");
}

namespace {

// The world pass's attachments and clear, begun on the frame's encoder.
gpu::RenderPassEncoder begin_world_pass(FrameContext& f, const Renderers& r) {
    // Computed on each call, so the world pass and the post-processing fallback clear to the same
    // colour.
    const ClearColor c = world_clear_color(f);
    const render::SceneAttachments a = r.post.world_attachments(WGPUColor{c[0], c[1], c[2], c[3]});
    return gpu::begin_render_pass(f.encoder, "world pass", {&a.color, 1}, &a.depth);
}

}  // namespace

void world_pass(FrameContext& f, Renderers& r, const sky::Sky* sky) {
    if (!f.encoder) return;
    if (!f.in_world) {
        // Nothing is drawn: the pass would only clear, and post-processing may not need it.
        f.scene_clear_pending = true;
        return;
    }
    gpu::RenderPassEncoder pass = begin_world_pass(f, r);
    // The sky's image goes down first, before any opaque geometry.
    if (sky) sky->draw(pass.get());
    for (const auto* w : {&r.zone, &r.doors, &r.objects})
        if (*w) (*w)->draw_opaque(pass.get());
    // Blobs are drawn after the static opaque meshes and before the actors.
    r.blobs.draw(pass.get());
    for_each_drawn_actor(f, r, [&](const render::SkinnedRenderer& s) { s.draw_opaque(pass.get()); });
    // One queue for every translucent draw: static meshes first, then the actors, in the
    // order above; the sort is stable by depth only.
    std::vector<render::TransparentDraw>& queue = r.transparent;
    // The queue is a reused member of Renderers, so it is emptied before filling.
    queue.clear();
    for (const auto* w : {&r.zone, &r.doors, &r.objects})
        if (*w) (*w)->queue_transparent(queue);
    for_each_drawn_actor(f, r, [&](const render::SkinnedRenderer& s) { s.queue_transparent(queue); });
    render::draw_transparency(queue, pass.get());
    // Emptied again after drawing, so no entry outlives this pass.
    queue.clear();
    wgpuRenderPassEncoderEnd(pass.get());
    f.passes.add("world pass");
}

void post_processing(FrameContext& f, Renderers& r, WGPUQueue queue, const PostSettings& s) {
    if (!f.encoder || !f.target) return;
    // Occlusion is switched off outside the world or when the setting is off, while grading
    // parameters are uploaded every frame.
    r.post.set_ssao(queue, glm::make_mat4(f.view_projection.data()), glm::vec3(f.eye[0], f.eye[1], f.eye[2]),
                    f.in_world && s.ssao, kSsaoRadius, kSsaoIntensity);
    r.post.set_params(queue, post_params(s));
    // Reading the flag resets it, so the deferred clear is handled at most once per frame.
    if (std::exchange(f.scene_clear_pending, false)) {
        const ClearColor c = world_clear_color(f);
        // A scene of one colour: the composite of it is that colour graded, the same everywhere,
        // so the picture is cleared to it without the scene's clear and the full-screen passes.
        if (const auto picture = r.post.uniform_picture(WGPUColor{c[0], c[1], c[2], c[3]})) {
            // The uniform picture needs no scene pass: a single cleared attachment on the
            // swap-chain image is the whole composite.
            const WGPURenderPassColorAttachment color = gpu::color_attachment(f.target, *picture);
            gpu::RenderPassEncoder pass = gpu::begin_render_pass(f.encoder, "postfx composite", {&color, 1});
            wgpuRenderPassEncoderEnd(pass.get());
            f.passes.add("postfx composite");
            return;
        }
        // Fallback: the clear-only world pass is recorded, then control falls through to the
        // normal chain.
        gpu::RenderPassEncoder pass = begin_world_pass(f, r);
        wgpuRenderPassEncoderEnd(pass.get());
        f.passes.add("world pass");
    }
    const post::RunPlan plan = r.post.run(f.encoder, f.target);
    // One label for each pass the plan reports, then the composite.
    for (std::uint32_t i = 0; i < plan.passes(); ++i) f.passes.add("postfx pass");
    f.passes.add("postfx composite");
}

void preview_pass(FrameContext& f, Renderers& r, WGPUQueue queue, const PreviewState& s) {
    // Code 1 is the inventory window.
    if (s.open_window != 1 && !s.character_select) return;
    auto& a = r.avatar;
    if (!f.encoder || !r.preview_target || !a.preview || !a.model) return;
    const float t = static_cast<float>(f.seconds_since_start);
    // The roster is character select without the creation screen.
    const bool roster = s.character_select && !s.creation_open;
    // The heading persists in Renderers, so the turn carries over from frame to frame.
    r.preview_heading = player_avatar::preview_heading(r.preview_heading, roster, s.roster_rotating, f.time.raw, t);
    const std::string clip = roster ? a.model->character_select_idle() : std::string(s.player_clip);
    const auto list = a.pose_preview(queue, {r.preview_heading, clip, t, !s.creation_open});
    player_avatar::preview_pass(f.encoder, *r.preview_target, list);
    f.passes.add("char preview pass");
}

void submit_and_present(const gpu::Context& gpu, FrameContext& f, GpuFrame& g) {
    // The context's encoder is nulled before submission, so no later stage records into a
    // submitted encoder.
    f.encoder = nullptr;
    gpu::submit(gpu.queue(), g.encoder);
    gpu.present();
    f.target = nullptr;
}

}  // namespace ov::frame
