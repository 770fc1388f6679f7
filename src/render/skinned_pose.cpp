// Sampling clips and posing a skinned model.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>

#include "render/skinned.hpp"

namespace ov::skinned {
namespace {

// Key segments shorter than this are taken as this long, so equal key times jump to the second.
constexpr float kMinSegment = 1e-6f;
// Above this cosine the two rotations are blended linearly (the slerp divides by sin(theta)).
constexpr float kLinearBlendDot = 0.9995f;

// Both types hold 16 column-major floats contiguously, so a plain byte copy converts between them.
glm::mat4 to_glm(const Mat4& m) {
    glm::mat4 out;
    std::memcpy(&out[0][0], m.data(), sizeof(Mat4));
    return out;
}

Mat4 from_glm(const glm::mat4& m) {
    Mat4 out;
    std::memcpy(out.data(), &m[0][0], sizeof(Mat4));
    return out;
}

// Two key indices, and the fraction of the way from key `a` to key `b`.
struct Keys {
    std::size_t a = 0;
    std::size_t b = 0;
    float f = 0.0f;
};

// Fewer than two keys, or a time at or before the first key, gives key 0 alone; a time at or after
// the last key gives the last key alone. Otherwise the first segment whose end reaches t is used:
// keys {0, 1, 3} at t = 2 give a = 1, b = 2, f = 0.5.
Keys find_keys(std::span<const float> k, float t) {
    const std::size_t n = k.size();
    if (n < 2 || t <= k[0]) return {};
    if (t >= k[n - 1]) return {n - 1, n - 1, 0.0f};
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (t <= k[i + 1]) return {i, i + 1, (t - k[i]) / std::max(k[i + 1] - k[i], kMinSegment)};
    // Only NaN times (in the keys or the query) get here: no segment holds t, the last key serves.
    return {n - 1, n - 1, 0.0f};
}

Vec3 sample_vec3(std::span<const float> times, const std::vector<Vec3>& values, float t) {
    if (values.empty()) return {0.0f, 0.0f, 0.0f};
    const Keys k = find_keys(times, t);
    // Indices are clamped to the value list, so a list shorter than its times repeats its last
    // value.
    const Vec3& a = values[std::min(k.a, values.size() - 1)];
    const Vec3& b = values[std::min(k.b, values.size() - 1)];
    return {a[0] + (b[0] - a[0]) * k.f, a[1] + (b[1] - a[1]) * k.f, a[2] + (b[2] - a[2]) * k.f};
}

Quat normalized(const Quat& q) {
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as !(len > 0) so that NaN also falls back to the identity rotation.
    if (!(len > 0.0f)) return {0.0f, 0.0f, 0.0f, 1.0f};
    return {q[0] / len, q[1] / len, q[2] / len, q[3] / len};
}

/// T x R x S with the rotation as given (not re-normalised).
Mat4 trs(const Transform& t) {
    // The columns are the rotated x, y and z axes times their scales, and the translation fills
    // the fourth column.
    const auto [x, y, z, w] = t.rotation;
    const auto [sx, sy, sz] = t.scale;
    return {(1 - 2 * (y * y + z * z)) * sx,
            (2 * (x * y + w * z)) * sx,
            (2 * (x * z - w * y)) * sx,
            0.0f,
            (2 * (x * y - w * z)) * sy,
            (1 - 2 * (x * x + z * z)) * sy,
            (2 * (y * z + w * x)) * sy,
            0.0f,
            (2 * (x * z + w * y)) * sz,
            (2 * (y * z - w * x)) * sz,
            (1 - 2 * (x * x + y * y)) * sz,
            0.0f,
            t.translation[0],
            t.translation[1],
            t.translation[2],
            1.0f};
}

// An iterative depth-first walk. World = parent x local for `node`, then each child's world = its
// parent's world x its local. Nodes at or past the shorter of `local` and `world` are skipped, and
// the caller's `stack` is reused so that repeated poses need no new allocation.
void accumulate_into(std::size_t node, const Mat4& parent, std::span<const Mat4> local,
                     const std::vector<std::vector<std::size_t>>& children, std::span<Mat4> world,
                     std::vector<std::size_t>& stack) {
    const std::size_t count = std::min(local.size(), world.size());
    if (node >= count) return;
    world[node] = from_glm(to_glm(parent) * to_glm(local[node]));
    stack.clear();
    stack.push_back(node);
    // In a forest every node is taken from the stack once; the budget keeps a malformed graph
    // from looping.
    for (std::size_t budget = count; !stack.empty() && budget > 0; --budget) {
        const std::size_t p = stack.back();
        stack.pop_back();
        // A node past the children list is treated as a leaf.
        if (p >= children.size()) continue;
        const glm::mat4 pw = to_glm(world[p]);
        const auto& kids = children[p];
        // Pushed in reverse so that the first child is taken first, as a recursive walk would.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            if (*it >= count) continue;
            world[*it] = from_glm(pw * to_glm(local[*it]));
            stack.push_back(*it);
        }
    }
}

}  // namespace

