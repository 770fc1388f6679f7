/*
 * Runs one offscreen frame for the renderer tests and returns its pixels as floats that can be
 * checked. render_world makes the colour and depth targets, plus a multisample colour target when
 * the context uses more than one sample. It encodes an optional shadow pass and then the world
 * pass through caller callbacks, submits them, and reads the single-sample colour back into a
 * FloatPicture. The other helpers write PNGs, build a flat quad and orthographic cameras, mirror a
 * camera in x, format device errors and invert the sRGB curve so tests can compute expected
 * values.
 */
#include "world_fixture.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/scene.hpp"
#include "support/gpu_readback.hpp"

namespace ov::test {

// Colour channels are clamped to 0..1 and sRGB-encoded, while alpha, every fourth float (i % 4 ==
// 3), is only clamped before it is scaled to a byte.
bool FloatPicture::write_png(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> bytes(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        float c = std::clamp(rgba[i], 0.0f, 1.0f);
        // Example: linear 0.5 encodes to 1.055 × 0.5^(1/2.4) − 0.055 ≈ 0.735, which is written as
        // byte 188. Values up to 0.0031308 use the linear 12.92 slope instead.
        if (i % 4 != 3) c = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
        bytes[i] = static_cast<std::uint8_t>(std::lround(c * 255.0f));
    }
    std::error_code ec;
    // The error_code overload keeps a failed directory creation from throwing. If the folder still
    // cannot be made, the write below fails and false is returned.
    std::filesystem::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, bytes.data(),
                          static_cast<int>(width * 4)) != 0;
}

// With more than one sample, the world pass draws into msaa and resolves into color. Only color
// has CopySrc, and it is the texture read back, so readback sees single-sample pixels.
Result<FloatPicture> render_world(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                                  const WGPUColor& clear, const PassFn& world_pass, WGPUTextureView shadow_map,
                                  const PassFn& shadow_pass) {
    const WGPUTextureUsage attach = WGPUTextureUsage_RenderAttachment;
    gpu::Texture2D color = gpu::create_texture_2d(
        gpu.device(),
        {"test scene colour", width, height, render::kSceneColorFormat, attach | WGPUTextureUsage_CopySrc, 1, 1});
    gpu::Texture2D msaa =
        gpu.sample_count > 1
            ? gpu::create_texture_2d(gpu.device(), {"test scene msaa", width, height, render::kSceneColorFormat, attach,
                                                    gpu.sample_count, 1})
            : gpu::Texture2D{};
    gpu::Texture2D depth = gpu::create_texture_2d(
        gpu.device(), {"test scene depth", width, height, render::kSceneDepthFormat, attach, gpu.sample_count, 1});
    if (!color || !depth) return fail("test targets not created");

    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
    // The shadow pass runs only when both a map view and a callback are given. It has a depth
    // attachment and no colour attachments, and it is encoded ahead of the world pass in the same
    // encoder.
    if (shadow_map && shadow_pass) {
        const auto d = gpu::depth_attachment(shadow_map);
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "sun shadow pass", {}, &d);
        shadow_pass(pass.get());
        wgpuRenderPassEncoderEnd(pass.get());
    }
    {
        const auto c = msaa ? gpu::color_attachment(msaa.view.get(), clear, color.view.get())
                            : gpu::color_attachment(color.view.get(), clear);
        const auto d = gpu::depth_attachment(depth.view.get());
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "world pass", {&c, 1}, &d);
        world_pass(pass.get());
        wgpuRenderPassEncoderEnd(pass.get());
    }
    gpu::submit(gpu.queue(), encoder);
    auto floats = read_rgba16f(gpu, color.texture.get(), width, height);
    if (!floats) return fail(floats.error());
    return FloatPicture{width, height, std::move(*floats)};
}

zone::ZoneMesh flat_quad(float y, float half, const zone::MaterialDef& material) {
    zone::ZoneMesh mesh;
    // Corners run (−h, +h), (+h, +h), (+h, −h), (−h, −h) in x-z. Indices 0,1,2 and 0,2,3 split the
    // square into two triangles along the 0–2 diagonal.
    const float corners[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        render::Vertex v;
        v.position = {corners[i][0], y, corners[i][1]};
        v.normal = {0, 1, 0};
        v.uv = {uvs[i][0], uvs[i][1]};
        v.color = {0, 0, 0, 1};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.materials.push_back(material);
    mesh.sub_meshes.push_back({{}, 0, 0, 6, true});
    mesh.compute_bounds();
    return mesh;
}

// Left-multiplying by scale(−1, 1, 1) negates clip x. This flips the image left to right and
// reverses the on-screen winding of every triangle.
glm::mat4 mirrored(const glm::mat4& view_proj) { return glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * view_proj; }

glm::mat4 top_down(float height, float half) {
    return glm::orthoRH_ZO(-half, half, -half, half, 0.1f, 2.0f * height) *
           glm::lookAtRH(glm::vec3(0, height, 0), glm::vec3(0), glm::vec3(0, 0, -1));
}

glm::mat4 bottom_up(float depth, float half) {
    return glm::orthoRH_ZO(-half, half, -half, half, 0.1f, 2.0f * depth) *
           glm::lookAtRH(glm::vec3(0, -depth, 0), glm::vec3(0), glm::vec3(0, 0, -1));
}

std::string device_errors(const gpu::Context& gpu) {
    return gpu.events().uncaptured_errors ? "device errors: " + gpu.events().last_error + "\n" : std::string();
}

// This inverts the curve in write_png: 0.5 decodes to ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
float decode_srgb(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

}  // namespace ov::test
