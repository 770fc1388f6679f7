// Posing a crowd: 256 actors of a 40-joint model, each at its own time in a walk clip that moves
// every joint (a rotation on each, a translation on the root; 31 keys per channel), one joint
// palette per actor per frame. With reused pose storage (what the renderer does per frame) and
// with the allocating convenience call.
#include <benchmark/benchmark.h>

#include <cmath>

#include "render/skinned.hpp"

namespace {

using ov::skinned::Mat4;
using ov::skinned::SkinnedModel;

constexpr std::size_t kActors = 256;
constexpr std::size_t kJoints = 40;
constexpr std::size_t kKeys = 31;
constexpr float kClipSeconds = 1.2f;

/// A spine of 8 joints with four limbs of 8 joints each hanging from it.
SkinnedModel crowd_model() {
    SkinnedModel m;
    m.rest_pose.resize(kJoints);
    m.children.resize(kJoints);
    for (std::size_t n = 0; n < kJoints; ++n) {
        m.node_names.push_back("j" + std::to_string(n));
        m.joints.push_back(n);
        const bool chain_start = n % 8 == 0;
        const std::size_t parent = n == 0 ? 0 : chain_start ? n / 8 - 1 : n - 1;
        if (n != 0) m.children[parent].push_back(n);
        m.rest_pose[n].translation = {chain_start ? 0.2f : 0.0f, 0.25f, 0.0f};
        Mat4 inverse = ov::skinned::kIdentity;
        inverse[13] = -0.25f * float(n % 8 + 1);
        m.inverse_bind.push_back(inverse);
    }
    m.roots = {0};

    ov::skinned::Animation walk;
    walk.duration = kClipSeconds;
    std::vector<float> times;
    for (std::size_t k = 0; k < kKeys; ++k) times.push_back(kClipSeconds * float(k) / float(kKeys - 1));
    for (std::size_t n = 0; n < kJoints; ++n) {
        ov::skinned::Rotations rotations;
        for (std::size_t k = 0; k < kKeys; ++k) {
            const float half = 0.3f * std::sin(6.2831853f * float(k) / float(kKeys - 1) + float(n));
            rotations.values.push_back({std::sin(half), 0.0f, 0.0f, std::cos(half)});
        }
        walk.channels.push_back({n, times, std::move(rotations)});
    }
    ov::skinned::Translations bob;
    for (std::size_t k = 0; k < kKeys; ++k) bob.values.push_back({0.0f, 0.05f * std::sin(float(k)), 0.0f});
    walk.channels.push_back({0, times, std::move(bob)});
    m.animations["l01"] = std::move(walk);
    return m;
}

void BM_PoseCrowdFrame(benchmark::State& state) {
    const SkinnedModel model = crowd_model();
    ov::skinned::PoseScratch scratch;
    std::vector<std::vector<Mat4>> palettes(kActors);
    float clock = 0.0f;
    for (auto _ : state) {
        for (std::size_t a = 0; a < kActors; ++a) {
            const float t = std::fmod(clock + 0.013f * float(a), kClipSeconds);
            model.joint_matrices_into("l01", t, scratch, palettes[a]);
        }
        benchmark::DoNotOptimize(palettes.data());
        clock += 1.0f / 60.0f;
    }
    state.counters["actors"] = double(kActors);
    state.counters["joints"] = double(kJoints);
}
BENCHMARK(BM_PoseCrowdFrame)->Unit(benchmark::kMicrosecond);

void BM_PoseCrowdFrameAllocating(benchmark::State& state) {
    const SkinnedModel model = crowd_model();
    std::vector<std::vector<Mat4>> palettes(kActors);
    float clock = 0.0f;
    for (auto _ : state) {
        for (std::size_t a = 0; a < kActors; ++a)
            palettes[a] = model.joint_matrices("l01", std::fmod(clock + 0.013f * float(a), kClipSeconds));
        benchmark::DoNotOptimize(palettes.data());
        clock += 1.0f / 60.0f;
    }
}
BENCHMARK(BM_PoseCrowdFrameAllocating)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
