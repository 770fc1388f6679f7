/*
 * Turns material descriptions into GPU textures and bind groups. material_bind_groups picks the
 * frame paths and calls material_texture for each one. material_texture finds and decodes the file
 * through load_rgba, then uploads it with upload_rgba, which checks the pixel count, shrinks
 * oversized images to the device limit and writes a CPU-built mip chain level by level. Every
 * failure falls back to a one-pixel texture. The ZVF normal map, environment map and uniform are
 * built once per material and shared by all of its frame bind groups.
 */
#include "render/material_gpu.hpp"

#include <algorithm>

#include "common/read_file.hpp"
#include "render/render_log.hpp"
#include "world/zone_mesh.hpp"
#include "world/zvf_texture.hpp"

namespace ov::render {

namespace fs = std::filesystem;

namespace {

gpu::TextureView upload_pixel(const gpu::Context& ctx, const std::array<std::uint8_t, 4>& pixel) {
    return upload_rgba(ctx, 1, 1, pixel);
}

/// Writes one level of a texture (4 x width bytes a row).
void write_level(WGPUQueue queue, WGPUTexture texture, std::uint32_t level, const RgbaImage& image) {
    // Rows are exactly 4 x width bytes with no padding; wgpuQueueWriteTexture, unlike a
    // buffer-to-texture copy, does not require 256-byte row alignment, so small levels such as 3 x
    // 1 go straight from the image buffer.
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = texture;
    dst.mipLevel = level;
    dst.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    layout.bytesPerRow = 4 * image.width;
    layout.rowsPerImage = image.height;
    const WGPUExtent3D extent{image.width, image.height, 1};
    wgpuQueueWriteTexture(queue, &dst, image.pixels.data(), image.pixels.size(), &layout, &extent);
}

/// An auxiliary map of a ZVF material: the file as is (no directory join, no pool), else the
/// neutral pixel with an error line.
gpu::TextureView auxiliary_map(const gpu::Context& ctx, const std::optional<fs::path>& path,
                               const std::array<std::uint8_t, 4>& fallback) {
    // A missing path is not an error, so the neutral pixel stands in silently; only a path that
    // fails to load is logged.
    if (!path) return upload_pixel(ctx, fallback);
    auto image = load_rgba(*path);
    if (image) return upload_rgba(ctx, image->width, image->height, image->pixels);
    render_log().error("Original auxiliary texture {}: {}", path->string(), image.error());
    return upload_pixel(ctx, fallback);
}

}  // namespace

gpu::TextureView upload_rgba(const gpu::Context& ctx, std::uint32_t width, std::uint32_t height,
                             std::span<const std::uint8_t> pixels) {
    RgbaImage image{width, height, {}};
    // Catches both a zero side and a wrong byte count (for example 4 x 4 with 60 bytes instead of
    // 64), so the upload never reads past the span.
    if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height * 4) {
        render_log().warn("material texture {}x{} with {} bytes replaced by white", width, height, pixels.size());
        image = {1, 1, {kWhitePixel.begin(), kWhitePixel.end()}};
    } else {
        image.pixels.assign(pixels.begin(), pixels.end());
    }
    // A limit of 0 skips the shrink.
    const std::uint32_t max_side = ctx.limits.max_texture_side;
    if (max_side && (image.width > max_side || image.height > max_side)) {
        render_log().warn("material texture {}x{} exceeds the device's largest side {}; downscaled", image.width,
                          image.height, max_side);
        image = fit_within(std::move(image), max_side);
    }
    // The count is taken after any shrink, so the chain matches the texture actually created; 256
    // x 64 gives 9 levels, down to 1 x 1.
    const std::uint32_t levels = mip_level_count(image.width, image.height);
    auto texture =
        gpu::create_texture_2d(ctx.device(), {"material tex", image.width, image.height, WGPUTextureFormat_RGBA8Unorm,
                                              WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst, 1, levels});
    // If creation fails the caller gets an empty view, not an error.
    if (!texture) return {};
    write_level(ctx.queue(), texture.texture.get(), 0, image);
    // Each level is filtered from the one before it, so the levels must be written in this order.
    for (std::uint32_t level = 1; level < levels; ++level) {
        image = next_mip_level(image);
        write_level(ctx.queue(), texture.texture.get(), level, image);
    }
    // The view keeps the texture alive after the texture handle is dropped.
    return std::move(texture.view);
}

Result<RgbaImage> load_rgba(const fs::path& path) {
    // A file above kMaxTextureFileBytes is refused before decoding, and the given message becomes
    // the error.
    auto bytes = read_file::whole(path.string(), kMaxTextureFileBytes, "image file too large");
    if (!bytes) return fail(bytes.error());
    auto decoded = zvf_texture::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!decoded) return fail(decoded.error());
    return RgbaImage{decoded->width, decoded->height, decoded->to_rgba8()};
}

