/*
 * Builds the GPU side of a world renderer and records its draws. Pipelines and layouts are built
 * once per sun and sample count and cached in the sun's pipeline table, then shared by every
 * renderer through `WorldPipelines`. `create` uploads one mesh: the camera uniform, a factor
 * buffer and per-frame bind groups for each material, one selected-lights record per draw, and the
 * vertex and index buffers. Per frame, the setters write parts of the camera uniform, animation
 * frames, morph vertices and light records, and store the matrix that `draw_is_visible` culls
 * with. The recording methods then read `draws_`, `materials_` and `regions_`; the world pass
 * gives each draw its own index as first instance, which is also its record's index in the
 * selected-lights buffer.
 */
#include "render/world_renderer.hpp"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu_context.hpp"
#include "render/material_gpu.hpp"
#include "render/render_log.hpp"
#include "render/scene.hpp"
#include "render/shadow_internal.hpp"
#include "render/world_shader.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {

namespace {

/// The world vertex layout: position, normal, texture coordinate, baked light.
struct VertexLayout {
    // Shader locations 0 to 3 at byte offsets 0, 12, 24 and 32: position and normal take three
    // floats each, the texture coordinate two and the baked light four. The stride is
    // `sizeof(Vertex)`.
    WGPUVertexAttribute attributes[4]{{nullptr, WGPUVertexFormat_Float32x3, 0, 0},
                                      {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
                                      {nullptr, WGPUVertexFormat_Float32x2, 24, 2},
                                      {nullptr, WGPUVertexFormat_Float32x4, 32, 3}};
    // `layout` points at this object's own `attributes`, so a copy would point at the original's
    // array; copying is deleted for that reason.
    WGPUVertexBufferLayout layout{nullptr, WGPUVertexStepMode_Vertex, sizeof(Vertex), 4, attributes};
    VertexLayout() = default;
    VertexLayout(const VertexLayout&) = delete;
};

// Everything that differs between the four world pipelines. A null fragment entry gives a
// depth-only pipeline; a fragment entry with a null blend gives a fragment stage with no colour
// target, which only decides which fragments survive.
struct WorldPipelineSpec {
    const char* label;
    WGPUPipelineLayout layout;
    WGPUShaderModule module;
    const char* vertex_entry;
    const char* fragment_entry;   ///< null: no fragment stage
    const WGPUBlendState* blend;  ///< null: no colour target
    bool depth_write;
    std::int32_t depth_bias;
    float depth_bias_slope;
    std::uint32_t sample_count;
};

gpu::AsyncRenderPipeline make_world_pipeline(const gpu::Context& ctx, const WorldPipelineSpec& s) {
    // `pd.vertex.buffers` points into this local, so it must outlive the `create_render_pipeline`
    // call at the end.
    const VertexLayout vertices;
    WGPUColorTargetState target{};
    target.format = kSceneColorFormat;
    target.blend = s.blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = s.module;
    // With no fragment entry the empty name is never used, because `pd.fragment` stays null.
    frag.entryPoint = gpu::sv(s.fragment_entry ? s.fragment_entry : "");
    // Shadow pipelines pass no blend, so their fragment stage writes no colour.
    frag.targetCount = s.blend ? 1 : 0;
    frag.targets = s.blend ? &target : nullptr;
    WGPUDepthStencilState depth{};
    depth.format = kSceneDepthFormat;
    depth.depthWriteEnabled = s.depth_write ? WGPUOptionalBool_True : WGPUOptionalBool_False;
    // Strictly nearer fragments win, so a fragment at the same depth as what is already stored is
    // rejected.
    depth.depthCompare = WGPUCompareFunction_Less;
    depth.depthBias = s.depth_bias;
    depth.depthBiasSlopeScale = s.depth_bias_slope;
    // In WebGPU a clamp of zero leaves the bias unclamped.
    depth.depthBiasClamp = 0.0f;
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv(s.label);
    pd.layout = s.layout;
    pd.vertex.module = s.module;
    pd.vertex.entryPoint = gpu::sv(s.vertex_entry);
    pd.vertex.bufferCount = 1;
    pd.vertex.buffers = &vertices.layout;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.stripIndexFormat = WGPUIndexFormat_Undefined;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    // Both faces are rasterised.
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.depthStencil = &depth;
    pd.multisample.count = s.sample_count;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = s.fragment_entry ? &frag : nullptr;
    return gpu::create_render_pipeline(ctx, pd);
}

}  // namespace

/// What every world renderer of one sun and sample count draws with.
struct WorldPipelines {
    gpu::BindGroupLayout camera_layout;
    gpu::BindGroupLayout material_layout;
    gpu::BindGroupLayout lights_layout;
    gpu::Sampler sampler;
    gpu::ShaderModule shader, shadow_shader;
    gpu::PipelineLayout pipeline_layout, shadow_pipeline_layout, depth_pipeline_layout;
    gpu::AsyncRenderPipeline opaque, transparent;
    gpu::AsyncRenderPipeline shadow;        ///< casters whose alpha test may discard
    gpu::AsyncRenderPipeline shadow_depth;  ///< every other caster: no fragment stage

