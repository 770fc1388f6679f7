// Morph targets of static meshes: weight tracks read from a glTF animation, and primitives
// whose vertices are re-posed from per-target position and normal offsets.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/result.hpp"
#include "world/vertex.hpp"

namespace ov::gltf {
struct Document;
}

namespace ov::morph {

enum class Interpolation { Linear, Step, CubicSpline };

/// The weight keys of one node; shared read-only by every primitive of that node's mesh.
struct WeightTrack {
    std::vector<float> times;    ///< at least one; finite, >= 0, strictly increasing
    std::vector<float> weights;  ///< targets x (3 for CubicSpline, else 1) x times.size()
    std::size_t targets = 1;
    Interpolation interpolation = Interpolation::Linear;

    /// One weight per target at `time` seconds; the track loops over [0, last key time).
    std::vector<float> sample(float time) const;
};

using Vec3 = std::array<float, 3>;

struct MorphPrimitive {
    std::vector<render::Vertex> base_vertices;       ///< the vertices at target weight 0
    std::vector<std::vector<Vec3>> position_deltas;  ///< per target, one per base vertex
    std::vector<std::vector<Vec3>> normal_deltas;    ///< per target, one per base vertex
    std::vector<float> weights;                      ///< default weights, used without a track
    std::size_t first_vertex = 0;                    ///< position of base vertex 0 in the mesh
    std::shared_ptr<const WeightTrack> track;        ///< the node's weight track, if any

    /// The base vertices morphed by the weights at `time` seconds, one per base vertex.
    std::vector<render::Vertex> sample(float time) const;
};

using Tracks = std::unordered_map<std::size_t, std::shared_ptr<const WeightTrack>>;

/// The morph-weight tracks of the document's animation named "Default", else of its first
/// animation, keyed by node index. Empty without animations.
Result<Tracks> tracks(const gltf::Document& doc);

}  // namespace ov::morph