// Blends the two rotations around `time` by spherical interpolation and always returns a unit
// quaternion. An empty list gives the identity.
Quat sample_quat(std::span<const float> times, std::span<const Quat> rotations, float time) {
    if (rotations.empty()) return {0.0f, 0.0f, 0.0f, 1.0f};
    const Keys k = find_keys(times, time);
    const Quat& a = rotations[std::min(k.a, rotations.size() - 1)];
    Quat b = rotations[std::min(k.b, rotations.size() - 1)];
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d < 0.0f) {  // the shorter arc
        // q and -q are the same rotation; flipping b when the dot product is negative makes the
        // blend take the shorter way round.
        for (float& c : b) c = -c;
        d = -d;
    }
    const float f = k.f;
    Quat out;
    // Near d = 1, sin(theta) is close to 0 and the slerp weights would blow up; the linear blend
    // is not unit length, which the final normalisation corrects.
    if (d > kLinearBlendDot) {
        for (std::size_t i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
    } else {
        const float theta = std::acos(d);
        const float sin_theta = std::sin(theta);
        const float wa = std::sin((1.0f - f) * theta) / sin_theta;
        const float wb = std::sin(f * theta) / sin_theta;
        for (std::size_t i = 0; i < 4; ++i) out[i] = a[i] * wa + b[i] * wb;
    }
    return normalized(out);
}

void accumulate(std::size_t node, const Mat4& parent, std::span<const Mat4> local,
                const std::vector<std::vector<std::size_t>>& children, std::span<Mat4> world) {
    // Allocates a fresh stack on every call; `pose` passes its scratch stack to `accumulate_into`
    // instead.
    std::vector<std::size_t> stack;
    accumulate_into(node, parent, local, children, world, stack);
}

float SkinnedModel::animation_duration(std::string_view clip) const {
    const auto it = animations.find(clip);
    // An unknown clip has duration 0.
    return it == animations.end() ? 0.0f : it->second.duration;
}

// Exact match: mount keys are stored in lower case, so a query with capitals never matches.
bool SkinnedModel::has_mount(std::string_view mount) const { return mounts.find(mount) != mounts.end(); }

// Starts from the rest pose and overrides the moved properties of each node with the clip's
// samples at `time`; an unknown clip leaves the rest pose. Channels run in order, so a later
// channel on the same node and property wins. Worlds start as the identity, so a node that no root
// reaches stays there.
void SkinnedModel::pose(std::string_view clip, float time, PoseScratch& scratch) const {
    const std::size_t count = rest_pose.size();
    scratch.local.assign(rest_pose.begin(), rest_pose.end());
    if (const auto it = animations.find(clip); it != animations.end()) {
        for (const Channel& ch : it->second.channels) {
            if (ch.node >= count) continue;
            Transform& t = scratch.local[ch.node];
            if (const auto* v = std::get_if<Translations>(&ch.values))
                t.translation = sample_vec3(ch.times, v->values, time);
            else if (const auto* r = std::get_if<Rotations>(&ch.values))
                t.rotation = sample_quat(ch.times, r->values, time);
            else if (const auto* s = std::get_if<Scales>(&ch.values))
                t.scale = sample_vec3(ch.times, s->values, time);
        }
    }
    scratch.local_matrices.resize(count);
    for (std::size_t n = 0; n < count; ++n) scratch.local_matrices[n] = trs(scratch.local[n]);
    scratch.world.assign(count, kIdentity);
    for (std::size_t root : roots)
        accumulate_into(root, kIdentity, scratch.local_matrices, children, scratch.world, scratch.stack);
}