    static Result<std::shared_ptr<const WorldPipelines>> create(const gpu::Context& ctx, const shadow::SunGpu& sun);
};

// Layouts, shaders and pipelines for one sun and sample count. The world layout's groups are 0
// camera, 1 material, 2 sun sample and 3 selected lights, matching the group indices the draw
// methods bind. The shadow layout has 0 sun light and 1 material; the depth-only layout has group
// 0 alone.
Result<std::shared_ptr<const WorldPipelines>> WorldPipelines::create(const gpu::Context& ctx,
                                                                     const shadow::SunGpu& sun) {
    WGPUDevice device = ctx.device();
    auto p = std::make_shared<WorldPipelines>();
    WGPUBindGroupLayoutEntry camera_entry{};
    camera_entry.binding = 0;
    // The fragment stage also reads the camera block, for position, fog and time.
    camera_entry.visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    camera_entry.buffer.type = WGPUBufferBindingType_Uniform;
    p->camera_layout = gpu::create_bind_group_layout(device, "camera bgl", std::span(&camera_entry, 1));

    WGPUBindGroupLayoutEntry material_entries[3]{};
    material_entries[0].binding = 0;
    material_entries[0].visibility = WGPUShaderStage_Fragment;
    material_entries[0].texture.sampleType = WGPUTextureSampleType_Float;
    material_entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    material_entries[1].binding = 1;
    material_entries[1].visibility = WGPUShaderStage_Fragment;
    material_entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
    material_entries[2].binding = 2;
    // The material factor is visible to the vertex stage as well as the fragment stage.
    material_entries[2].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    material_entries[2].buffer.type = WGPUBufferBindingType_Uniform;
    p->material_layout = gpu::create_bind_group_layout(device, "material bgl", material_entries);
    p->sampler =
        gpu::create_linear_sampler(device, "repeat-linear", WGPUAddressMode_Repeat, WGPUMipmapFilterMode_Linear);

    WGPUBindGroupLayoutEntry lights_entry{};
    lights_entry.binding = 0;
    // Only the vertex stage reads the selected lights.
    lights_entry.visibility = WGPUShaderStage_Vertex;
    lights_entry.buffer.type = WGPUBufferBindingType_ReadOnlyStorage;
    p->lights_layout = gpu::create_bind_group_layout(device, "world selected lights", std::span(&lights_entry, 1));

    p->shader = gpu::create_shader_module(device, "world shader", world_shader_wgsl());
    const WGPUBindGroupLayout world_groups[4]{p->camera_layout.get(), p->material_layout.get(), sun.sample_layout.get(),
                                              p->lights_layout.get()};
    p->pipeline_layout = gpu::create_pipeline_layout(device, "world pl", world_groups);
    // Opaque colour replaces whatever was there.
    const WGPUBlendState replace{{WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero},
                                 {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero}};
    // Colour is blended as source-alpha over the destination; alpha adds the source alpha to the
    // destination alpha scaled by one minus source alpha.
    const WGPUBlendState blend{{WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha},
                               {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha}};
    p->opaque = make_world_pipeline(ctx, {"world opaque pipeline", p->pipeline_layout.get(), p->shader.get(), "vs_main",
                                          "fs_main", &replace, true, 0, 0.0f, ctx.sample_count});
    // Translucent draws test depth but do not write it, so translucent surfaces behind one another
    // stay visible.
    p->transparent = make_world_pipeline(ctx, {"world transparent pipeline", p->pipeline_layout.get(), p->shader.get(),
                                               "vs_main", "fs_main", &blend, false, 0, 0.0f, ctx.sample_count});

    p->shadow_shader = gpu::create_shader_module(device, "world shadow shader", world_shadow_shader_wgsl());
    const WGPUBindGroupLayout shadow_groups[2]{sun.light_layout.get(), p->material_layout.get()};
    p->shadow_pipeline_layout = gpu::create_pipeline_layout(device, "world shadow pl", shadow_groups);
    // Both shadow pipelines write depth with a constant bias of 2 and a slope scale of 2.0. They
    // always use one sample, whatever the scene's sample count.
    p->shadow = make_world_pipeline(ctx, {"world shadow pipeline", p->shadow_pipeline_layout.get(),
                                          p->shadow_shader.get(), "vs", "fs", nullptr, true, 2, 2.0f, 1});
    // The depth-only casters bind no material, so their layout holds the sun light group alone.
    const WGPUBindGroupLayout depth_groups[1]{sun.light_layout.get()};
    p->depth_pipeline_layout = gpu::create_pipeline_layout(device, "world shadow depth pl", depth_groups);
    p->shadow_depth = make_world_pipeline(ctx, {"world shadow depth pipeline", p->depth_pipeline_layout.get(),
                                                p->shadow_shader.get(), "vs", nullptr, nullptr, true, 2, 2.0f, 1});
    return std::shared_ptr<const WorldPipelines>(std::move(p));
}

// Per-renderer GPU objects. Holding `pipelines` keeps the shared pipelines alive for as long as
// this renderer lives.
struct WorldGpu {
    std::shared_ptr<const WorldPipelines> pipelines;
    gpu::Buffer camera;
    gpu::BindGroup camera_group;
    std::vector<gpu::Buffer> factors;                    ///< one "material factor" per material
    std::vector<std::vector<gpu::BindGroup>> materials;  ///< one group per texture frame
    gpu::Buffer lights;
    gpu::BindGroup lights_group;
    gpu::Buffer vertices;
    gpu::Buffer indices;
    gpu::BindGroup sun_light_group, sun_sample_group;
};

// Defaulted here, where `WorldGpu` is complete, because `gpu_` is a `unique_ptr` to it.
WorldRenderer::WorldRenderer(WorldRenderer&&) noexcept = default;
WorldRenderer& WorldRenderer::operator=(WorldRenderer&&) noexcept = default;
WorldRenderer::~WorldRenderer() = default;

Result<WorldRenderer> WorldRenderer::create(const gpu::Context& ctx, const zone::ZoneMesh& mesh,
                                            const std::filesystem::path& texture_dir, const glm::mat4& view_proj,
                                            const shadow::Sun& sun) {
    WGPUDevice device = ctx.device();
    const shadow::SunGpu& sun_gpu = sun.gpu();
    // The shared pipelines first: built once per sun and sample count.
    std::shared_ptr<const WorldPipelines>& shared = sun_gpu.pipelines->world[ctx.sample_count];
    // `shared` is a reference into the sun's cache. A failed build leaves the slot empty, so the
    // next `create` tries again.
    if (!shared) {
        auto built = WorldPipelines::create(ctx, sun_gpu);
        if (!built) return fail(built.error());
        shared = std::move(*built);
    }
    const WorldPipelines& pl = *shared;
    WorldRenderer r;
    r.gpu_ = std::make_unique<WorldGpu>();
    WorldGpu& g = *r.gpu_;
    g.pipelines = shared;
    r.view_proj_ = view_proj;
    r.point_lights_ = sun.point_lights();
    // Both counts are kept so `set_geometry` can check a replacement mesh and `set_time` can clip
    // its morph writes.
    r.vertex_count_ = mesh.vertices.size();
    r.index_count_ = mesh.indices.size();

    // Camera.
    const CameraUniform camera = CameraUniform::initial(view_proj);
    g.camera = gpu::create_buffer_with(device, "camera", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                       std::span<const CameraUniform>(&camera, 1));
    const WGPUBindGroupEntry camera_bind = gpu::whole_buffer_entry(0, g.camera.get());
    g.camera_group = gpu::create_bind_group(device, "camera bg", pl.camera_layout.get(), std::span(&camera_bind, 1));

    // Materials.
    std::vector<zone::MaterialDef> fallback;
    std::span<const zone::MaterialDef> materials = mesh.materials;
    if (materials.empty()) {
        // Every draw needs a material to bind; the loaders always put a default first.
        render_log().error("world mesh without materials: drawn with the default material");
        fallback.push_back(zone::MaterialDef::gltf_default());
        // From here on there is at least one material, so `materials_.size() - 1` in `material_of`
        // cannot wrap.
        materials = fallback;
    }
    for (const auto& m : materials) {
        const MaterialUniform factor = MaterialUniform::from(m);
        g.factors.push_back(gpu::create_buffer_with(device, "material factor", WGPUBufferUsage_Uniform,
                                                    std::span<const MaterialUniform>(&factor, 1)));
        g.materials.push_back(material_bind_groups(ctx, texture_dir, m, pl.material_layout.get(), pl.sampler.get(),
                                                   g.factors.back().get()));
        MaterialState state;
        state.animation = m.texture_animation;
        // The highest frame `set_time` may select is one below the number of bind groups actually
        // built.
        state.frame_count = g.materials.back().size();
        state.translucent = m.translucent;
        // The world shadow shader does not test back faces, so only the alpha test decides this.
        state.shadow_masked = shadow_may_discard(factor, false);
        r.materials_.push_back(std::move(state));
    }

    // Draws, then their lights.
    const auto moving = morph_ranges(mesh);
    r.draws_ = build_draws(mesh, moving);
    // Keeps only primitives with targets that start inside the vertex list. This is what lets
    // `set_time` subtract `first_vertex` from `vertex_count_` without wrapping.
    for (const auto& prim : mesh.morph_primitives)
        if (!prim.position_deltas.empty() && prim.first_vertex < mesh.vertices.size()) r.morphs_.push_back(prim);
    r.light_centres_.reserve(r.draws_.size());
    for (const auto& d : r.draws_) r.light_centres_.push_back(light_centre(d, mesh.bsp));
    // At least one record is kept, so the storage buffer is never empty even for a mesh without
    // draws.
    r.selected_.assign(std::max<std::size_t>(r.draws_.size(), 1), lighting::SelectedLights{});
    // The first selection is made for every draw, whether it is visible or not.
    for (std::size_t i = 0; i < r.draws_.size(); ++i) {
        const glm::vec3& c = r.light_centres_[i];
        r.selected_[i] = lighting::select_three(*r.point_lights_, {c.x, c.y, c.z});
    }
    g.lights =
        gpu::create_buffer_with(device, "world selected lights", WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst,
                                std::span<const lighting::SelectedLights>(r.selected_));
    const WGPUBindGroupEntry lights_bind = gpu::whole_buffer_entry(0, g.lights.get());
    g.lights_group =
        gpu::create_bind_group(device, "world selected lights", pl.lights_layout.get(), std::span(&lights_bind, 1));

    // Geometry.
    g.vertices = gpu::create_buffer_with(device, "zone verts", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst,
                                         std::span<const Vertex>(mesh.vertices));
    // No copy-destination usage: indices are never rewritten, and `set_geometry` refuses any mesh
    // with a different index count.
    g.indices = gpu::create_buffer_with(device, "zone inds", WGPUBufferUsage_Index,
                                        std::span<const std::uint32_t>(mesh.indices));

    // Sun shadow.
    const WGPUBindGroupEntry sun_light = gpu::whole_buffer_entry(0, sun_gpu.uniform.get());
    g.sun_light_group =
        gpu::create_bind_group(device, "sun light bg", sun_gpu.light_layout.get(), std::span(&sun_light, 1));
    // Sun sample group bindings: 0 the sun uniform, 1 the shadow map view, 2 the comparison
    // sampler, 3 the sun's point-light buffer.
    WGPUBindGroupEntry sun_sample[4]{};
    sun_sample[0] = gpu::whole_buffer_entry(0, sun_gpu.uniform.get());
    sun_sample[1].binding = 1;
    sun_sample[1].textureView = sun_gpu.shadow_map.view.get();
    sun_sample[2].binding = 2;
    sun_sample[2].sampler = sun_gpu.compare_sampler.get();
    sun_sample[3] = gpu::whole_buffer_entry(3, sun_gpu.point_lights.get());
    g.sun_sample_group = gpu::create_bind_group(device, "sun sample bg", sun_gpu.sample_layout.get(), sun_sample);

    // Only the vertex, index and lights buffers are checked.
    if (!g.vertices || !g.indices || !g.lights) return fail("world renderer: GPU objects could not be created");
    return r;
}

std::size_t WorldRenderer::material_of(const DrawCall& draw) const {
    // An out-of-range material index is clamped to the last material; for example, with 5
    // materials a draw naming material 9 uses material 4.
    return std::min(draw.material, materials_.size() - 1);
}

std::size_t WorldRenderer::material_frame(std::size_t material) const {
    return material < materials_.size() ? materials_[material].frame : 0;
}

void WorldRenderer::set_visible_regions(std::optional<std::uint32_t> camera_region,
                                        std::optional<std::span<const std::uint32_t>> regions) {
    // Logs only when the state actually changed and both a region and a list are present.
    if (regions_.update(camera_region, regions) && camera_region && regions)
        render_log().info("BSP/PVS: camera entered region {} ({} visible)", *camera_region, regions->size());
}

void WorldRenderer::set_world_camera(WGPUQueueImpl* queue, const glm::mat4& view_proj) {
    view_proj_ = view_proj;
    // The first 64 bytes of the camera uniform hold `view_proj`, which glm stores column-major as
    // the layout expects.
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), 0, glm::value_ptr(view_proj), 64);
    // The world camera of this client is always the mirrored one (fragment stage, source front).
    mirrored_ = true;
    const float one = 1.0f;
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), kCameraMirrorOffset, &one, sizeof one);
}

