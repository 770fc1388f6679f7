// Actor brightness from the terrain: the outdoor-light weight baked into the zone's vertices
// (the fourth component of their baked light), read from the first surface met by short probes
// around an actor. Under a roof or in a cave little outdoor light arrives; in the open all of it.
#include <algorithm>
#include <cmath>

#include "world/sight.hpp"
#include "world/vec3.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

using namespace v3;

// The radius of the sphere every probe sweeps.
constexpr float kProbeRadius = 0.5f;
// The least brightness an actor gets, however dark the ground.
constexpr float kDarkest = 0.1f;

// Water never shades; triangles of a mesh without ranges always do.
bool shades(const ZoneMesh& mesh, const FloorTriangle& t) {
    if (!t.sub_mesh) return true;
    if (*t.sub_mesh >= mesh.sub_meshes.size()) return false;
    const SubMesh& sm = mesh.sub_meshes[*t.sub_mesh];
    const bool water = sm.material < mesh.materials.size() && mesh.materials[sm.material].water;
    return sm.collision_solid && !water;
}

// ((b0 + b1 + b2) / 256) x 0.33333299 with each weight as a rounded byte: a fully lit triangle
// gives 0.996, not 1.
float triangle_brightness(const ZoneMesh& mesh, const FloorTriangle& t) {
    double sum = 0.0;
    for (std::uint32_t v : t.vertices) {
        const double w = std::round(static_cast<double>(mesh.vertices[v].color[3]) * 255.0);
        sum += std::isnan(w) ? 0.0 : std::clamp(w, 0.0, 255.0);
    }
    return static_cast<float>(sum / 256.0 * 0.33333299);
}

}  // namespace

std::optional<float> ZoneMesh::source_triangle_brightness(const std::array<float, 3>& from,
                                                          const std::array<float, 3>& to) const {
    if (!finite(from) || !finite(to)) return std::nullopt;
    const PlanRect rect{std::min(from[0], to[0]) - kProbeRadius, std::min(from[2], to[2]) - kProbeRadius,
                        std::max(from[0], to[0]) + kProbeRadius, std::max(from[2], to[2]) + kProbeRadius};
    const V d = sub(to, from);
    const std::size_t n = vertices.size();
    std::optional<float> best_t;
    std::optional<FloorTriangle> best;
    for (const FloorTriangle& t : collision_candidates(rect)) {
        if (t.vertices[0] >= n || t.vertices[1] >= n || t.vertices[2] >= n || !shades(*this, t)) continue;
        const auto hit =
            swept_eye_triangle_hit(from, d, vertices[t.vertices[0]].position, vertices[t.vertices[1]].position,
                                   vertices[t.vertices[2]].position, kProbeRadius);
        if (hit && (!best_t || *hit < *best_t)) {
            best_t = hit;
            best = t;
        }
    }
    if (!best) return std::nullopt;
    return triangle_brightness(*this, *best);
}

std::optional<float> ZoneMesh::source_actor_brightness(const std::array<float, 3>& centre, float h) const {
    if (!finite(centre) || !std::isfinite(h) || h < 0.0f) return std::nullopt;
    const float x = centre[0], y = centre[1], z = centre[2];
    const float top = y + h, bottom = y - h;
    // In order: down through the actor, a roof just above, deep below, a roof high above, then
    // long drops beside the actor (+x, -x, +z, -z) for one standing over a hole near an edge.
    const std::array<std::pair<V, V>, 8> probes{{
        {{x, top, z}, {x, bottom - 20.0f, z}},
        {{x, top + 20.0f, z}, {x, top, z}},
        {{x, bottom, z}, {x, bottom - 400.0f, z}},
        {{x, top + 100.0f, z}, {x, top, z}},
        {{x + 10.0f, top + 100.0f, z}, {x + 10.0f, bottom - 400.0f, z}},
        {{x - 10.0f, top + 100.0f, z}, {x - 10.0f, bottom - 400.0f, z}},
        {{x, top + 100.0f, z + 10.0f}, {x, bottom - 400.0f, z + 10.0f}},
        {{x, top + 100.0f, z - 10.0f}, {x, bottom - 400.0f, z - 10.0f}},
    }};
    for (const auto& [from, to] : probes)
        if (const auto b = source_triangle_brightness(from, to)) return std::max(*b, kDarkest);
    return 1.0f;  // open ground or the void: fully lit
}

}  // namespace ov::zone
