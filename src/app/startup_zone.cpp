/*
 * Parses the start-up zone's glTF with tinygltf and summarises its geometry. File callbacks read
 * only regular files up to 1 GiB, refuse every write and pass images through undecoded. Every
 * primitive with a valid POSITION accessor adds its vertex and triangle counts and widens the
 * merged bounds. Any failure returns an error text that names the path.
 */
#include "app/startup_zone.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NOEXCEPTION
#include <tiny_gltf.h>

namespace ov::app {
namespace {

// Files larger than this are refused before reading: a zone is tens of megabytes at most.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30;

// The trailing void* is tinygltf's user-data slot; these callbacks ignore it.
bool file_exists(const std::string& path, void*) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
// Returns the path unchanged, so no home-folder or variable expansion takes place.
std::string expand_path(const std::string& path, void*) { return path; }
bool read_whole_file(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*) {
    std::error_code ec;
    // The size is checked before the buffer is resized, so an oversized file fails without
    // allocating.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        if (err) *err += "cannot read " + path + (ec ? ": " + ec.message() : ": file too large") + "\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out->resize(static_cast<std::size_t>(size));
    // A file that shrinks between the size query and the read makes the read fail here.
    if (!in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    return true;
}
bool no_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}
// Textures are decoded by the renderers; a format the glTF reader does not know (DDS) must not
// fail the whole zone.
bool keep_image_undecoded(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                          int, void*) {
    // Reports success without decoding, so an unknown texture format does not fail the load.
    return true;
}

}  // namespace

Result<StartupZoneSummary> load_startup_zone_provisional(const std::string& path) {
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(keep_image_undecoded, nullptr);
    reader.SetFsCallbacks(tinygltf::FsCallbacks{file_exists, expand_path, read_whole_file, no_write, nullptr});
    reader.SetStoreOriginalJSONForExtrasAndExtensions(true);

    // Checked first, so a missing file gives "no such file" rather than the reader's message.
    if (!file_exists(path, nullptr)) return fail("no such file: " + path);
    tinygltf::Model model;
    std::string err, warn;
    // The suffix test is case-sensitive: "zone.GLB" goes to the ASCII reader.
    bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    bool ok = binary ? reader.LoadBinaryFromFile(&model, &err, &warn, path)
                     : reader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!ok) return fail(path + ": " + (err.empty() ? std::string("not a glTF file") : err));

    StartupZoneSummary s;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starting at plus and minus infinity lets the first accessor with bounds set both corners.
    s.min = {inf, inf, inf};
    s.max = {-inf, -inf, -inf};
    for (const auto& mesh : model.meshes) {
        for (const auto& prim : mesh.primitives) {
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end() || pos->second < 0 ||
                static_cast<std::size_t>(pos->second) >= model.accessors.size())
                continue;
            const auto& acc = model.accessors[static_cast<std::size_t>(pos->second)];
            s.vertices += acc.count;
            // Only accessors that carry three-component min and max widen the bounds.
            if (acc.minValues.size() == 3 && acc.maxValues.size() == 3) {
                for (int k = 0; k < 3; ++k) {
                    s.min[k] = std::min(s.min[k], static_cast<float>(acc.minValues[k]));
                    s.max[k] = std::max(s.max[k], static_cast<float>(acc.maxValues[k]));
                }
            }
            // Indexed primitives count indices over three (36 indices give 12 triangles);
            // unindexed ones use the vertex count.
            if (prim.indices >= 0 && static_cast<std::size_t>(prim.indices) < model.accessors.size())
                s.triangles += model.accessors[static_cast<std::size_t>(prim.indices)].count / 3;
            else
                s.triangles += acc.count / 3;
        }
    }
    if (s.vertices == 0) return fail(path + ": no geometry");
    // No accessor gave bounds, since min is still infinite, so both corners fall back to the
    // origin.
    if (s.min[0] > s.max[0]) s.min = s.max = {0, 0, 0};
    return s;
}

}  // namespace ov::app
