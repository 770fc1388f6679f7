// GPU objects of the interface renderer and the texture helpers. Include from .cpp files only: it
// pulls in the GPU header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/gpu_context.hpp"

namespace ov::ui {

struct TextureBinding {
    gpu::BindGroup bind_group;  ///< empty when registered without a GPU
};

struct UiGpu {
    gpu::BindGroupLayout layout;
    gpu::Sampler sampler;
    gpu::BindGroup atlas_bind_group, serif_bind_group;
    gpu::AsyncRenderPipeline pipeline;
};

/// A sampled sRGB texture of width x height RGBA bytes. A wrong byte count, a zero side or a side
/// above the device's maximum is skipped with a warning (none returned) instead of failing the
/// texture creation.
std::optional<gpu::TextureView> upload_texture(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgba);

/// Decodes an image file (format by its contents) into an uploaded texture; none on any error.
std::optional<gpu::TextureView> load_png(const gpu::Context& gpu, const std::string& path);

}  // namespace ov::ui
