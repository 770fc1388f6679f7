// What one hostile file may do to the program's asset readers, shared by the libFuzzer entry
// points of this folder and the corpus tests of the normal builds: each reader takes the bytes,
// answers or refuses, and whatever it answers stays within the bounds its users rely on. A
// violated bound traps (the fuzzer reports it as a crash; the tests see the process die).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "audio/vorbis.hpp"
#include "world/gltf.hpp"
#include "world/zvf_texture.hpp"

namespace ov::asset_fuzz {

inline void require(bool ok) {
    if (!ok) __builtin_trap();
}

/// Music: the decoder opens or refuses; an open stream plays (and loops) in mixer-sized blocks.
inline void check_music(std::span<const std::uint8_t> bytes) {
    auto source = audio::vorbis_looped(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!source) return;
    audio::Source& s = **source;
    require(s.channels() == 1 || s.channels() == 2);
    require(s.sample_rate() > 0);
    std::vector<float> block(1024 * 2);
    // A few passes of a short file, a bounded part of a long one.
    for (int i = 0; i < 16; ++i) {
        const std::size_t got = s.read(block);
        require(got <= block.size() && got % s.channels() == 0);
        if (got == 0) break;
    }
}

/// Images: decoded under a use's bounds, or refused; a decoded image holds exactly its pixels.
inline void check_image(std::span<const std::uint8_t> bytes) {
    for (const zvf_texture::Bounds& bounds : {zvf_texture::Bounds{}, zvf_texture::square(32, "expected 32x32"),
                                              zvf_texture::Bounds{4096, std::uint64_t{1} << 20, {}}}) {
        auto image = zvf_texture::decode(bytes, bounds);
        if (!image) continue;
        require(image->width <= bounds.max_side && image->height <= bounds.max_side);
        require(std::uint64_t{image->width} * image->height <= bounds.max_pixels);
        require(image->channels >= 1 && image->channels <= 4);
        require(image->pixels.size() == std::size_t{image->width} * image->height * image->channels);
        require(image->to_rgba8().size() == std::size_t{image->width} * image->height * 4);
    }
}

/// A folder of its own for the glTF files written here (the readers take a path).
inline const std::filesystem::path& gltf_folder() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "ov-asset-fuzz-XXXXXX").string();
        require(::mkdtemp(t.data()) != nullptr);
        return std::filesystem::path(t);
    }();
    return dir;
}

/// Writes the bytes as the one glTF file the checks read; gives its path.
inline std::filesystem::path write_gltf(std::span<const std::uint8_t> bytes) {
    const std::filesystem::path file = gltf_folder() / "model.gltf";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

/// glTF: the document loads or is refused; every accessor of a loaded one is read by every
/// reader, and all the reads together stay within the document's read budget. (The zone and
/// skinned model loaders over the same file are checked by the corpus test of the normal
/// builds.)
inline void check_gltf(std::span<const std::uint8_t> bytes) {
    const std::filesystem::path file = write_gltf(bytes);
    auto doc = gltf::load(file.string(), gltf::AssetFolders{file.parent_path()});
    if (!doc) return;
    // Values of accessors that are not in a buffer (zeros, sparse values) count against the
    // document's budget; values from buffers are bounded by the buffers.
    const std::uint64_t budget = doc->values_left;
    std::uint64_t values = 0;
    for (int a = 0; a < static_cast<int>(doc->accessors.size()); ++a) {
        const gltf::Accessor& accessor = doc->accessors[static_cast<std::size_t>(a)];
        const bool made_up = accessor.buffer_view < 0 || accessor.sparse.count > 0;
        const auto count = [&](const auto& read) {
            if (read && made_up) values += read->size() * sizeof((*read)[0]) / 4;
        };
        count(gltf::read_vec3(*doc, a));
        count(gltf::read_uv(*doc, a));
        count(gltf::read_color(*doc, a));
        count(gltf::read_indices(*doc, a));
        count(gltf::read_scalars(*doc, a));
        count(gltf::read_vec4(*doc, a));
        count(gltf::read_rotations(*doc, a));
        count(gltf::read_weights(*doc, a));
        count(gltf::read_joints(*doc, a));  // 16-bit values: counted at half their charge
        count(gltf::read_mat4(*doc, a));
        std::vector<std::uint32_t> indices;
        (void)gltf::append_indices(*doc, a, indices, 0);
        if (made_up) values += indices.size();
        std::vector<float> storage;
        if (auto reader = gltf::float_reader(*doc, a, 3, {gltf::kFloat, gltf::kUnsignedShort}, true, storage)) {
            std::vector<float> out(3 * std::min<std::size_t>(reader->count, 64));
            reader->copy(0, out.size() / 3, reinterpret_cast<std::byte*>(out.data()), 3 * sizeof(float));
            if (made_up) values += 3 * reader->count;
        }
    }
    require(values <= budget);
}

}  // namespace ov::asset_fuzz
