/*
 * Builds and drives the WebGPU drawing of joint-skinned models, instanced as a crowd that shares
 * one pose. SkinPipelines holds the layouts, shaders and pipelines shared by every renderer of one
 * sun and colour target; it is cached in the sun's pipeline map and built on the first
 * SkinnedRenderer::create for that key. create then builds the per-model buffers and bind groups
 * in SkinnedGpu and records per-material state. Each frame, callers upload camera, fog, time and
 * pose or crowd, which refresh the palette, instance matrices, per-instance lights and culling
 * bounds. Only after that should draw_opaque, draw_shadow and queue_transparent with
 * draw_transparent_entry be called, since they read instances_, instance_count_, bounds_ and each
 * material's current frame.
 */
#include "render/skinned_renderer.hpp"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu_context.hpp"
#include "render/material_gpu.hpp"
#include "render/render_log.hpp"
#include "render/scene.hpp"
#include "render/shadow_internal.hpp"
#include "render/skin_shader.hpp"
#include "render/skinned.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {

namespace {

// A fragment-only, filterable-float 2D texture slot; the material layout uses it at bindings 0, 3
// and 4.
WGPUBindGroupLayoutEntry texture_entry(std::uint32_t binding) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.texture.sampleType = WGPUTextureSampleType_Float;
    e.texture.viewDimension = WGPUTextureViewDimension_2D;
    return e;
}

// A uniform buffer seen by both stages: the camera at 0, the material factors at 2 and 5, and the
// joint palette at 0 of the skin layout.
WGPUBindGroupLayoutEntry uniform_entry(std::uint32_t binding) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    e.buffer.type = WGPUBufferBindingType_Uniform;
    return e;
}

/// The skin vertex (per vertex, 80 bytes) and the instance matrix (per instance, 64 bytes).
struct VertexLayouts {
    // Offsets 0, 12, 24, 32, 48 and 64 at shader locations 0 to 4 and 9; the last Float32x4 ends
    // at byte 80, the stride given below. Locations 5 to 8 are left to the instance matrix.
    WGPUVertexAttribute skin[6]{
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},  {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
        {nullptr, WGPUVertexFormat_Float32x2, 24, 2}, {nullptr, WGPUVertexFormat_Uint32x4, 32, 3},
        {nullptr, WGPUVertexFormat_Float32x4, 48, 4}, {nullptr, WGPUVertexFormat_Float32x4, 64, 9}};
    // The four 16-byte columns of one matrix, fed to locations 5 to 8 and advanced once per
    // instance.
    WGPUVertexAttribute instance[4]{{nullptr, WGPUVertexFormat_Float32x4, 0, 5},
                                    {nullptr, WGPUVertexFormat_Float32x4, 16, 6},
                                    {nullptr, WGPUVertexFormat_Float32x4, 32, 7},
                                    {nullptr, WGPUVertexFormat_Float32x4, 48, 8}};
    // These layouts point into the skin and instance arrays of this same object, so a copy would
    // keep pointers into the source; that is why copying is deleted.
    WGPUVertexBufferLayout layouts[2]{{nullptr, WGPUVertexStepMode_Vertex, sizeof(skinned::SkinnedVertex), 6, skin},
                                      {nullptr, WGPUVertexStepMode_Instance, sizeof(Mat4), 4, instance}};
    VertexLayouts() = default;
    VertexLayouts(const VertexLayouts&) = delete;
};

// Everything that differs between the lit, transparent, shadow and depth-only pipelines; the
// shared vertex layouts, depth format and primitive state are fixed in make_skin_pipeline.
struct SkinPipelineSpec {
    const char* label;
    WGPUPipelineLayout layout;
    WGPUShaderModule module;
    const char* vertex_entry;
    const char* fragment_entry;   ///< null: no fragment stage
    const WGPUBlendState* blend;  ///< null: no colour target
    bool depth_write;
    std::int32_t depth_bias;
    float depth_bias_slope;
    SkinTarget target;
};