// Palette entry i is the world matrix of skin joint i times its inverse bind matrix, in the order
// of the skin's joints, which is the order the vertices' joint numbers use.
void SkinnedModel::joint_matrices_into(std::string_view clip, float time, PoseScratch& scratch,
                                       std::vector<Mat4>& out) const {
    pose(clip, time, scratch);
    out.resize(joints.size());
    for (std::size_t i = 0; i < joints.size(); ++i) {
        // A model without a skin and without nodes still has its one joint: it stays in place.
        const glm::mat4 world = joints[i] < scratch.world.size() ? to_glm(scratch.world[joints[i]]) : glm::mat4(1.0f);
        out[i] = i < inverse_bind.size() ? from_glm(world * to_glm(inverse_bind[i])) : from_glm(world);
    }
}

std::vector<Mat4> SkinnedModel::joint_matrices(std::string_view clip, float time) const {
    PoseScratch scratch;
    std::vector<Mat4> out;
    joint_matrices_into(clip, time, scratch, out);
    return out;
}

// Poses the whole model to read a single node, using fresh scratch on each call. It returns the
// node's world matrix without any inverse bind.
std::optional<Mat4> SkinnedModel::joint_world(std::string_view mount, std::string_view clip, float time) const {
    const auto it = mounts.find(mount);
    if (it == mounts.end()) return std::nullopt;
    PoseScratch scratch;
    pose(clip, time, scratch);
    if (it->second >= scratch.world.size()) return std::nullopt;
    return scratch.world[it->second];
}

// Skins every vertex on the CPU with the pose's palette and boxes the results. Vertices that land
// on non-finite positions are skipped, and when none is left the bind-pose bounds are returned.
std::pair<Vec3, Vec3> SkinnedModel::posed_bounds(std::string_view clip, float time) const {
    const std::vector<Mat4> palette = joint_matrices(clip, time);
    glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
    bool any = false;
    for (const SkinnedVertex& v : vertices) {
        const glm::vec4 p(v.position[0], v.position[1], v.position[2], 1.0f);
        glm::vec3 at(0.0f);
        for (std::size_t k = 0; k < 4; ++k) {
            const float w = v.weights[k];
            // Unweighted influences and joints past the palette add nothing, so a vertex with no
            // usable influence lands at the origin.
            if (w == 0.0f || v.joints[k] >= palette.size()) continue;
            at += w * glm::vec3(to_glm(palette[v.joints[k]]) * p);
        }
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) continue;
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
        any = true;
    }
    if (!any) return {bounds_min, bounds_max};
    return {Vec3{lo.x, lo.y, lo.z}, Vec3{hi.x, hi.y, hi.z}};
}

// How far the head mount moves up or down in the posture's clip at `time`, compared with the idle
// clip at time 0. Any missing action, clip, mount or pose gives 0.
float SkinnedModel::posture_head_delta(std::uint8_t posture, float time) const {
    constexpr std::string_view kHead = "head_point";
    const auto action = posture_action(posture);
    if (!action) return 0.0f;
    const auto clip = action_clip(*action);
    if (!clip || !has_mount(kHead)) return 0.0f;
    const auto base = joint_world(kHead, best_idle(), 0.0f);
    if (!base) return 0.0f;
    // The time is clamped to [0, duration], so a negative time samples the start and a late time
    // samples the end.
    const float t = std::min(animation_duration(*clip), std::max(time, 0.0f));
    const auto posed = joint_world(kHead, *clip, t);
    if (!posed) return 0.0f;
    // Element 13 is the y translation of the column-major matrix: a head at 1.8 when idle and at
    // 1.1 in the clip gives -0.7.
    const float delta = (*posed)[13] - (*base)[13];
    return std::isfinite(delta) ? delta : 0.0f;
}

}  // namespace ov::skinned
