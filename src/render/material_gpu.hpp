// Material textures and bind groups on the GPU, for the world and skinned renderers. Include
// from .cpp files only: it pulls in the GPU header.
//
// Nothing is cached: every renderer build loads and uploads its textures again, and each frame
// of each material is its own texture. Missing or broken images never fail a renderer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/gpu_context.hpp"
#include "render/material_textures.hpp"

namespace ov::zone {
struct MaterialDef;
}

namespace ov::render {

/// What a skinned renderer asks for besides the base colour: the ZVF normal and environment
/// maps and their uniform. `source_shaders` is whether the user asked for the ZVF pixel
/// equations (ZVF_SOURCE_SHADERS exactly "1", read by the application at start-up).
struct ZvfMaps {
    bool source_shaders = false;
};

/// The "source ZVF material" uniform: shader kind, shininess, environment strength, 0.
using ZvfUniform = std::array<float, 4>;

/// An RGBA8 unorm texture ("material tex") with a CPU-built mip chain, and its default view.
/// A wrong byte count or a zero side gives the white pixel; an image larger than the device's
/// largest 2-D texture is halved until it fits. Both are logged.
gpu::TextureView upload_rgba(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                             std::span<const std::uint8_t> pixels);

/// The decoded image file as 8-bit RGBA, or the decoder's error text.
Result<RgbaImage> load_rgba(const std::filesystem::path& path);

/// A material's base-colour texture: its own file, else the shared pool's, else white with a
/// warning.
gpu::TextureView material_texture(const gpu::Context& gpu, const std::filesystem::path& texture_dir,
                                  const zone::MaterialDef& material);

/// One "material frame" bind group per texture-animation frame (one without animation) on the
/// caller's material layout: texture, sampler, factor buffer, and with `zvf` the ZVF normal
/// map, environment map and uniform. Never empty.
std::vector<gpu::BindGroup> material_bind_groups(const gpu::Context& gpu, const std::filesystem::path& texture_dir,
                                                 const zone::MaterialDef& material, WGPUBindGroupLayout layout,
                                                 WGPUSampler sampler, WGPUBuffer factor,
                                                 std::optional<ZvfMaps> zvf = std::nullopt);

}  // namespace ov::render