// A null blend drops the colour target and forces one sample, which suits the depth-only shadow
// passes. A null fragment entry drops the fragment stage. The layouts live on this stack frame
// only while the descriptor that points into them is in use.
gpu::AsyncRenderPipeline make_skin_pipeline(const gpu::Context& ctx, const SkinPipelineSpec& s) {
    const VertexLayouts vertices;
    WGPUColorTargetState color{};
    color.format = static_cast<WGPUTextureFormat>(s.target.format);
    color.blend = s.blend;
    color.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = s.module;
    // The empty name only fills the field; frag is attached just when fragment_entry is set.
    frag.entryPoint = gpu::sv(s.fragment_entry ? s.fragment_entry : "");
    frag.targetCount = s.blend ? 1 : 0;
    frag.targets = s.blend ? &color : nullptr;
    WGPUDepthStencilState depth{};
    depth.format = kSceneDepthFormat;
    depth.depthWriteEnabled = s.depth_write ? WGPUOptionalBool_True : WGPUOptionalBool_False;
    depth.depthCompare = WGPUCompareFunction_Less;
    depth.depthBias = s.depth_bias;
    depth.depthBiasSlopeScale = s.depth_bias_slope;
    // A clamp of zero leaves the bias unclamped.
    depth.depthBiasClamp = 0.0f;
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv(s.label);
    pd.layout = s.layout;
    pd.vertex.module = s.module;
    pd.vertex.entryPoint = gpu::sv(s.vertex_entry);
    pd.vertex.bufferCount = 2;
    pd.vertex.buffers = vertices.layouts;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.stripIndexFormat = WGPUIndexFormat_Undefined;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    // The pipeline never culls; back-face dropping is passed per material into its uniform (see
    // create).
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.depthStencil = &depth;
    pd.multisample.count = s.blend ? s.target.sample_count : 1;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = s.fragment_entry ? &frag : nullptr;
    return gpu::create_render_pipeline(ctx, pd);
}

/// One draw per sub-mesh, its index range kept inside the index list.
std::vector<SkinDraw> build_skin_draws(const skinned::SkinnedModel& model) {
    std::vector<SkinDraw> draws;
    draws.reserve(model.submeshes.size());
    const std::size_t n = model.indices.size();
    for (const auto& sub : model.submeshes) {
        SkinDraw d;
        d.material = sub.material;
        d.index_start = static_cast<std::uint32_t>(std::min<std::size_t>(sub.index_start, n));
        // index_start is at most n, so this subtraction cannot wrap.
        d.index_count = static_cast<std::uint32_t>(std::min<std::size_t>(sub.index_count, n - d.index_start));
        // Summed in double so long ranges lose less precision before the division.
        glm::dvec3 sum(0.0);
        std::size_t counted = 0;
        for (std::uint32_t k = 0; k < d.index_count; ++k) {
            const std::uint32_t i = model.indices[d.index_start + k];
            if (i >= model.vertices.size()) continue;
            const auto& p = model.vertices[i].position;
            sum += glm::dvec3(p[0], p[1], p[2]);
            ++counted;
        }
        // A range with no usable index falls back to the model origin.
        d.centre = counted ? glm::vec3(sum / static_cast<double>(counted)) : glm::vec3(0.0f);
        draws.push_back(d);
    }
    return draws;
}

}  // namespace

/// What every skinned renderer of one sun and target draws with.
struct SkinPipelines {
    gpu::BindGroupLayout camera_layout;
    gpu::BindGroupLayout material_layout;
    gpu::BindGroupLayout skin_layout;
    gpu::Sampler sampler;
    gpu::ShaderModule shader, shadow_shader;  ///< `shader`: the plain form of the skin shader
    // The lit layout takes groups in the order camera, material, skin, sun sample, which matches
    // the group numbers bind_common sets. The shadow layout is sun light, skin, material, and the
    // depth-only layout leaves the material out.
    gpu::PipelineLayout pipeline_layout, shadow_pipeline_layout, depth_pipeline_layout;
    SkinTarget target;
    /// The ZVF form of the skin shader and the lit pipelines of renderers with ZVF shading, built
    /// when the first such renderer is (only ZVF_SOURCE_SHADERS gives a renderer ZVF shading):
    /// compiling them takes most of the time the shared pipelines take, which every start-up
    /// would otherwise spend for nothing. Main thread only, like every GPU object here.
    mutable gpu::ShaderModule zvf_shader;
    // Empty until ensure_zvf runs; bind_common reads them only for a renderer whose zvf_shading_
    // is set.
    mutable gpu::AsyncRenderPipeline opaque, transparent;
    /// The same for renderers none of whose materials has ZVF shading, with the plain form of the
    /// shader. A software rasteriser runs both sides of a branch for every vertex and pixel, and
    /// sets up every output of every triangle, so leaving the ZVF work to the per-material flag
    /// would cost every actor the ZVF equations.
    gpu::AsyncRenderPipeline plain_opaque, plain_transparent;
    gpu::AsyncRenderPipeline shadow;        ///< casters whose shadow shader may discard
    gpu::AsyncRenderPipeline shadow_depth;  ///< every other caster: no fragment stage

