// The static-mesh vertex: what the zone loaders build and the world renderer uploads unchanged.
#pragma once

#include <array>
#include <cstddef>

namespace ov::render {

/// 48 bytes, tightly packed little-endian f32: position, normal, texture coordinate and the
/// baked RGBA source vertex lighting. y is up.
struct Vertex {
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 3> normal{0.0f, 1.0f, 0.0f};
    std::array<float, 2> uv{0.0f, 0.0f};
    std::array<float, 4> color{0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const Vertex&) const = default;
};

static_assert(sizeof(Vertex) == 48, "render::Vertex is uploaded as 48-byte records");
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, uv) == 24 && offsetof(Vertex, color) == 32);

}  // namespace ov::render
