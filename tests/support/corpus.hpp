// The fuzz corpus kept in the repository (tools/asset_fuzz/corpus) for the tests of the normal
// builds: each kept input, and deterministic mutations of it, through a reader's checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace ov::test {

/// The files of one corpus folder ("music", "image", "gltf"), in name order.
inline std::vector<std::vector<std::uint8_t>> corpus(const std::string& kind) {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(OV_FUZZ_CORPUS_DIR) / kind))
        if (e.is_regular_file()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

/// A few random edits of `d`: flipped bits, bytes set to edge values, bytes inserted or removed,
/// a cut tail, or a run copied over another place (lengths and counts live in such runs).
inline std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> d, std::mt19937& rng) {
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    static constexpr std::uint8_t kEdges[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
        switch (pick(6)) {
            case 0:
                if (!d.empty()) d[pick(d.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:
                if (!d.empty()) d[pick(d.size())] = kEdges[pick(std::size(kEdges))];
                break;
            case 2:
                d.insert(d.begin() + static_cast<std::ptrdiff_t>(pick(d.size() + 1)),
                         static_cast<std::uint8_t>(pick(256)));
                break;
            case 3:
                if (!d.empty()) d.erase(d.begin() + static_cast<std::ptrdiff_t>(pick(d.size())));
                break;
            case 4:
                d.resize(pick(d.size() + 1));
                break;
            case 5:
                if (d.size() >= 8) {
                    const std::size_t n = 1 + pick(4), from = pick(d.size() - n), to = pick(d.size() - n);
                    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(from), n,
                                d.begin() + static_cast<std::ptrdiff_t>(to));
                }
                break;
        }
    }
    return d;
}

/// Runs `check` over every corpus input and `per_input` mutations of each (fixed seed).
template <class Check>
std::size_t run_corpus(const std::string& kind, int per_input, Check&& check) {
    std::mt19937 rng(20261214);
    std::size_t runs = 0;
    for (const auto& input : corpus(kind)) {
        check(input);
        ++runs;
        for (int i = 0; i < per_input; ++i, ++runs) check(mutate(input, rng));
    }
    return runs;
}

}  // namespace ov::test