    // Builds every shared object except the ZVF ones; the result is const, so later changes go
    // only through the mutable members.
    static Result<std::shared_ptr<const SkinPipelines>> create(const gpu::Context& ctx, const shadow::SunGpu& sun,
                                                               const SkinTarget& target);
    /// Builds the ZVF pipelines unless they are already built.
    void ensure_zvf(const gpu::Context& ctx) const;
};

namespace {

// kReplace writes the source over the target. kBlend mixes colour as src·a + dst·(1−a) and alpha
// as a + dst·(1−a): a source of alpha 0.25 over an opaque target keeps 75% of the target colour
// and leaves alpha at 1.
constexpr WGPUBlendState kReplace{{WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero},
                                  {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero}};
constexpr WGPUBlendState kBlend{{WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha},
                                {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha}};

}  // namespace

// Returns early only when both pipelines exist; otherwise both are rebuilt, reusing the shader
// module if it was already compiled. The members are mutable because every renderer holds this
// object through a const pointer.
void SkinPipelines::ensure_zvf(const gpu::Context& ctx) const {
    if (opaque && transparent) return;
    if (!zvf_shader) zvf_shader = gpu::create_shader_module(ctx.device(), "skin zvf shader", skin_shader_wgsl(true));
    opaque = make_skin_pipeline(ctx, {"skin pipeline", pipeline_layout.get(), zvf_shader.get(), "vs_main", "fs_main",
                                      &kReplace, true, 0, 0.0f, target});
    transparent = make_skin_pipeline(ctx, {"skin transparent pipeline", pipeline_layout.get(), zvf_shader.get(),
                                           "vs_main", "fs_main", &kBlend, false, 0, 0.0f, target});
}

// Bind group layouts are made before the pipeline layouts that list them, and the shader modules
// before their pipelines; the sun provides the shadow and sample layouts.
Result<std::shared_ptr<const SkinPipelines>> SkinPipelines::create(const gpu::Context& ctx, const shadow::SunGpu& sun,
                                                                   const SkinTarget& target) {
    WGPUDevice device = ctx.device();
    auto p = std::make_shared<SkinPipelines>();
    // 1, 2. The camera, material and skin layouts and the sampler.
    const WGPUBindGroupLayoutEntry camera_entry = uniform_entry(0);
    p->camera_layout = gpu::create_bind_group_layout(device, "skin camera bgl", std::span(&camera_entry, 1));
    // Slot 1 is the filtering sampler, filled in by hand because no helper makes a sampler entry.
    WGPUBindGroupLayoutEntry material_entries[6]{
        texture_entry(0), {}, uniform_entry(2), texture_entry(3), texture_entry(4), uniform_entry(5)};
    material_entries[1].binding = 1;
    material_entries[1].visibility = WGPUShaderStage_Fragment;
    material_entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
    p->material_layout = gpu::create_bind_group_layout(device, "skin material bgl", material_entries);
    p->sampler =
        gpu::create_linear_sampler(device, "skin sampler", WGPUAddressMode_Repeat, WGPUMipmapFilterMode_Linear);
    // Binding 0 holds the joint palette; binding 1 is the read-only storage array of per-instance
    // light records that the vertex stage reads.
    WGPUBindGroupLayoutEntry skin_entries[2]{uniform_entry(0), {}};
    skin_entries[1].binding = 1;
    skin_entries[1].visibility = WGPUShaderStage_Vertex;
    skin_entries[1].buffer.type = WGPUBufferBindingType_ReadOnlyStorage;
    p->skin_layout = gpu::create_bind_group_layout(device, "skin bgl", skin_entries);

    // 6, 7. The lit pipelines.
    p->shader = gpu::create_shader_module(device, "skin shader", skin_shader_wgsl(false));
    const WGPUBindGroupLayout groups[4]{p->camera_layout.get(), p->material_layout.get(), p->skin_layout.get(),
                                        sun.sample_layout.get()};
    p->pipeline_layout = gpu::create_pipeline_layout(device, "skin pl", groups);
    // Stored so ensure_zvf can build the later pipelines for the same target.
    p->target = target;
    p->plain_opaque = make_skin_pipeline(ctx, {"skin pipeline", p->pipeline_layout.get(), p->shader.get(), "vs_main",
                                               "fs_main", &kReplace, true, 0, 0.0f, target});
    p->plain_transparent =
        make_skin_pipeline(ctx, {"skin transparent pipeline", p->pipeline_layout.get(), p->shader.get(), "vs_main",
                                 "fs_main", &kBlend, false, 0, 0.0f, target});

    // 9. The sun shadow pipelines: textured for casters that may discard, depth-only for the rest.
    p->shadow_shader = gpu::create_shader_module(device, "skin shadow shader", skin_shadow_shader_wgsl());
    const WGPUBindGroupLayout shadow_groups[3]{sun.light_layout.get(), p->skin_layout.get(), p->material_layout.get()};
    p->shadow_pipeline_layout = gpu::create_pipeline_layout(device, "skin shadow pl", shadow_groups);
    // No blend means no colour target and one sample, so the {0, 1} target only fills the field.
    // The constant and slope bias of 2 push caster depths away from the light, so lit surfaces do
    // not shadow themselves.
    p->shadow = make_skin_pipeline(ctx, {"skin shadow pipeline",
                                         p->shadow_pipeline_layout.get(),
                                         p->shadow_shader.get(),
                                         "vs",
                                         "fs",
                                         nullptr,
                                         true,
                                         2,
                                         2.0f,
                                         {0, 1}});
    const WGPUBindGroupLayout depth_groups[2]{sun.light_layout.get(), p->skin_layout.get()};
    p->depth_pipeline_layout = gpu::create_pipeline_layout(device, "skin shadow depth pl", depth_groups);
    // Same shader and bias as above, but with no fragment stage and no material group, so it only
    // writes depth.
    p->shadow_depth = make_skin_pipeline(ctx, {"skin shadow depth pipeline",
                                               p->depth_pipeline_layout.get(),
                                               p->shadow_shader.get(),
                                               "vs",
                                               nullptr,
                                               nullptr,
                                               true,
                                               2,
                                               2.0f,
                                               {0, 1}});
    return std::shared_ptr<const SkinPipelines>(std::move(p));
}

