// The render pipelines the mesh renderers share: every world renderer (terrain, doors, ground
// objects) draws with the same shaders, layouts and pipelines, and so does every skinned
// renderer of one target (the world pass or the character preview). They are built the first
// time a renderer needs them and kept for the sun's life, since they are built against its
// layouts; each renderer holds its own reference, so a renderer may outlive the sun.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace ov::render {

struct WorldPipelines;  // world_renderer.cpp
struct SkinPipelines;   // skinned_renderer.cpp

struct PipelineCache {
    /// By sample count.
    std::map<std::uint32_t, std::shared_ptr<const WorldPipelines>> world;
    /// By colour format (a raw texture format value) and sample count.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const SkinPipelines>> skin;
};

}  // namespace ov::render