void WorldRenderer::set_env(WGPUQueueImpl* queue, const glm::vec3& camera, const glm::vec3& fog_color, bool fog_enabled,
                            float fog_start, float fog_end) {
    // Passing `mirrored_` keeps `cam_pos.w` at 1 after `set_world_camera`. This 48-byte write also
    // zeroes `fog.w`, which is why `set_time` must come after `set_env`.
    const CameraEnv env = CameraEnv::make(camera, mirrored_, fog_color, fog_enabled, fog_start, fog_end);
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), kCameraEnvOffset, &env, sizeof env);
}

void WorldRenderer::set_time(WGPUQueueImpl* queue, float seconds) {
    for (auto& m : materials_)
        m.frame = std::min(animation_frame(m.animation ? &*m.animation : nullptr, seconds), m.frame_count - 1);
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), kCameraTimeOffset, &seconds, sizeof seconds);
    for (const auto& prim : morphs_) {
        const auto vertices = prim.sample(seconds);
        // The write is clipped to the end of the vertex buffer; with 100 vertices, a primitive
        // starting at 90 and 15 sampled vertices, only 10 are written. Bounds are not refitted
        // here, since draws over moving vertices have none.
        const std::size_t n = std::min(vertices.size(), vertex_count_ - prim.first_vertex);
        if (n)
            wgpuQueueWriteBuffer(queue, gpu_->vertices.get(), prim.first_vertex * sizeof(Vertex), vertices.data(),
                                 n * sizeof(Vertex));
    }
}