// Per-renderer GPU objects. The shared_ptr keeps the pipelines alive for as long as this renderer
// exists. materials[i] and factors[i] belong to materials_[i], and the inner vector of materials
// is indexed by the animation frame.
struct SkinnedGpu {
    std::shared_ptr<const SkinPipelines> pipelines;
    gpu::Buffer camera;
    gpu::BindGroup camera_group;
    std::vector<gpu::Buffer> factors;
    std::vector<std::vector<gpu::BindGroup>> materials;  ///< one group per texture frame
    gpu::Buffer palette;
    gpu::Buffer lights;
    gpu::BindGroup skin_group;
    gpu::Buffer vertices, indices, instances;
    gpu::BindGroup sun_light_group, sun_sample_group;
};

// The scene target takes the context's sample count; the preview target renders straight to the
// surface format with one sample.
SkinTarget scene_target(const gpu::Context& gpu) { return {kSceneColorFormat, gpu.sample_count}; }
SkinTarget preview_target(const gpu::Context& gpu) { return {static_cast<std::uint32_t>(gpu.format), 1}; }

// Defaulted in this file because gpu_ owns a SkinnedGpu, a type defined only here.
SkinnedRenderer::SkinnedRenderer(SkinnedRenderer&&) noexcept = default;
SkinnedRenderer& SkinnedRenderer::operator=(SkinnedRenderer&&) noexcept = default;
SkinnedRenderer::~SkinnedRenderer() = default;

