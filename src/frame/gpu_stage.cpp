#include "frame/gpu_stage.hpp"

#include "render/scene.hpp"
#include "render/sky_renderer.hpp"

namespace ov::frame {

std::variant<GpuFrame, gpu::SurfaceError> acquire(const gpu::Context& gpu) {
    GpuFrame g;
    g.image = gpu.acquire();
    if (g.image.error) return *g.image.error;
    g.encoder = gpu::create_encoder(gpu.device(), "frame");
    return g;
}

void attach(FrameContext& f, GpuFrame& g) {
    f.encoder = g.encoder.get();
    f.target = g.image.view.get();
}

void sky_pass(const FrameContext& f, sky::Sky* sky, WGPUDevice device) {
    if (!sky || !f.encoder) return;
    sky->prepare(device, f.encoder, f.width, f.height);
}

void shadow_pass(const FrameContext& f, bool shadows_setting) {
    if (!f.in_world || !shadows_setting) return;
    // The sun's shadow map and its depth-only draws join here.
}

void world_pass(const FrameContext& f, const render::Scene& scene, const sky::Sky* sky) {
    if (!f.encoder) return;
    const ClearColor c = world_clear_color(f);
    const render::SceneAttachments a = scene.world_attachments(WGPUColor{c[0], c[1], c[2], c[3]});
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(f.encoder, "world pass", {&a.color, 1}, &a.depth);
    if (sky && f.in_world) sky->draw(pass.get());
    // In world the zone, doors, objects, blobs, skinned renderers and the transparent queue
    // draw here; in the other phases the pass only clears.
    wgpuRenderPassEncoderEnd(pass.get());
}

void post_processing(const FrameContext& f, const render::Scene& scene) {
    if (!f.encoder || !f.target) return;
    scene.composite(f.encoder, f.target);
}

void preview_pass(const FrameContext& /*f*/, std::uint8_t open_window, bool character_select) {
    if (open_window != 1 && !character_select) return;
    // The preview renderer and the player's model join here.
}

void submit_and_present(const gpu::Context& gpu, FrameContext& f, GpuFrame& g) {
    f.encoder = nullptr;
    gpu::submit(gpu.queue(), g.encoder);
    gpu.present();
    f.target = nullptr;
}

}  // namespace ov::frame