bool WorldRenderer::draw_is_visible(std::size_t draw) const {
    // Out-of-range draws count as invisible; draws without bounds skip the frustum test.
    if (draw >= draws_.size()) return false;
    const DrawCall& d = draws_[draw];
    return region_visible(d) && (!d.bounds || d.bounds->visible(view_proj_));
}

void WorldRenderer::set_lighting(WGPUQueueImpl* queue) {
    const auto& lights = *point_lights_;
    const std::size_t n = std::min(draws_.size(), light_centres_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3& c = light_centres_[i];
        // Invisible draws get a zeroed record. The shadow pass still draws them, but its pipelines
        // bind no lights group.
        selected_[i] =
            draw_is_visible(i) ? lighting::select_three(lights, {c.x, c.y, c.z}) : lighting::SelectedLights{};
    }
    // Only the first `n` records are written; with no draws, the single zero record stays as
    // created.
    if (n) wgpuQueueWriteBuffer(queue, gpu_->lights.get(), 0, selected_.data(), n * sizeof(lighting::SelectedLights));
}

// Refits bounds and light centres on the CPU and uploads every vertex, morph ranges included,
// until the next `set_time` rewrites those. `selected_` stays unchanged until the next
// `set_lighting`.
bool WorldRenderer::set_geometry(WGPUQueueImpl* queue, const zone::ZoneMesh& mesh) {
    if (mesh.vertices.size() != vertex_count_ || mesh.sub_meshes.size() != draws_.size() ||
        mesh.indices.size() != index_count_) {
        render_log().error(
            "set_geometry: mesh of {} vertices, {} indices and {} draws does not match the renderer's {}, {} and {}; "
            "ignored",
            mesh.vertices.size(), mesh.indices.size(), mesh.sub_meshes.size(), vertex_count_, index_count_,
            draws_.size());
        return false;
    }
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        refit_draw(draws_[i], mesh.vertices, mesh.indices);
        light_centres_[i] = light_centre(draws_[i], mesh.bsp);
    }
    if (!mesh.vertices.empty())
        wgpuQueueWriteBuffer(queue, gpu_->vertices.get(), 0, mesh.vertices.data(),
                             mesh.vertices.size() * sizeof(Vertex));
    return true;
}