// Builds the shared pipelines if needed, then the camera, materials, palette, lights, geometry,
// instances and sun groups, in that order. The result already shows setup.model as instance 0 in
// setup.pose. Lighting for that instance uses the sun's point lights and environment.
Result<SkinnedRenderer> SkinnedRenderer::create(const gpu::Context& ctx, const skinned::SkinnedModel& model,
                                                const SkinnedSetup& setup, const shadow::Sun& sun) {
    WGPUDevice device = ctx.device();
    const shadow::SunGpu& sun_gpu = sun.gpu();
    // The shared pipelines first: built once per sun and target.
    std::shared_ptr<const SkinPipelines>& shared =
        sun_gpu.pipelines->skin[{setup.target.format, setup.target.sample_count}];
    // shared is a reference into the cache, so storing the result fills the entry for later
    // renderers; a failed build leaves it empty and a later create tries again.
    if (!shared) {
        auto built = SkinPipelines::create(ctx, sun_gpu, setup.target);
        if (!built) return fail(built.error());
        shared = std::move(*built);
    }
    const SkinPipelines& pl = *shared;
    SkinnedRenderer r;
    r.gpu_ = std::make_unique<SkinnedGpu>();
    SkinnedGpu& g = *r.gpu_;
    g.pipelines = shared;
    r.view_proj_ = setup.camera;
    r.point_lights_ = sun.point_lights();
    r.environment_ = sun.environment();
    // Reserved so later assign and resize calls within kMaxSkinInstances do not reallocate.
    r.instances_.reserve(kMaxSkinInstances);
    r.lights_.reserve(kMaxSkinInstances);

    // 1. Camera.
    const CameraUniform camera = CameraUniform::initial(setup.camera);
    g.camera = gpu::create_buffer_with(device, "skin camera", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                       std::span<const CameraUniform>(&camera, 1));
    const WGPUBindGroupEntry camera_bind = gpu::whole_buffer_entry(0, g.camera.get());
    g.camera_group =
        gpu::create_bind_group(device, "skin camera bg", pl.camera_layout.get(), std::span(&camera_bind, 1));

    // 3. Materials, with the armour textures of the worn equipment.
    std::vector<zone::MaterialDef> materials;
    if (setup.worn) {
        ArmorNumbers armor{};
        // Copies armor.size() entries, so setup.worn must hold at least that many.
        std::copy_n(setup.worn->begin(), armor.size(), armor.begin());
        materials = remap_armor(model.materials, armor);
    } else {
        materials = model.materials;
    }
    // An empty list gets the default material, so materials_ is never empty; material_of relies on
    // that for its size() − 1.
    if (materials.empty()) {
        render_log().error("skinned model {:?} without materials: drawn with the default material", model.name);
        materials.push_back(zone::MaterialDef::gltf_default());
    }
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const auto& m = materials[i];
        // A model whose drop_back_faces list is shorter than its materials keeps back faces for
        // the rest.
        const bool drop = i < model.drop_back_faces.size() && model.drop_back_faces[i];
        const MaterialUniform factor = skin_material_uniform(m, drop);
        g.factors.push_back(gpu::create_buffer_with(device, "skin material factor", WGPUBufferUsage_Uniform,
                                                    std::span<const MaterialUniform>(&factor, 1)));
        g.materials.push_back(material_bind_groups(ctx, model.base_dir, m, pl.material_layout.get(), pl.sampler.get(),
                                                   g.factors.back().get(), ZvfMaps{setup.zvf_source_shaders}));
        MaterialState state;
        state.animation = m.texture_animation;
        // The number of bind groups built for this material; set_time caps the current frame below
        // it.
        state.frame_count = g.materials.back().size();
        state.translucent = m.translucent;
        // Decides whether draw_shadow casts this material through the textured shadow pipeline or
        // the depth-only one.
        state.shadow_masked = shadow_may_discard(factor, true);
        r.materials_.push_back(std::move(state));
        // The materials given ZVF maps and parameters (see material_bind_groups).
        if (setup.zvf_source_shaders && m.zvf) r.zvf_shading_ = true;
    }
    if (r.zvf_shading_) pl.ensure_zvf(ctx);

    // 4. Joint palette.
    const auto palette = padded_palette(setup.pose);
    g.palette = gpu::create_buffer_with(device, "joint palette", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                        std::span<const Mat4>(palette));

    // 5. Actor lights: the first instance's record in every slot.
    const glm::vec3 at(setup.model[12], setup.model[13], setup.model[14]);
    const ActorLights first =
        actor_lights(lighting::select_three(*r.point_lights_, {at.x, at.y, at.z}), *r.environment_);
    // Every slot starts with the first instance's record, so the storage buffer is filled to its
    // full size from the start.
    const std::vector<ActorLights> all_lights(kMaxSkinInstances, first);
    g.lights =
        gpu::create_buffer_with(device, "actor selected lights", WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst,
                                std::span<const ActorLights>(all_lights));
    r.lights_.assign(1, first);
    const WGPUBindGroupEntry skin_bind[2]{gpu::whole_buffer_entry(0, g.palette.get()),
                                          gpu::whole_buffer_entry(1, g.lights.get())};
    g.skin_group = gpu::create_bind_group(device, "skin bg", pl.skin_layout.get(), skin_bind);

    // 8. Geometry and instances.
    g.vertices = gpu::create_buffer_with(device, "skin verts", WGPUBufferUsage_Vertex,
                                         std::span<const skinned::SkinnedVertex>(model.vertices));
    g.indices = gpu::create_buffer_with(device, "skin inds", WGPUBufferUsage_Index,
                                        std::span<const std::uint32_t>(model.indices));
    r.draws_ = build_skin_draws(model);
    // Only slot 0 holds a real model; the others keep default matrices until a crowd upload
    // overwrites them.
    std::vector<Mat4> initial(kMaxSkinInstances, Mat4{});
    initial[0] = setup.model;
    g.instances = gpu::create_buffer_with(device, "instance models", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst,
                                          std::span<const Mat4>(initial));

    // 10. The sun's groups.
    const WGPUBindGroupEntry sun_light = gpu::whole_buffer_entry(0, sun_gpu.uniform.get());
    g.sun_light_group =
        gpu::create_bind_group(device, "sun light bg", sun_gpu.light_layout.get(), std::span(&sun_light, 1));
    WGPUBindGroupEntry sun_sample[4]{};
    sun_sample[0] = gpu::whole_buffer_entry(0, sun_gpu.uniform.get());
    sun_sample[1].binding = 1;
    sun_sample[1].textureView = sun_gpu.shadow_map.view.get();
    sun_sample[2].binding = 2;
    sun_sample[2].sampler = sun_gpu.compare_sampler.get();
    sun_sample[3] = gpu::whole_buffer_entry(3, sun_gpu.point_lights.get());
    g.sun_sample_group = gpu::create_bind_group(device, "sun sample bg", sun_gpu.sample_layout.get(), sun_sample);

    // 11, 12. Culling data and the first instance.
    r.boxes_ = joint_boxes(model.vertices);
    r.bounds_ = posed_bounds(r.boxes_, setup.pose);
    r.instances_.assign(1, setup.model);
    r.instance_count_ = 1;

    // Only these buffers are checked, at the end, so every earlier step has already run when one
    // of them is missing.
    if (!g.vertices || !g.indices || !g.instances || !g.palette || !g.lights)
        return fail("skinned renderer: GPU objects could not be created");
    return r;
}

