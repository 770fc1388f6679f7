/*
 * Fits and uploads the sun's light uniform, and keeps the point lights in a storage buffer.
 * `Sun::create` makes the uniform, the shadow map, its comparison sampler, the light buffer and
 * two bind-group layouts. From then on `uniform_` is the CPU copy that each change writes to the
 * GPU. `set` refits the matrix and parameters using the stored environment colours, while
 * `set_world_environment` patches only the colours. `set_dynamic_lights` appends per-call lights
 * to the zone lights from `set_point_lights`, and `upload_point_lights` skips a list equal to the
 * last one uploaded.
 */
#include "render/shadow.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/shadow_internal.hpp"

namespace ov::shadow {

namespace {

std::array<float, 4> with_w(const glm::vec3& v) { return {v.x, v.y, v.z, 0.0f}; }

void put_colours(LightUniform& u, const EnvironmentColours& c) {
    u.ambient = with_w(c.ambient);
    u.directional = with_w(c.directional);
    u.special = with_w(c.special);
}

}  // namespace

LightUniform LightUniform::initial(std::uint32_t size) {
    LightUniform u;
    // params[2] is one shadow-map texel in UV, 1/size. Size 0 counts as 1; a 2048 map gives about
    // 0.000488.
    u.params[2] = 1.0f / static_cast<float>(std::max(size, 1u));
    return u;
}

glm::vec3 sun_direction(const glm::vec3& direction) {
    // A zero or non-finite input makes d NaN or non-finite, which the test below catches; it then
    // returns the fixed direction (0.4, 1, 0.3), normalised.
    const glm::vec3 d = direction / std::sqrt(glm::dot(direction, direction));
    const float len2 = glm::dot(d, d);
    if (!std::isfinite(len2) || !(len2 >= 1e-6f)) return glm::normalize(glm::vec3(0.4f, 1.0f, 0.3f));
    return d;
}

LightUniform fit_light(const glm::vec3& focus, const glm::vec3& direction, bool enabled, float radius, float strength,
                       std::uint32_t size, const EnvironmentColours& colours) {
    const glm::vec3 d = sun_direction(direction);
    // lookAt cannot use an up vector parallel to the view line, so a nearly vertical sun (|y| >
    // 0.95) takes +z as up.
    const glm::vec3 up = std::fabs(d.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye sits 2 × radius from the focus along the sun direction, and depth runs from 0.05 to
    // 4 × radius, so the focus lies mid-range. Radius 50 gives an eye 100 units away, a 100 × 100
    // box and a far plane at 200.
    const glm::vec3 eye = focus + d * (2.0f * radius);
    const glm::mat4 view = glm::lookAtRH(eye, focus, up);
    const glm::mat4 proj = glm::orthoRH_ZO(-radius, radius, -radius, radius, 0.05f, 4.0f * radius);
    LightUniform u;
    std::copy_n(glm::value_ptr(proj * view), 16, u.light_vp.begin());
    u.sun_dir = with_w(d);
    // NaN strength is no strength: clamp would pass it through.
    u.params = {strength > 0.0f ? std::min(strength, 1.0f) : 0.0f, kShadowDepthBias,
                1.0f / static_cast<float>(std::max(size, 1u)), enabled ? 1.0f : 0.0f};
    // The colours come from the stored environment, so a refit keeps what `set_world_environment`
    // last set.
    put_colours(u, colours);
    return u;
}

Result<void> check_environment(const EnvironmentColours& c) {
    // Any NaN, infinite or negative component in any of the three colours rejects the whole set.
    for (const glm::vec3& v : {c.ambient, c.special, c.directional})
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(v[i]) || v[i] < 0.0f) return fail("invalid ambient/directional color");
    return {};
}

bool same_lights(std::span<const lighting::PointLight> a, std::span<const lighting::PointLight> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto& x = a[i];
        const auto& y = b[i];
        for (int k = 0; k < 3; ++k)
            if (!(x.position[k] == y.position[k]) || !(x.color[k] == y.color[k])) return false;
        if (!(x.radius == y.radius) || !(x.extra == y.extra)) return false;
    }
    return true;
}