void WorldRenderer::draw_opaque(WGPURenderPassEncoderImpl* pass) const {
    const WorldGpu& g = *gpu_;
    // If `gpu::set_pipeline` returns false, nothing is recorded.
    if (!gpu::set_pipeline(pass, g.pipelines->opaque)) return;
    // The camera, sun sample, lights and geometry are bound once; only the material group changes
    // from draw to draw.
    wgpuRenderPassEncoderSetBindGroup(pass, 0, g.camera_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 2, g.sun_sample_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 3, g.lights_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, g.vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, g.indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const DrawCall& d = draws_[i];
        if (d.index_count == 0 || !draw_is_visible(i)) continue;
        const std::size_t m = material_of(d);
        // Translucent draws go through `queue_transparent` instead.
        if (materials_[m].translucent) continue;
        wgpuRenderPassEncoderSetBindGroup(pass, 1, g.materials[m][materials_[m].frame].get(), 0, nullptr);
        // The draw's index is the first instance, matching its record in the selected-lights
        // buffer.
        wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, 1, d.index_start, 0, static_cast<std::uint32_t>(i));
    }
}

void WorldRenderer::draw_shadow(WGPURenderPassEncoderImpl* pass) const {
    const WorldGpu& g = *gpu_;
    // Casters outside the view still cast: no frustum test. The map keeps the nearest depth
    // whatever the order, so the depth-only casters go first and the alpha-tested ones after.
    auto casts = [&](const DrawCall& d) {
        return d.index_count != 0 && region_visible(d) && !materials_[material_of(d)].translucent;
    };
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, g.vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, g.indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
    // Depth-only casters go first, then the masked ones. The pipeline and sun group are bound
    // lazily, only once a draw of that kind qualifies.
    for (const bool masked : {false, true}) {
        bool bound = false;
        for (const DrawCall& d : draws_) {
            const std::size_t m = material_of(d);
            if (!casts(d) || materials_[m].shadow_masked != masked) continue;
            if (!bound) {
                // `break` leaves only the current kind's loop, so a failure with the depth-only
                // pipeline still lets the masked casters be drawn.
                if (!gpu::set_pipeline(pass, masked ? g.pipelines->shadow : g.pipelines->shadow_depth)) break;
                wgpuRenderPassEncoderSetBindGroup(pass, 0, g.sun_light_group.get(), 0, nullptr);
                bound = true;
            }
            // Only the masked pipeline's layout has a material group.
            if (masked)
                wgpuRenderPassEncoderSetBindGroup(pass, 1, g.materials[m][materials_[m].frame].get(), 0, nullptr);
            wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, 1, d.index_start, 0, 0);
        }
    }
}

