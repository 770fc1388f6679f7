/*
 * Renders one interface frame into an offscreen texture and reads its pixels back into a Picture.
 * The Picture can count bright-red pixels in a rectangle or be saved as a PNG, and artefact_path
 * says where such pictures go. render_offscreen makes its own GPU context and interface renderer,
 * records a clear pass and then the interface pass on one encoder, submits it, and copies the
 * RGBA8 texture back.
 */
#include "offscreen.hpp"

#include <stb_image_write.h>

#include <cstdlib>

#include "platform/gpu_context.hpp"
#include "support/gpu_readback.hpp"
#include "ui/ui.hpp"

namespace ov::test {

namespace fs = std::filesystem;
using namespace ov::gpu;

int Picture::count_red_above(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h,
                             int threshold) const {
    int n = 0;
    // Both loops stop at the picture's edge as well as at the rectangle's, so a rectangle running
    // past the image counts only its visible part: x0 = 90 and w = 20 on a 100-wide picture scans
    // x 90 to 99.
    for (std::uint32_t y = y0; y < y0 + h && y < height; ++y)
        for (std::uint32_t x = x0; x < x0 + w && x < width; ++x) n += at(x, y)[0] > threshold;
    return n;
}

bool Picture::write_png(const fs::path& path) const {
    std::error_code ec;
    // A failure to create the directory is left in ec and not reported. A missing directory then
    // shows up as stbi_write_png returning 0.
    fs::create_directories(path.parent_path(), ec);
    // Four components per pixel and a stride of width * 4 bytes match the tightly packed rows of
    // rgba.
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

fs::path artefact_path(const std::string& file_name) {
    // CTest names the build tree; run by hand, the test program sits three levels below it.
    fs::path dir;
    if (const char* d = std::getenv("OV_BINARY_DIR"))
        dir = d;
    else
        dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    return dir / "artefacts" / file_name;
}

Result<Picture> render_offscreen(std::uint32_t width, std::uint32_t height,
                                 const std::function<void(ui::UiRenderer&)>& draw, const ClearColor& clear,
                                 const std::string& icons_dir) {
    auto gpu = Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
    if (!gpu) return fail(gpu.error());
    WGPUDevice dev = gpu->device();
    auto ui = ui::UiRenderer::create(*gpu, icons_dir);
    if (!ui) return fail(ui.error());

    Texture2D target = create_texture_2d(dev, {"offscreen target", width, height, gpu->format,
                                               WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc, 1, 1});
    if (!target) return fail("offscreen: no target");
    WGPUTextureView view = target.view.get();

    CommandEncoder encoder = create_encoder(dev, "offscreen");
    // The clear pass is ended and released before the interface records its own pass on the same
    // encoder, because a WebGPU encoder allows only one open pass at a time.
    const WGPURenderPassColorAttachment ca = color_attachment(view, WGPUColor{clear[0], clear[1], clear[2], clear[3]});
    RenderPassEncoder clear_pass = begin_render_pass(encoder.get(), "offscreen clear", {&ca, 1});
    wgpuRenderPassEncoderEnd(clear_pass.get());
    clear_pass.reset();

    (*ui)->begin(width, height);
    draw(**ui);
    // Whether flush recorded a pass is stored in the Picture instead of failing the render.
    const bool ui_pass = (*ui)->flush(dev, encoder.get(), view);

    // The encoder is submitted before the readback, so the texture holds the drawn frame when it
    // is read.
    submit(gpu->queue(), encoder);
    auto pixels = read_rgba8(*gpu, target.texture.get(), width, height);
    if (!pixels) return fail(pixels.error());
    return Picture{width, height, std::move(*pixels), ui_pass, gpu->events().uncaptured_errors};
}

}  // namespace ov::test
