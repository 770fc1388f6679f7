#include "world/sight.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/convert.hpp"
#include "world/vec3.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {

using namespace v3;

namespace {

// The earlier root of aa t^2 + 2 bb t + cc = 0 for a centre moving towards the surface (bb < 0):
// 0 when it starts inside (cc not above 0), nothing when it passes by.
std::optional<float> first_contact(float aa, float bb, float cc) {
    if (bb >= 0.0f) return std::nullopt;
    if (!(cc > 0.0f)) return 0.0f;
    const float disc = bb * bb - aa * cc;
    if (disc < 0.0f) return std::nullopt;
    return (-bb - std::sqrt(disc)) / aa;
}

}  // namespace

std::optional<float> segment_triangle_hit(const V& start, const V& d, const V& a, const V& b, const V& c) {
    const V e1 = sub(b, a), e2 = sub(c, a);
    const V p = cross(d, e2);
    const float det = dot(e1, p);
    if (!(std::fabs(det) >= 1e-5f)) return std::nullopt;
    const float inv = 1.0f / det;
    const V s = sub(start, a);
    const float u = dot(s, p) * inv;
    if (u < -1e-5f || u > 1.00001f) return std::nullopt;
    const V q = cross(s, e1);
    const float v = dot(d, q) * inv;
    if (v < -1e-5f || u + v > 1.00001f) return std::nullopt;
    const float t = dot(e2, q) * inv;
    if (!(t > 1e-5f && t <= 1.00001f)) return std::nullopt;
    return std::min(t, 1.0f);
}

std::optional<float> swept_eye_triangle_hit(const V& start, const V& d, const V& a, const V& b, const V& c, float r) {
    std::optional<float> best;
    auto candidate = [&](float t) {
        if (std::isfinite(t) && t >= 0.0f && t <= 1.0f && (!best || t < *best)) best = t;
    };

    V n = cross(sub(b, a), sub(c, a));
    const float inv_len = 1.0f / length(n);
    n = std::isfinite(inv_len) && inv_len > 0.0f ? scale(n, inv_len) : V{0, 0, 0};

    // Face: the sphere's leading point touching the triangle's plane inside the triangle.
    if (dot(n, n) > 0.5f) {
        const float dist0 = dot(n, sub(start, a));
        const float dn = dot(n, d);
        float side = 0.0f;
        if (std::fabs(dist0) >= 1e-6f)
            side = dist0 >= 0.0f ? 1.0f : -1.0f;
        else if (!std::isnan(dn))
            side = std::signbit(dn) ? -1.0f : 1.0f;  // a centre on the plane never gets a face contact
        if (side != 0.0f && dn * side < -1e-7f) {
            const float t0 = std::max((side * r - dist0) / dn, 0.0f);
            const V p = sub(add(start, scale(d, t0)), scale(n, side * r));
            const bool inside = dot(cross(sub(b, a), sub(p, a)), n) >= -1e-5f &&
                                dot(cross(sub(c, b), sub(p, b)), n) >= -1e-5f &&
                                dot(cross(sub(a, c), sub(p, c)), n) >= -1e-5f;
            if (inside && std::isfinite(t0) && t0 <= 1.0f) candidate(t0);
        }
    }

    // Vertices.
    const float dd = dot(d, d);
    if (dd > 1e-10f) {
        for (const V* vx : {&a, &b, &c}) {
            const V m = sub(start, *vx);
            if (const auto t = first_contact(dd, dot(d, m), dot(m, m) - r * r)) candidate(*t);
        }
    }

    // Edges: the moving centre against the infinite cylinder around the edge, kept when the
    // contact lies between the edge's end points.
    const std::array<std::pair<const V*, const V*>, 3> edges{{{&a, &b}, {&b, &c}, {&c, &a}}};
    for (const auto& [from, to] : edges) {
        const V e = sub(*to, *from);
        const float ee = dot(e, e);
        if (!(ee > 1e-10f)) continue;
        const V m = sub(start, *from);
        const V mp = sub(m, scale(e, dot(e, m) / ee));
        const V dp = sub(d, scale(e, dot(e, d) / ee));
        const float aa = dot(dp, dp);
        if (!(aa > 1e-10f)) continue;
        const auto t = first_contact(aa, dot(mp, dp), dot(mp, mp) - r * r);
        if (!t) continue;
        const float u = dot(e, add(m, scale(d, *t))) / ee;
        if (u >= 0.0f && u <= 1.0f) candidate(*t);
    }
    return best;
}