void WorldRenderer::queue_transparent(std::vector<TransparentDraw>& list) const {
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const DrawCall& d = draws_[i];
        if (!draw_is_visible(i) || !materials_[material_of(d)].translucent) continue;
        // Instance is always 0. The sort key is the clip-space depth of the draw's centre under
        // the stored camera.
        list.push_back({this, static_cast<std::uint32_t>(i), 0, transparent_depth(view_proj_, d.centre)});
    }
}

// Entries from several sources can arrive in any order, so each entry binds its own pipeline and
// every group. Visibility and translucency were already checked when the entry was queued.
void WorldRenderer::draw_transparent_entry(WGPURenderPassEncoderImpl* pass, std::uint32_t draw,
                                           std::uint32_t /*instance*/) const {
    if (draw >= draws_.size()) return;
    const WorldGpu& g = *gpu_;
    const DrawCall& d = draws_[draw];
    if (d.index_count == 0) return;
    const std::size_t m = material_of(d);
    if (!gpu::set_pipeline(pass, g.pipelines->transparent)) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, g.camera_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 2, g.sun_sample_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 3, g.lights_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, g.vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, g.indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetBindGroup(pass, 1, g.materials[m][materials_[m].frame].get(), 0, nullptr);
    wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, 1, d.index_start, 0, draw);
}

}  // namespace ov::render
