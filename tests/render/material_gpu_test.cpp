/*
 * Checks the switch that enables ZVF source shaders and the bind groups material_bind_groups
 * builds for a material. The switch test feeds strings and an absent value. The bind group test
 * builds a six-entry layout, a sampler and a factor buffer by hand, then calls
 * material_bind_groups with ZVF maps off and then on for a material whose texture files are all
 * missing, counting the log lines it writes.
 */
#include "render/material_gpu.hpp"

#include <gtest/gtest.h>

#include "support/isolated.hpp"
#include "support/log_capture.hpp"
#include "world/zone_mesh.hpp"
#include "world_fixture.hpp"

namespace ov::render {
namespace {

TEST(ZvfSwitch, OnlyExactlyOneTurnsItOn) {
    EXPECT_TRUE(zvf_source_shaders("1"));
    // A trailing space, "true", "0" and the empty string all leave it off, as does no value at
    // all.
    for (const char* v : {"1 ", "true", "0", ""}) EXPECT_FALSE(zvf_source_shaders(v)) << v;
    EXPECT_FALSE(zvf_source_shaders(std::nullopt));
}

TEST(MaterialBindGroups, OnePerFrameAndZvfMapsFallBackToNeutralPixels) {
    const auto result = test::run_isolated([]() -> std::string {
        auto gpu = gpu::Context::offscreen();
        if (!gpu) return gpu.error();
        WGPUDevice device = gpu->device();
        // The skinned renderers' layout: the world's three bindings and the ZVF maps.
        WGPUBindGroupLayoutEntry e[6]{};
        for (std::uint32_t i = 0; i < 6; ++i) {
            e[i].binding = i;
            e[i].visibility = WGPUShaderStage_Fragment;
        }
        // Bindings 0, 3 and 4 are filterable 2D float textures, 1 is a filtering sampler, and 2
        // and 5 are uniform buffers.
        e[0].texture = {nullptr, WGPUTextureSampleType_Float, WGPUTextureViewDimension_2D, 0};
        e[1].sampler.type = WGPUSamplerBindingType_Filtering;
        e[2].buffer.type = WGPUBufferBindingType_Uniform;
        e[3].texture = e[0].texture;
        e[4].texture = e[0].texture;
        e[5].buffer.type = WGPUBufferBindingType_Uniform;
        WGPUBindGroupLayoutDescriptor ld{};
        ld.entryCount = 6;
        ld.entries = e;
        gpu::BindGroupLayout layout(wgpuDeviceCreateBindGroupLayout(device, &ld));
        WGPUSamplerDescriptor sd{};
        // A zeroed descriptor would hold maxAnisotropy 0, which WebGPU rejects; 1 and 32 are the
        // standard's defaults.
        sd.maxAnisotropy = 1;
        sd.lodMaxClamp = 32;
        gpu::Sampler sampler(wgpuDeviceCreateSampler(device, &sd));
        gpu::Buffer factor = gpu::create_buffer(device, "material factor", WGPUBufferUsage_Uniform, 32);

        zone::MaterialDef m;
        m.zvf = zvf_shading::Material{};
        m.zvf->normal = "/nonexistent/normal.dds";
        // Two animation frames, so two bind groups are expected from each call; every file is
        // missing, so each texture must fall back.
        m.texture_animation = material_animation::TextureAnimation{{"/nonexistent/a.png", "/nonexistent/b.png"}, 50};
        test::LogCapture log("ov_client::render");
        std::string failures;
        // Off first, then on; the one log capture spans both calls, so a report made with ZVF off
        // would push the count to 2.
        for (bool on : {false, true}) {
            auto groups =
                material_bind_groups(*gpu, "/nonexistent", m, layout.get(), sampler.get(), factor.get(), ZvfMaps{on});
            if (groups.size() != 2 || !groups[0] || !groups[1]) failures += "one bind group per frame expected\n";
        }
        int auxiliary = 0;
        for (const auto& line : log.lines())
            auxiliary += line.starts_with("error: Original auxiliary texture /nonexistent/normal.dds: ");
        if (auxiliary != 1) failures += "the missing normal map should be reported once, when ZVF shading is on\n";
        return failures + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov::render
