/*
 * Bridges skinned model data to the renderer's GPU-side layouts. It converts between column-major
 * Mat4 arrays and glm matrices, packs material and actor-light uniforms, and pads joint palettes
 * to the fixed palette size. joint_boxes runs over a model's vertices to give one bind-pose box
 * per joint; posed_bounds then moves those boxes through a frame's palette to get a box around the
 * posed actor. It also checks actor colour inputs, merges visible instances into contiguous runs,
 * and builds the fixed preview camera and preview model matrix.
 */
#include "render/skinned_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/skinned.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {

namespace {

bool finite3(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool usable_weight(float w) { return std::isfinite(w) && !(w < 0.0f); }

}  // namespace

// Both sides lay out 16 floats column by column, so a straight read here and a byte copy in
// from_glm need no reordering.
glm::mat4 to_glm(const Mat4& m) { return glm::make_mat4(m.data()); }

Mat4 from_glm(const glm::mat4& m) {
    Mat4 out;
    std::memcpy(out.data(), glm::value_ptr(m), sizeof out);
    return out;
}

ActorLights actor_lights(const lighting::SelectedLights& lights, const ActorColors& c) {
    ActorLights out;
    out.points = lights.lights;
    // Ambient and special light add per channel and are capped at 1: 0.7 + 0.5 gives 1.0. No lower
    // cap is applied here.
    for (int i = 0; i < 3; ++i) out.ambient[i] = std::min(c.ambient[i] + c.special[i], 1.0f);
    out.directional = {c.directional.x, c.directional.y, c.directional.z, 0.0f};
    return out;
}

MaterialUniform skin_material_uniform(const zone::MaterialDef& m, bool drop_back_faces) {
    MaterialUniform u;
    u.base_color = m.base_color;
    u.params[0] = 0.0f;
    u.params[1] = m.translucent ? 1.0f : 0.0f;
    u.params[2] = m.alpha_cutoff;
    // The two flags add, so an unlit material that also drops back faces carries kMaterialUnlit +
    // kMaterialDropBackFaces.
    u.params[3] = (m.unlit ? kMaterialUnlit : 0.0f) + (drop_back_faces ? kMaterialDropBackFaces : 0.0f);
    return u;
}

// Joints past kPaletteJoints are dropped. Unfilled slots stay identity, so an index into them
// leaves a vertex where it was.
std::array<Mat4, kPaletteJoints> padded_palette(std::span<const Mat4> joints) {
    std::array<Mat4, kPaletteJoints> out;
    out.fill(skinned::kIdentity);
    std::copy_n(joints.begin(), std::min(joints.size(), kPaletteJoints), out.begin());
    return out;
}

std::optional<JointBoxes> joint_boxes(std::span<const skinned::SkinnedVertex> vertices) {
    JointBoxes boxes{};
    for (const auto& v : vertices) {
        const glm::vec3 p(v.position[0], v.position[1], v.position[2]);
        // Every influence of a vertex is checked before any box grows. One bad vertex rejects the
        // whole model, not just itself.
        if (!finite3(p)) return std::nullopt;
        for (std::size_t k = 0; k < 4; ++k) {
            const float w = v.weights[k];
            if (!usable_weight(w)) return std::nullopt;
            // A zero weight has no effect on the position, so its joint index is neither
            // range-checked nor given the point.
            if (!(w > 0.0f)) continue;
            if (v.joints[k] >= kPaletteJoints) return std::nullopt;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            if (!(v.weights[k] > 0.0f)) continue;
            auto& slot = boxes[v.joints[k]];
            if (!slot) {
                slot = ActorBounds{p, p};
            } else {
                slot->min = glm::min(slot->min, p);
                slot->max = glm::max(slot->max, p);
            }
        }
    }
    return boxes;
}

std::optional<ActorBounds> posed_bounds(const std::optional<JointBoxes>& boxes, std::span<const Mat4> joints) {
    if (!boxes) return std::nullopt;
    std::optional<ActorBounds> out;
    for (std::size_t i = 0; i < kPaletteJoints; ++i) {
        const auto& box = (*boxes)[i];
        if (!box) continue;
        // A joint with a box but no palette entry is left unposed.
        const glm::mat4 m = i < joints.size() ? to_glm(joints[i]) : glm::mat4(1.0f);
        const glm::vec3 c = (box->min + box->max) * 0.5f;
        const glm::vec3 e = (box->max - box->min) * 0.5f;
        const glm::vec4 moved = m * glm::vec4(c, 1.0f);
        glm::vec3 extent(0.0f);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) extent[row] += std::fabs(m[col][row]) * e[col];
        const glm::vec3 lo = glm::vec3(moved) - extent, hi = glm::vec3(moved) + extent;
        // A single non-finite corner drops the whole result. With no joint boxes at all, out stays
        // empty.
        if (!finite3(lo) || !finite3(hi) || !std::isfinite(moved.w)) return std::nullopt;
        if (!out) {
            out = ActorBounds{lo, hi};
        } else {
            out->min = glm::min(out->min, lo);
            out->max = glm::max(out->max, hi);
        }
    }
    return out;
}

Result<void> validate_actor_color(const ActorColors& c) {
    for (const glm::vec3& v : {c.ambient, c.special, c.directional})
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(v[i]) || v[i] < 0.0f) return fail("invalid actor environment");
    return {};
}

Result<void> validate_actor_colors(std::size_t count, std::span<const ActorColors> colors) {
    // Both counts are capped before comparing, so two lists that are each longer than
    // kMaxSkinInstances still match; only the first n colours are checked.
    const std::size_t n = std::min(count, kMaxSkinInstances);
    if (std::min(colors.size(), kMaxSkinInstances) != n) return fail("actor environment instance count mismatch");
    for (std::size_t i = 0; i < n; ++i)
        if (auto r = validate_actor_color(colors[i]); !r) return r;
    return {};
}

std::vector<InstanceRun> visible_runs(std::uint32_t count, const std::function<bool(std::uint32_t)>& visible) {
    std::vector<InstanceRun> runs;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!visible(i)) continue;
        // The ends are exclusive: visible indices 0, 1 and 3 give the runs {0, 2} and {3, 4}.
        if (!runs.empty() && runs.back().end == i)
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1});
    }
    return runs;
}

glm::mat4 preview_camera() {
    const glm::mat4 proj = glm::perspectiveRH_ZO(0.55f, 0.8f, 0.5f, 200.0f);
    // The camera sits 13 units along +z looking at the origin, with y up and zero-to-one depth.
    const glm::mat4 view = glm::lookAtRH(glm::vec3(0, 0, 13), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    return proj * view;
}

Mat4 preview_model_mat(const glm::vec3& position, float scale, float heading) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(scale));
    const glm::mat4 r = glm::rotate(glm::mat4(1.0f), heading + 4.712389f, glm::vec3(0, 1, 0));
    const glm::mat4 t = glm::translate(glm::mat4(1.0f), -position);
    // Applied right to left: the point is first shifted by -position, so that position lands on
    // the origin; it is then turned about y by heading plus 4.712389 radians, then scaled evenly.
    return from_glm(s * r * t);
}

}  // namespace ov::render