// A draw whose material index is out of range uses the last material: with 3 materials, index 7
// gives 2.
std::size_t SkinnedRenderer::material_of(const SkinDraw& draw) const {
    return std::min(draw.material, materials_.size() - 1);
}

std::size_t SkinnedRenderer::material_frame(std::size_t material) const {
    return material < materials_.size() ? materials_[material].frame : 0;
}

// Writes the 64-byte matrix at offset 0 and 1.0 at the mirror offset, and sets mirrored_ so the
// next set_env carries the same flag.
void SkinnedRenderer::set_world_camera(WGPUQueueImpl* queue, const glm::mat4& view_proj) {
    view_proj_ = view_proj;
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), 0, glm::value_ptr(view_proj), 64);
    mirrored_ = true;
    const float one = 1.0f;
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), kCameraMirrorOffset, &one, sizeof one);
}

// The environment record goes at its own offset in the camera buffer and leaves the matrix
// untouched.
void SkinnedRenderer::set_env(WGPUQueueImpl* queue, const glm::vec3& camera, const glm::vec3& fog_color,
                              bool fog_enabled, float fog_start, float fog_end) {
    const CameraEnv env = CameraEnv::make(camera, mirrored_, fog_color, fog_enabled, fog_start, fog_end);
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), kCameraEnvOffset, &env, sizeof env);
}

// Each material's frame is capped at frame_count − 1, so it always indexes a bind group that
// exists.
void SkinnedRenderer::set_time(float seconds) {
    for (auto& m : materials_)
        m.frame = std::min(animation_frame(m.animation ? &*m.animation : nullptr, seconds), m.frame_count - 1);
}

// A one-instance crowd; without colours, lighting uses the sun's environment.
void SkinnedRenderer::set_pose(WGPUQueueImpl* queue, const Mat4& model, std::span<const Mat4> joints) {
    upload_crowd(queue, joints, std::span(&model, 1), std::nullopt);
}

Result<void> SkinnedRenderer::set_pose_lit(WGPUQueueImpl* queue, const Mat4& model, std::span<const Mat4> joints,
                                           const ActorColors& colors) {
    // Colours are checked before anything is written, so a rejected call leaves every buffer as it
    // was.
    if (auto r = validate_actor_color(colors); !r) return r;
    upload_crowd(queue, joints, std::span(&model, 1), std::span(&colors, 1));
    return {};
}

void SkinnedRenderer::set_crowd(WGPUQueueImpl* queue, std::span<const Mat4> joints, std::span<const Mat4> models) {
    upload_crowd(queue, joints, models, std::nullopt);
}

