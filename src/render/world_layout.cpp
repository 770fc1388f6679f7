/*
 * Prepares zone draw calls for culling and ordering. build_draws clamps each sub-mesh's index
 * range, and fit computes the range's centre and bounds, dropping the bounds when any reached
 * vertex is missing, non-finite or inside a moving range. morph_ranges supplies those moving
 * ranges, and refit_draw recomputes a draw from given vertices. The uniform builders pack camera,
 * fog and material values into float arrays, while ActorBounds::visible, RegionVisibility,
 * animation_frame and transparent_depth answer per-frame questions about the draws.
 */
#include "render/world_layout.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "render/render_log.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {

namespace {

bool finite(const std::array<float, 3>& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

/// Centre and bounds of the positions an index range reaches. `moving` vertices and indices past
/// the vertex list remove the bounds; the latter are also left out of the centre.
void fit(DrawCall& draw, std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
         std::span<const VertexRange> moving, std::size_t* out_of_range) {
    const auto range = indices.subspan(draw.index_start, draw.index_count);
    glm::dvec3 sum(0.0);
    std::size_t counted = 0;
    // An empty range gets no bounds and a zero centre.
    bool boxed = !range.empty();
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const std::uint32_t i : range) {
        if (i >= vertices.size()) {
            ++*out_of_range;
            boxed = false;
            continue;
        }
        const auto& p = vertices[i].position;
        // Summing in double keeps rounding small before the division by the count.
        sum += glm::dvec3(p[0], p[1], p[2]);
        ++counted;
        // Once the box is dropped, later vertices still feed the centre but are no longer tested.
        if (!boxed) continue;
        if (!finite(p) ||
            std::any_of(moving.begin(), moving.end(), [&](const VertexRange& r) { return r.contains(i); })) {
            boxed = false;
            continue;
        }
        const glm::vec3 v(p[0], p[1], p[2]);
        // counted == 1 can only hold here while boxed is still set, so the first kept vertex seeds
        // both lo and hi.
        lo = counted == 1 ? v : glm::min(lo, v);
        hi = counted == 1 ? v : glm::max(hi, v);
    }
    draw.centre = counted ? glm::vec3(sum / static_cast<double>(counted)) : glm::vec3(0.0f);
    // Bounds are cleared first, so a refit that meets a moving or invalid vertex removes any
    // earlier box.
    draw.bounds.reset();
    if (boxed) draw.bounds = ActorBounds{lo, hi};
}

}  // namespace

CameraUniform CameraUniform::initial(const glm::mat4& view_proj) {
    CameraUniform u;
    std::copy_n(glm::value_ptr(view_proj), 16, u.view_proj.begin());
    return u;
}

CameraEnv CameraEnv::make(const glm::vec3& camera, bool mirrored, const glm::vec3& fog_color, bool fog_enabled,
                          float fog_start, float fog_end) {
    return {{camera.x, camera.y, camera.z, mirrored ? 1.0f : 0.0f},
            {fog_color.x, fog_color.y, fog_color.z, 1.0f},
            {fog_start, fog_end, fog_enabled ? 1.0f : 0.0f, 0.0f}};
}

MaterialUniform MaterialUniform::from(const zone::MaterialDef& m) {
    MaterialUniform u;
    u.base_color = m.base_color;
    // params[0] marks water only when the texture isn't animated, while params[1] and params[2]
    // pass translucency and the cutoff.
    u.params[0] = m.water && !m.texture_animation ? 1.0f : 0.0f;
    u.params[1] = m.translucent ? 1.0f : 0.0f;
    u.params[2] = m.alpha_cutoff;
    // The flags add together; for example, unlit single-sided water gets kMaterialUnlit +
    // kMaterialDropBackFaces.
    u.params[3] = (m.unlit ? kMaterialUnlit : 0.0f) + (m.water && !m.double_sided ? kMaterialDropBackFaces : 0.0f);
    return u;
}

// Reports whether fragments of this material may be discarded. A positive cutoff can discard any
// texel, and a negative base alpha makes alpha negative, so it falls below a zero cutoff. With the
// back-face test on, a set drop-back-faces flag also counts.
bool shadow_may_discard(const MaterialUniform& m, bool back_face_test) {
    // alpha = texture alpha (0..1) x base alpha; the shader discards when alpha < cutoff.
    if (m.params[2] > 0.0f || m.base_color[3] < 0.0f) return true;
    // The flags hold 1 (unlit) + 2 (drop back faces).
    return back_face_test && m.params[3] >= kMaterialDropBackFaces;
}

bool ActorBounds::visible(const glm::mat4& m) const {
    std::array<glm::vec4, 8> c;
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k choose max or min on x, y and z, which gives all eight corners.
        const glm::vec3 p((k & 1) ? max.x : min.x, (k & 2) ? max.y : min.y, (k & 4) ? max.z : min.z);
        c[k] = m * glm::vec4(p, 1.0f);
        // A non-finite corner can't be classified, so the box is kept.
        if (!std::isfinite(c[k].x) || !std::isfinite(c[k].y) || !std::isfinite(c[k].z) || !std::isfinite(c[k].w))
            return true;
    }
    auto all = [&](auto outside) { return std::all_of(c.begin(), c.end(), outside); };
    // A box is culled only when all eight corners lie outside the same clip plane, with depth kept
    // in 0..w; a box crossing any plane stays visible.
    if (all([](const glm::vec4& v) { return v.x < -v.w; })) return false;
    if (all([](const glm::vec4& v) { return v.x > v.w; })) return false;
    if (all([](const glm::vec4& v) { return v.y < -v.w; })) return false;
    if (all([](const glm::vec4& v) { return v.y > v.w; })) return false;
    if (all([](const glm::vec4& v) { return v.z < 0.0f; })) return false;
    if (all([](const glm::vec4& v) { return v.z > v.w; })) return false;
    return true;
}