Result<Sun> Sun::create(const gpu::Context& ctx, std::uint32_t size) {
    WGPUDevice device = ctx.device();
    Sun sun;
    sun.size_ = std::max(size, 1u);
    sun.uniform_ = LightUniform::initial(sun.size_);
    sun.shared_lights_ = std::make_shared<std::vector<lighting::PointLight>>();
    sun.environment_ = std::make_shared<EnvironmentColours>();
    sun.gpu_ = std::make_unique<SunGpu>();
    SunGpu& g = *sun.gpu_;

    g.uniform = gpu::create_buffer_with(device, "sun light uniform", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                        std::span<const LightUniform>(&sun.uniform_, 1));
    g.shadow_map =
        gpu::create_texture_2d(device, {"sun shadow map", sun.size_, sun.size_, WGPUTextureFormat_Depth32Float,
                                        WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding, 1, 1});

    g.compare_sampler = gpu::create_linear_sampler(device, "sun shadow cmp", WGPUAddressMode_ClampToEdge,
                                                   WGPUMipmapFilterMode_Nearest, WGPUCompareFunction_LessEqual);

    // The header reads zero lights until the first upload.
    g.point_lights = gpu::create_buffer(device, "original zone point lights",
                                        WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst, kPointLightBufferBytes);

    // Binding 0 is the light uniform (vertex and fragment stages), 1 the shadow map as a depth
    // texture, 2 its comparison sampler, and 3 the point-light storage, read in the vertex stage.
    WGPUBindGroupLayoutEntry sample[4]{};
    sample[0].binding = 0;
    sample[0].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    sample[0].buffer.type = WGPUBufferBindingType_Uniform;
    sample[1].binding = 1;
    sample[1].visibility = WGPUShaderStage_Fragment;
    sample[1].texture.sampleType = WGPUTextureSampleType_Depth;
    sample[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    sample[2].binding = 2;
    sample[2].visibility = WGPUShaderStage_Fragment;
    sample[2].sampler.type = WGPUSamplerBindingType_Comparison;
    sample[3].binding = 3;
    sample[3].visibility = WGPUShaderStage_Vertex;
    sample[3].buffer.type = WGPUBufferBindingType_ReadOnlyStorage;
    g.sample_layout = gpu::create_bind_group_layout(device, "sun sample bgl", sample);

    WGPUBindGroupLayoutEntry light[1]{};
    light[0].binding = 0;
    light[0].visibility = WGPUShaderStage_Vertex;
    light[0].buffer.type = WGPUBufferBindingType_Uniform;
    g.light_layout = gpu::create_bind_group_layout(device, "sun light bgl", light);

    if (!g.uniform || !g.shadow_map || !g.compare_sampler || !g.point_lights || !g.sample_layout || !g.light_layout)
        return fail("sun: GPU objects could not be created");
    return sun;
}

Sun::Sun(Sun&&) noexcept = default;
Sun& Sun::operator=(Sun&&) noexcept = default;
Sun::~Sun() = default;

WGPUTextureViewImpl* Sun::shadow_map_view() const { return gpu_->shadow_map.view.get(); }

void Sun::write_uniform(WGPUQueueImpl* queue) {
    wgpuQueueWriteBuffer(queue, gpu_->uniform.get(), 0, &uniform_, sizeof uniform_);
}

void Sun::set(WGPUQueueImpl* queue, const glm::vec3& focus, const glm::vec3& direction, bool enabled, float radius,
              float strength) {
    uniform_ = fit_light(focus, direction, enabled, radius, strength, size_, *environment_);
    write_uniform(queue);
}

Result<void> Sun::set_world_environment(WGPUQueueImpl* queue, const glm::vec3& ambient, const glm::vec3& special,
                                        const glm::vec3& directional) {
    const EnvironmentColours colours{ambient, special, directional};
    // Validation comes first, so rejected colours leave both the stored environment and the GPU
    // copy unchanged.
    if (auto ok = check_environment(colours); !ok) return ok;
    *environment_ = colours;
    put_colours(uniform_, colours);
    // The 48 bytes are three four-float colours from `ambient` on. This relies on the three colour
    // fields lying back to back in `LightUniform`.
    wgpuQueueWriteBuffer(queue, gpu_->uniform.get(), offsetof(LightUniform, ambient), &uniform_.ambient, 48);
    return {};
}

Result<void> Sun::set_environment(WGPUQueueImpl* queue, const glm::vec3& ambient, const glm::vec3& directional) {
    return set_world_environment(queue, ambient, glm::vec3(0.0f), directional);
}

Result<void> Sun::upload_point_lights(WGPUQueueImpl* queue, std::span<const lighting::PointLight> lights) {
    // With too many lights the cache is cleared and a zero count is written, so the header reads
    // no lights. The next valid list is then uploaded even if it matches the old one.
    if (lights.size() > kMaxPointLights) {
        shared_lights_->clear();
        const std::uint32_t header[4]{};
        wgpuQueueWriteBuffer(queue, gpu_->point_lights.get(), 0, header, sizeof header);
        return fail(fmt::format("{} source lights exceed the 4096-light GPU allocation", lights.size()));
    }
    // Comparing against the last uploaded list saves both buffer writes when the lights have not
    // changed.
    if (same_lights(lights, *shared_lights_)) return {};
    shared_lights_->assign(lights.begin(), lights.end());
    // A 16-byte header holds the count first; the lights start at `kPointLightHeaderBytes`. An
    // empty list writes only the header, with count 0.
    const std::uint32_t header[4]{static_cast<std::uint32_t>(lights.size()), 0, 0, 0};
    wgpuQueueWriteBuffer(queue, gpu_->point_lights.get(), 0, header, sizeof header);
    if (!lights.empty())
        wgpuQueueWriteBuffer(queue, gpu_->point_lights.get(), kPointLightHeaderBytes, lights.data(),
                             lights.size_bytes());
    return {};
}

Result<void> Sun::set_point_lights(WGPUQueueImpl* queue, std::span<const lighting::PointLight> lights) {
    // The zone lights are cleared before the upload, so after a failure `set_dynamic_lights`
    // builds on no zone lights.
    zone_lights_.clear();
    auto r = upload_point_lights(queue, lights);
    if (r) zone_lights_.assign(lights.begin(), lights.end());
    return r;
}

Result<void> Sun::set_dynamic_lights(WGPUQueueImpl* queue, std::span<const lighting::PointLight> lights) {
    // Zone lights come first, then the dynamic ones, and the scratch vector keeps its capacity
    // between calls. Together they must stay within the light limit, or the whole upload fails.
    dynamic_scratch_.assign(zone_lights_.begin(), zone_lights_.end());
    dynamic_scratch_.insert(dynamic_scratch_.end(), lights.begin(), lights.end());
    return upload_point_lights(queue, dynamic_scratch_);
}

}  // namespace ov::shadow