Result<void> SkinnedRenderer::set_crowd_lit(WGPUQueueImpl* queue, std::span<const Mat4> joints,
                                            std::span<const Mat4> models, std::span<const ActorColors> colors) {
    if (auto r = validate_actor_colors(models.size(), colors); !r) return r;
    upload_crowd(queue, joints, models, colors);
    return {};
}

// An empty model list only clears the instance count and leaves the GPU buffers as they are. The
// joints are one pose shared by every instance, so bounds and palette are computed once. Models
// past kMaxSkinInstances are dropped from drawing, lighting and upload alike.
void SkinnedRenderer::upload_crowd(WGPUQueueImpl* queue, std::span<const Mat4> joints, std::span<const Mat4> models,
                                   std::optional<std::span<const ActorColors>> colors) {
    if (models.empty()) {
        clear_crowd();
        return;
    }
    bounds_ = posed_bounds(boxes_, joints);
    set_lighting(queue, models, colors);
    const auto palette = padded_palette(joints);
    // Writes kPaletteBytes from the padded palette, not the joint count, so the whole uniform is
    // refreshed.
    wgpuQueueWriteBuffer(queue, gpu_->palette.get(), 0, palette.data(), kPaletteBytes);
    const std::size_t n = std::min(models.size(), kMaxSkinInstances);
    instances_.assign(models.begin(), models.begin() + static_cast<std::ptrdiff_t>(n));
    wgpuQueueWriteBuffer(queue, gpu_->instances.get(), 0, instances_.data(), n * sizeof(Mat4));
    instance_count_ = static_cast<std::uint32_t>(n);
}

void SkinnedRenderer::set_lighting(WGPUQueueImpl* queue, std::span<const Mat4> models,
                                   std::optional<std::span<const ActorColors>> colors) {
    // Only the first n light records are rewritten; GPU slots past n keep older data, which draws
    // never reach because instance_count_ is n.
    const std::size_t n = std::min(models.size(), kMaxSkinInstances);
    const auto& lights = *point_lights_;
    lights_.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Mat4& m = models[j];
        // Instances with no colour, or past the end of a short colour list, are lit with the sun's
        // environment.
        const ActorColors& c = colors && j < colors->size() ? (*colors)[j] : *environment_;
        lights_[j] = actor_lights(lighting::select_three(lights, {m[12], m[13], m[14]}), c);
    }
    if (n) wgpuQueueWriteBuffer(queue, gpu_->lights.get(), 0, lights_.data(), n * sizeof(ActorLights));
}

// GPU buffers are left as they are; every draw path checks instance_count_ first.
void SkinnedRenderer::clear_crowd() {
    instances_.clear();
    instance_count_ = 0;
}

// Tests the posed bounds under view_proj_ times the instance matrix. Without bounds, every
// instance in range counts as visible.
bool SkinnedRenderer::instance_visible(std::uint32_t instance) const {
    if (instance >= instance_count_ || instance >= instances_.size()) return false;
    if (!bounds_) return true;
    return bounds_->visible(view_proj_ * to_glm(instances_[instance]));
}

std::vector<PlannedDraw> SkinnedRenderer::opaque_plan() const {
    std::vector<PlannedDraw> plan;
    if (instance_count_ == 0) return plan;
    // Visible instances are grouped into first/end runs, so one indexed draw covers each run of
    // consecutive visible instances.
    const auto runs = visible_runs(instance_count_, [this](std::uint32_t i) { return instance_visible(i); });
    if (runs.empty()) return plan;
    // Entries are ordered draw by draw, so draw_opaque rebinds a material at most once per draw
    // change. Two opaque draws and two runs give four entries.
    for (std::size_t d = 0; d < draws_.size(); ++d) {
        if (draws_[d].index_count == 0 || materials_[material_of(draws_[d])].translucent) continue;
        for (const auto& run : runs) plan.push_back({static_cast<std::uint32_t>(d), run});
    }
    return plan;
}

// Sets everything except group 1, which each draw sets to its own material and frame. Returns
// false, leaving the pass without a pipeline, when gpu::set_pipeline reports failure.
bool SkinnedRenderer::bind_common(WGPURenderPassEncoderImpl* pass, bool transparent) const {
    const SkinnedGpu& g = *gpu_;
    const SkinPipelines& p = *g.pipelines;
    const gpu::AsyncRenderPipeline& pipeline =
        zvf_shading_ ? (transparent ? p.transparent : p.opaque) : (transparent ? p.plain_transparent : p.plain_opaque);
    if (!gpu::set_pipeline(pass, pipeline)) return false;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, g.camera_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 2, g.skin_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 3, g.sun_sample_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, g.vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 1, g.instances.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, g.indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
    return true;
}

