/*
 * Samples morph weights over time and applies them to mesh vertices. tracks reads the weight
 * channels of one glTF animation and validates each one into a WeightTrack keyed by node.
 * WeightTrack::sample loops the time and interpolates one weight per target.
 * MorphPrimitive::sample adds the weighted position and normal deltas to copies of the base
 * vertices and renormalizes the normals. Each track is shared read-only by the primitives of its
 * node.
 */
#include "world/morph.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "world/gltf.hpp"

namespace ov::morph {

std::vector<float> WeightTrack::sample(float time) const {
    std::vector<float> out(targets, 0.0f);
    const std::size_t n = times.size();
    const std::size_t stride = interpolation == Interpolation::CubicSpline ? 3 : 1;
    // If the weight count is too small for the layout, the result is all zeros rather than a read
    // past the end.
    if (n == 0 || targets == 0 || weights.size() < targets * stride * n) return out;

    const float last = times.back();
    float c = times.front();
    // Time wraps into [0, last): with times {0, 1, 2}, time 5.5 gives c = 1.5 and -0.5 also gives
    // 1.5. A non-finite time, or a last key at 0, holds the first key.
    if (std::isfinite(time) && last > 0.0f) {
        c = std::fmod(time, last);
        if (c < 0.0f) c += last;
    }
    // upper_bound finds the first key after c, and i0 is the key before it: for c = 1.5 above, p =
    // 2, i0 = 1, i1 = 2 and f = 0.5. Before the first key p is 0 and f clamps to 0, so the first
    // value holds; at the last key i1 equals i0 and f is 0.
    const std::size_t p = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), c) - times.begin());
    const std::size_t i0 = p == 0 ? 0 : p - 1;
    const std::size_t i1 = std::min(i0 + 1, n - 1);
    const float dt = times[i1] - times[i0];
    const float f = dt > 0.0f ? std::clamp((c - times[i0]) / dt, 0.0f, 1.0f) : 0.0f;

    const std::size_t T = targets;
    for (std::size_t k = 0; k < T; ++k) {
        switch (interpolation) {
            case Interpolation::Linear:
                out[k] = f * weights[i1 * T + k] + (1.0f - f) * weights[i0 * T + k];
                break;
            case Interpolation::Step:
                out[k] = weights[i0 * T + k];
                break;
            // Each cubic-spline key stores an in-tangent, a value and an out-tangent, each a run
            // of T weights; this is the Hermite blend of the two values, with the tangents scaled
            // by the key gap dt.
            case Interpolation::CubicSpline: {
                const float y0 = weights[(3 * i0 + 1) * T + k];
                const float b0 = weights[(3 * i0 + 2) * T + k];
                const float y1 = weights[(3 * i1 + 1) * T + k];
                const float a1 = weights[3 * i1 * T + k];
                const float f2 = f * f, f3 = f2 * f;
                out[k] = (2 * f3 - 3 * f2 + 1) * y0 + (f3 - 2 * f2 + f) * dt * b0 + (-2 * f3 + 3 * f2) * y1 +
                         (f3 - f2) * dt * a1;
                break;
            }
        }
    }
    return out;
}

std::vector<render::Vertex> MorphPrimitive::sample(float time) const {
    // The default weights stand in when the node has no track.
    const std::vector<float> w = track ? track->sample(time) : weights;
    // A primitive may carry more default weights than targets (or a track for a different
    // target count): only weights that have deltas take part.
    const std::size_t used = std::min({w.size(), position_deltas.size(), normal_deltas.size()});
    std::vector<render::Vertex> out = base_vertices;
    for (std::size_t i = 0; i < out.size(); ++i) {
        render::Vertex& v = out[i];
        for (std::size_t j = 0; j < used; ++j) {
            // Near-zero weights are skipped, and so are NaN weights, because NaN fails the
            // comparison.
            if (!(std::fabs(w[j]) > 1e-8f)) continue;
            // A delta list shorter than the vertex list leaves the remaining vertices unmoved by
            // that target.
            if (i < position_deltas[j].size())
                for (int a = 0; a < 3; ++a) v.position[a] += w[j] * position_deltas[j][i][a];
            if (i < normal_deltas[j].size())
                for (int a = 0; a < 3; ++a) v.normal[a] += w[j] * normal_deltas[j][i][a];
        }
        const float len = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
        // A zero-length normal gives an infinite inverse and ends as the zero vector rather than
        // NaN.
        const float inv = 1.0f / len;
        if (std::isfinite(inv) && inv > 0.0f) {
            for (float& c : v.normal) c *= inv;
        } else {
            v.normal = {0.0f, 0.0f, 0.0f};
        }
    }
    return out;
}

