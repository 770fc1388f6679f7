// Offscreen world passes for the renderer tests: a scene-format colour target (RGBA16Float,
// copyable) with a Depth32Float depth of the context's sample count, an optional sun shadow pass
// first, and the colour read back as linear floats. Small meshes and cameras to draw with.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "common/result.hpp"
#include "platform/gpu_context.hpp"
#include "world/zone_mesh.hpp"

namespace ov::test {

struct FloatPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<float> rgba;  ///< linear, 4 floats a pixel

    std::array<float, 4> at(std::uint32_t x, std::uint32_t y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    std::array<float, 4> centre() const { return at(width / 2, height / 2); }
    /// Encodes to sRGB bytes and writes a PNG.
    bool write_png(const std::filesystem::path& path) const;
};

/// The world pass's clear colour in the renderer tests (linear), unlike anything they draw.
inline constexpr WGPUColor kClear{0.1, 0.2, 0.3, 1.0};

using PassFn = std::function<void(WGPURenderPassEncoder)>;

/// One frame: the shadow pass into `shadow_map` (when given), then the world pass cleared to
/// `clear` (linear), then the readback.
Result<FloatPicture> render_world(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                                  const WGPUColor& clear, const PassFn& world_pass,
                                  WGPUTextureView shadow_map = nullptr, const PassFn& shadow_pass = {});

/// A square in the x-z plane at height `y`, half-size `half`, counter-clockwise seen from
/// above, normal up, uv 0..1, baked light (0, 0, 0, 1), with one material.
zone::ZoneMesh flat_quad(float y, float half, const zone::MaterialDef& material);

/// The client's world camera mirrors x; these cameras do the same.
glm::mat4 mirrored(const glm::mat4& view_proj);
/// Looking straight down from `height` at the origin over a square of half-size `half`.
glm::mat4 top_down(float height, float half);
/// Looking straight up from below the origin.
glm::mat4 bottom_up(float depth, float half);

/// Device errors so far as a failure line, or nothing.
std::string device_errors(const gpu::Context& gpu);

/// Linear value of an encoded colour channel (the shader's decode).
float decode_srgb(float c);

}  // namespace ov::test