void SkinnedRenderer::draw_opaque(WGPURenderPassEncoderImpl* pass) const {
    const auto plan = opaque_plan();
    if (plan.empty()) return;
    const SkinnedGpu& g = *gpu_;
    if (!bind_common(pass, false)) return;
    // SIZE_MAX matches no material, so the first draw always binds one.
    std::size_t bound = SIZE_MAX;
    for (const PlannedDraw& p : plan) {
        const SkinDraw& d = draws_[p.draw];
        const std::size_t m = material_of(d);
        if (m != bound) {
            wgpuRenderPassEncoderSetBindGroup(pass, 1, g.materials[m][materials_[m].frame].get(), 0, nullptr);
            bound = m;
        }
        // The run's first instance becomes firstInstance, so the instance buffer is read from that
        // matrix onward.
        wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, p.instances.end - p.instances.first, d.index_start, 0,
                                         p.instances.first);
    }
}

// Shadows are cast for every instance without view culling, in two rounds: depth-only materials
// first, then masked ones. A pipeline that cannot be set skips only the rest of its own round.
void SkinnedRenderer::draw_shadow(WGPURenderPassEncoderImpl* pass) const {
    if (instance_count_ == 0) return;
    const SkinnedGpu& g = *gpu_;
    // The map keeps the nearest depth whatever the order: the depth-only casters go first.
    auto casts = [&](const SkinDraw& d) { return d.index_count != 0 && !materials_[material_of(d)].translucent; };
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, g.vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 1, g.instances.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, g.indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
    for (const bool masked : {false, true}) {
        bool bound = false;
        for (const SkinDraw& d : draws_) {
            const std::size_t m = material_of(d);
            if (!casts(d) || materials_[m].shadow_masked != masked) continue;
            if (!bound) {
                if (!gpu::set_pipeline(pass, masked ? g.pipelines->shadow : g.pipelines->shadow_depth)) break;
                wgpuRenderPassEncoderSetBindGroup(pass, 0, g.sun_light_group.get(), 0, nullptr);
                wgpuRenderPassEncoderSetBindGroup(pass, 1, g.skin_group.get(), 0, nullptr);
                bound = true;
            }
            // Masked casters need their material's textures to decide what to discard, so group 2
            // is set before each of their draws.
            if (masked)
                wgpuRenderPassEncoderSetBindGroup(pass, 2, g.materials[m][materials_[m].frame].get(), 0, nullptr);
            wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, instance_count_, d.index_start, 0, 0);
        }
    }
}

// Adds one entry per translucent draw and visible instance, with a depth taken from the draw
// centre under that instance's transform. Each entry carries this renderer, so a list shared with
// other renderers can call back draw_transparent_entry.
void SkinnedRenderer::queue_transparent(std::vector<TransparentDraw>& list) const {
    for (std::size_t n = 0; n < draws_.size(); ++n) {
        const SkinDraw& d = draws_[n];
        if (!materials_[material_of(d)].translucent) continue;
        for (std::uint32_t i = 0; i < instance_count_; ++i) {
            if (!instance_visible(i)) continue;
            const float depth = transparent_depth(view_proj_ * to_glm(instances_[i]), d.centre);
            list.push_back({this, static_cast<std::uint32_t>(n), i, depth});
        }
    }
}

// Hands only this renderer's own entries to draw_transparency.
void SkinnedRenderer::draw_transparent(WGPURenderPassEncoderImpl* pass) const {
    std::vector<TransparentDraw> own;
    queue_transparent(own);
    draw_transparency(own, pass);
}

// Binds the full state again for each entry, since entries from several renderers may be
// interleaved in one list. Out-of-range or empty entries are ignored.
void SkinnedRenderer::draw_transparent_entry(WGPURenderPassEncoderImpl* pass, std::uint32_t draw,
                                             std::uint32_t instance) const {
    if (draw >= draws_.size() || instance >= instance_count_) return;
    const SkinDraw& d = draws_[draw];
    if (d.index_count == 0) return;
    const std::size_t m = material_of(d);
    if (!bind_common(pass, true)) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 1, gpu_->materials[m][materials_[m].frame].get(), 0, nullptr);
    // One instance, chosen through firstInstance so its matrix is read from the instance buffer.
    wgpuRenderPassEncoderDrawIndexed(pass, d.index_count, 1, d.index_start, 0, instance);
}

}  // namespace ov::render