Result<Tracks> tracks(const gltf::Document& doc) {
    Tracks out;
    if (doc.animations.empty()) return out;
    // Only one animation is read; when none is named Default, the first one is used.
    const gltf::Animation* anim = &doc.animations.front();
    for (const auto& a : doc.animations)
        if (a.name == "Default") {
            anim = &a;
            break;
        }

    for (const auto& ch : anim->channels) {
        if (ch.target_path != "weights") continue;
        if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= doc.nodes.size())
            return fail("morph channel targets a node without a mesh");
        const auto node = static_cast<std::size_t>(ch.target_node);
        const int mesh_index = doc.nodes[node].mesh;
        if (mesh_index < 0 || static_cast<std::size_t>(mesh_index) >= doc.meshes.size())
            return fail("morph channel targets a node without a mesh");
        const gltf::Mesh& mesh = doc.meshes[static_cast<std::size_t>(mesh_index)];
        // Every primitive of the mesh must share one non-zero target count, because one track
        // drives them all.
        const std::string inconsistent = "node " + std::to_string(node) + " has inconsistent morph target counts";
        if (mesh.primitives.empty()) return fail(inconsistent);
        const std::size_t targets = mesh.primitives.front().targets.size();
        if (targets == 0) return fail(inconsistent);
        for (const auto& p : mesh.primitives)
            if (p.targets.size() != targets) return fail(inconsistent);

        // An out-of-range sampler index is reported as missing times, and that check returns
        // before sampler is used for the outputs.
        const gltf::AnimationSampler* sampler =
            ch.sampler >= 0 && static_cast<std::size_t>(ch.sampler) < anim->samplers.size()
                ? &anim->samplers[static_cast<std::size_t>(ch.sampler)]
                : nullptr;
        auto times = sampler ? gltf::read_scalars(doc, sampler->input) : std::nullopt;
        if (!times) return fail("morph channel has no times");
        auto values = gltf::read_scalars(doc, sampler->output);
        if (!values) return fail("morph channel has no weight values");

        auto track = std::make_shared<WeightTrack>();
        track->targets = targets;
        // Any interpolation string other than STEP and CUBICSPLINE, including an empty one, is
        // treated as linear.
        track->interpolation = sampler->interpolation == "STEP"          ? Interpolation::Step
                               : sampler->interpolation == "CUBICSPLINE" ? Interpolation::CubicSpline
                                                                         : Interpolation::Linear;
        track->times = std::move(*times);
        track->weights = std::move(*values);

        // Times must be finite, non-negative and strictly increasing, every weight finite, and the
        // weight count equal to targets times keys (times 3 for cubic spline). For example, 2
        // targets with 4 cubic keys need 24 weights.
        bool valid = !track->times.empty();
        for (std::size_t i = 0; valid && i < track->times.size(); ++i) {
            const float t = track->times[i];
            if (!std::isfinite(t) || t < 0.0f || (i > 0 && !(t > track->times[i - 1]))) valid = false;
        }
        for (float w : track->weights) valid = valid && std::isfinite(w);
        const std::size_t per_key = track->interpolation == Interpolation::CubicSpline ? 3 : 1;
        if (valid && track->weights.size() != targets * per_key * track->times.size()) valid = false;
        if (!valid) return fail("invalid morph samples on node " + std::to_string(node));

        // Each node may own only one track; a second channel on the same node fails the whole
        // document.
        if (!out.emplace(node, std::move(track)).second)
            return fail("duplicate morph channel for node " + std::to_string(node));
    }
    return out;
}

}  // namespace ov::morph