namespace {

// Water never blocks sight or cameras; triangles of a mesh without ranges always do.
bool blocks(const ZoneMesh& mesh, const FloorTriangle& t) {
    if (!t.sub_mesh) return true;
    if (*t.sub_mesh >= mesh.sub_meshes.size()) return false;
    const SubMesh& sm = mesh.sub_meshes[*t.sub_mesh];
    const bool water = sm.material < mesh.materials.size() && mesh.materials[sm.material].water;
    return sm.collision_solid && !water;
}

// Calls f(a, b, c) for every blocking candidate in the rectangle, in candidate order, until f
// returns true; returns whether it did.
template <class F>
bool any_blocking(const ZoneMesh& mesh, const PlanRect& rect, F&& f) {
    const auto n = mesh.vertices.size();
    for (const auto& t : mesh.collision_candidates(rect)) {
        if (t.vertices[0] >= n || t.vertices[1] >= n || t.vertices[2] >= n || !blocks(mesh, t)) continue;
        if (f(mesh.vertices[t.vertices[0]].position, mesh.vertices[t.vertices[1]].position,
              mesh.vertices[t.vertices[2]].position))
            return true;
    }
    return false;
}

PlanRect plan_box(const V& p, const V& q, float widen_x, float widen_z) {
    return {std::min(p[0], q[0]) - widen_x, std::min(p[2], q[2]) - widen_z, std::max(p[0], q[0]) + widen_x,
            std::max(p[2], q[2]) + widen_z};
}

V lerp(const V& a, const V& d, float t) { return add(a, scale(d, t)); }

// Sample count along a boom: ceil(per_unit * length) limited to 16..256 (NaN gives 16).
std::uint32_t samples(float per_unit, float len) {
    return std::clamp(saturate_cast<std::uint32_t>(std::ceil(per_unit * len)), 16u, 256u);
}

// Walks from 0 to 1 in n samples; at the first failing sample bisects ten times between the
// previous and that sample. Returns nothing when every sample passes, else (lo, hi).
template <class Ok>
std::optional<std::pair<float, float>> first_failure(std::uint32_t n, Ok&& ok) {
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (ok(float(i) / float(n))) continue;
        float lo = float(i - 1) / float(n), hi = float(i) / float(n);
        for (int k = 0; k < 10; ++k) {
            const float mid = (lo + hi) * 0.5f;
            (ok(mid) ? lo : hi) = mid;
        }
        return std::make_pair(lo, hi);
    }
    return std::nullopt;
}

}  // namespace

bool ZoneMesh::segment_occluded(const V& from, const V& to) const {
    const V d = sub(to, from);
    const float len = length(d);
    if (!(len > 0.001f)) return false;
    return any_blocking(*this, plan_box(from, to, 0.001f, 0.001f), [&](const V& a, const V& b, const V& c) {
        const auto t = segment_triangle_hit(from, d, a, b, c);
        return t && *t * len > 0.001f && (1.0f - *t) * len > 0.05f;
    });
}

V ZoneMesh::clip_camera_segment(const V& anchor, const V& camera, float radius) const {
    const V d = sub(camera, anchor);
    const float len = length(d);
    if (len <= 1e-4f) return camera;

    // Surfaces: the nearest hit beyond 0.2 units from the anchor.
    float t_hit = 1.0f;
    any_blocking(*this, plan_box(anchor, camera, std::fabs(d[0]) * 2e-5f + 0.001f, std::fabs(d[2]) * 2e-5f + 0.001f),
                 [&](const V& a, const V& b, const V& c) {
                     if (auto t = segment_triangle_hit(anchor, d, a, b, c); t && len * *t > 0.2f)
                         t_hit = std::min(t_hit, *t);
                     return false;
                 });

    // Support: a boom from a supported anchor stops where the ground drops away under it.
    auto supported = [&](const V& p) {
        const auto f = floor_at(p[0], p[2], p[1]);
        return f && *f <= p[1] - 0.1f && p[1] - *f <= 96.0f;
    };
    float reach = t_hit;
    if (supported(anchor) && !supported(camera)) {
        if (auto fail = first_failure(samples(2.0f, len), [&](float t) { return supported(lerp(anchor, d, t)); }))
            reach = std::min(t_hit, fail->second);
    }

    V clipped = camera;
    if (reach < 1.0f) clipped = lerp(anchor, d, std::clamp(reach - std::max(radius, 0.0f) / len, 0.0f, 1.0f));

    // Regions: a camera leaving the zone's regions is pulled back inside the last one.
    const V dc = sub(clipped, anchor);
    const float dist = length(dc);
    if (!(dist > 1e-4f) || !finite(anchor) || !bsp) return clipped;
    auto inside = [&](const V& p) { return finite(p) && bsp->region_at(p).has_value(); };
    if (!inside(anchor) || inside(clipped)) return clipped;
    if (auto fail = first_failure(samples(4.0f, dist), [&](float t) { return inside(lerp(anchor, dc, t)); }))
        return lerp(anchor, dc, std::clamp(fail->first - 0.35f / dist, 0.0f, 1.0f));
    return clipped;
}

V ZoneMesh::clip_first_person_eye(const V& from, const V& eye) const {
    if (!finite(from) || !finite(eye)) return eye;
    const V d = sub(eye, from);
    const float len = length(d);
    if (len <= 1e-5f) return eye;
    std::optional<float> best;
    any_blocking(*this, plan_box(from, eye, std::fabs(d[0]) * 2e-5f + 1.001f, std::fabs(d[2]) * 2e-5f + 1.001f),
                 [&](const V& a, const V& b, const V& c) {
                     if (auto t = swept_eye_triangle_hit(from, d, a, b, c, 1.0f); t && (!best || *t < *best)) best = t;
                     return false;
                 });
    if (!best) return eye;
    return lerp(from, d, std::max(*best * len - 0.001f, 0.0f) / len);
}

}  // namespace ov::zone