gpu::TextureView material_texture(const gpu::Context& ctx, const fs::path& texture_dir,
                                  const zone::MaterialDef& material) {
    // A material with no texture path gets plain white and no warning.
    if (!material.texture) return upload_pixel(ctx, kWhitePixel);
    const fs::path path = texture_file(texture_dir, *material.texture);
    // A file that is there but cannot be used (damaged, or larger than a texture may be) says
    // why; "not found" is said only when neither place has a file.
    bool refused = false;
    const auto try_load = [&](const fs::path& file) -> std::optional<RgbaImage> {
        auto image = load_rgba(file);
        if (image) return std::move(*image);
        // Tells a file that exists but failed apart from one that is absent; the error_code
        // overload keeps exists from throwing.
        if (std::error_code ec; fs::exists(file, ec)) {
            render_log().warn("texture {:?}: {}", file.string(), image.error());
            refused = true;
        }
        return std::nullopt;
    };
    auto image = try_load(path);
    // The pool is tried whenever the first load fails, even when the zone file exists but was
    // refused; a refused file logs its own warning and suppresses the "not found" line.
    if (!image)
        if (const auto pooled = pool_file(texture_dir, *material.texture)) image = try_load(*pooled);
    if (image) return upload_rgba(ctx, image->width, image->height, image->pixels);
    if (!refused) render_log().warn("texture {:?}: not found (zone dir or shared pool)", path.string());
    return upload_pixel(ctx, kWhitePixel);
}

std::vector<gpu::BindGroup> material_bind_groups(const gpu::Context& ctx, const fs::path& texture_dir,
                                                 const zone::MaterialDef& material, WGPUBindGroupLayout layout,
                                                 WGPUSampler sampler, WGPUBuffer factor, std::optional<ZvfMaps> zvf) {
    gpu::TextureView normal_map, environment_map;
    gpu::Buffer zvf_uniform;
    if (zvf) {
        ZvfUniform values{0, 0, 0, 0};
        // Real maps and shader values are used only when the material has ZVF data and source
        // shaders are on; otherwise neutral pixels and an all-zero uniform still fill the layout's
        // three extra bindings.
        if (material.zvf && zvf->source_shaders) {
            normal_map = auxiliary_map(ctx, material.zvf->normal, kZvfNormalPixel);
            environment_map = auxiliary_map(ctx, material.zvf->environment, kZvfEnvironmentPixel);
            // The shader kind goes through its integer value into a float, so kind 2 becomes 2.0f.
            values = {static_cast<float>(static_cast<int>(material.zvf->shader)), material.zvf->shininess,
                      material.zvf->environment_strength, 0.0f};
        } else {
            normal_map = upload_pixel(ctx, kZvfNormalPixel);
            environment_map = upload_pixel(ctx, kZvfEnvironmentPixel);
        }
        zvf_uniform = gpu::create_buffer_with(ctx.device(), "source ZVF material", WGPUBufferUsage_Uniform,
                                              std::span<const float>(values));
    }

    // Animation frames replace the base texture. An empty frame list falls back to the single base
    // texture, which may itself be absent and then draws white, so the result always has one group
    // or more.
    std::vector<std::optional<fs::path>> frames;
    if (material.texture_animation && !material.texture_animation->frames.empty())
        frames.assign(material.texture_animation->frames.begin(), material.texture_animation->frames.end());
    else
        frames.push_back(material.texture);

    std::vector<gpu::BindGroup> groups;
    groups.reserve(frames.size());
    // The copy's texture is swapped for each frame, so material_texture can be reused unchanged.
    zone::MaterialDef frame_material = material;
    for (const auto& path : frames) {
        frame_material.texture = path;
        const gpu::TextureView view = material_texture(ctx, texture_dir, frame_material);
        WGPUBindGroupEntry entries[6]{};
        entries[0].binding = 0;
        entries[0].textureView = view.get();
        entries[1].binding = 1;
        entries[1].sampler = sampler;
        entries[2].binding = 2;
        entries[2].buffer = factor;
        entries[2].size = WGPU_WHOLE_SIZE;
        // Three entries without ZVF and six with it; this count must match the layout the caller
        // passed.
        std::size_t count = 3;
        if (zvf) {
            entries[3].binding = 3;
            entries[3].textureView = normal_map.get();
            entries[4].binding = 4;
            entries[4].textureView = environment_map.get();
            entries[5].binding = 5;
            entries[5].buffer = zvf_uniform.get();
            entries[5].size = WGPU_WHOLE_SIZE;
            count = 6;
        }
        WGPUBindGroupDescriptor d{};
        d.label = gpu::sv("material frame");
        d.layout = layout;
        d.entryCount = count;
        d.entries = entries;
        groups.emplace_back(wgpuDeviceCreateBindGroup(ctx.device(), &d));
    }
    return groups;
}

}  // namespace ov::render