std::vector<VertexRange> morph_ranges(const zone::ZoneMesh& mesh) {
    std::vector<VertexRange> out;
    const std::size_t n = mesh.vertices.size();
    for (const auto& prim : mesh.morph_primitives) {
        // Primitives that move no positions add no range, so their vertices can still be boxed.
        if (prim.position_deltas.empty()) continue;
        if (prim.first_vertex >= n) {
            render_log().error("morph primitive at vertex {} lies past the mesh's {} vertices; not animated",
                               prim.first_vertex, n);
            continue;
        }
        // The count is cut to the vertices that exist; for example, 100 vertices, first_vertex 90
        // and 20 base vertices give the range 90+10.
        out.push_back({prim.first_vertex, std::min(prim.base_vertices.size(), n - prim.first_vertex)});
    }
    return out;
}

std::vector<DrawCall> build_draws(const zone::ZoneMesh& mesh, std::span<const VertexRange> moving) {
    std::vector<DrawCall> draws;
    draws.reserve(mesh.sub_meshes.size());
    const std::size_t n = mesh.indices.size();
    std::size_t out_of_range = 0;
    for (const auto& sub : mesh.sub_meshes) {
        DrawCall d;
        d.regions = sub.region_ids;
        d.material = sub.material;
        // The start is capped to the index count, then the count to what remains. For example,
        // with 50 indices, 40+20 becomes 40+10 and 60+10 becomes 50+0.
        d.index_start = static_cast<std::uint32_t>(std::min<std::size_t>(sub.index_start, n));
        d.index_count = static_cast<std::uint32_t>(std::min<std::size_t>(sub.index_count, n - d.index_start));
        if (d.index_start != sub.index_start || d.index_count != sub.index_count)
            render_log().error("draw range {}+{} reaches past the mesh's {} indices; shortened to {}+{}",
                               sub.index_start, sub.index_count, n, d.index_start, d.index_count);
        fit(d, mesh.vertices, mesh.indices, moving, &out_of_range);
        draws.push_back(std::move(d));
    }
    // Logged once per mesh with the total count, not once per index.
    if (out_of_range)
        render_log().error("{} indices name vertices past the mesh's {}; their draws are never culled", out_of_range,
                           mesh.vertices.size());
    return draws;
}

// No moving ranges are passed, so the bounds return whenever every reached vertex exists and is
// finite. The out-of-range count is dropped without logging.
void refit_draw(DrawCall& draw, std::span<const Vertex> vertices, std::span<const std::uint32_t> indices) {
    std::size_t out_of_range = 0;
    fit(draw, vertices, indices, {}, &out_of_range);
}

glm::vec3 light_centre(const DrawCall& draw, const std::optional<zone::BspVisibility>& bsp) {
    // The first of the draw's regions that has a known centre wins, in draw.regions order;
    // otherwise the draw's own average centre is used.
    if (bsp)
        for (const std::uint32_t r : draw.regions)
            if (auto it = bsp->region_centres.find(r); it != bsp->region_centres.end())
                return {it->second[0], it->second[1], it->second[2]};
    return draw.centre;
}

bool RegionVisibility::update(std::optional<std::uint32_t> camera_region,
                              std::optional<std::span<const std::uint32_t>> regions) {
    // The new list is read only when the camera region changes or the set appears or disappears;
    // otherwise the old set stays and false is returned.
    if (camera_region == camera_region_ && regions.has_value() == set_.has_value()) return false;
    camera_region_ = camera_region;
    if (!regions) {
        set_.reset();
        return true;
    }
    set_.emplace(regions->begin(), regions->end());
    return true;
}

bool RegionVisibility::visible(std::span<const std::uint32_t> regions) const {
    // With no set, or for a draw tagged with no regions, the draw is visible; otherwise one shared
    // region is enough.
    if (regions.empty() || !set_) return true;
    return std::any_of(regions.begin(), regions.end(), [&](std::uint32_t r) { return set_->contains(r); });
}

std::size_t animation_frame(const material_animation::TextureAnimation* animation, float seconds) {
    if (!animation || animation->frames.empty() || animation->delay_ms == 0) return 0;
    // Non-finite, zero or negative times give frame 0.
    if (!std::isfinite(seconds) || !(seconds > 0.0f)) return 0;
    // Ticks count whole delays elapsed and then wrap by the frame count; for example, 2.5 s with a
    // 200 ms delay gives 12 ticks, which is frame 2 of 5.
    const double ticks = std::floor(static_cast<double>(seconds) * 1000.0 / animation->delay_ms);
    return static_cast<std::size_t>(std::fmod(ticks, static_cast<double>(animation->frames.size())));
}

float transparent_depth(const glm::mat4& view_proj, const glm::vec3& centre) {
    const glm::vec4 c = view_proj * glm::vec4(centre, 1.0f);
    // A w this close to zero would blow up the division, so such a centre gets depth 0.
    return std::fabs(c.w) > 1e-8f ? c.z / c.w : 0.0f;
}

}  // namespace ov::render
