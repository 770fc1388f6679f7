// A small glTF 2.0 writer for demo assets: one binary buffer written beside the .gltf file,
// accessors appended one array at a time. Only what the demo generators need.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "generator.hpp"

namespace ov::demo {

// Holds the glTF JSON and one growing byte buffer. Each floats, indices or joints call copies its
// array into the buffer through view, adds a bufferView and an accessor, and returns the
// accessor's index for a primitive to use. write must come last, since it takes the buffer's final
// size.
class GltfBuilder {
public:
    using Json = nlohmann::ordered_json;

    // The arrays start empty so generators can push_back into them straight away, and the first
    // mesh, node or material gets index 0.
    GltfBuilder() {
        doc_["asset"] = {{"version", "2.0"}, {"generator", "ov_demo_content"}};
        for (const char* k : {"scenes", "nodes", "meshes", "materials", "accessors", "bufferViews"})
            doc_[k] = Json::array();
    }

    Json& doc() { return doc_; }

    /// Appends float vectors of `width` components (VEC2/VEC3/VEC4/MAT4); returns the accessor index.
    int floats(const std::vector<float>& v, int width, bool bounds = false, int target = 34962) {
        // The index is the component count, so a width of 3 gives "VEC3"; the empty entry at 0
        // keeps that mapping.
        static const char* kTypes[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};
        const char* type = width == 16 ? "MAT4" : kTypes[width];
        // 5126 is the glTF float type, 4 bytes each; count is elements, not floats, so 24 floats
        // of width 3 give 8.
        Json acc = {{"bufferView", view(v.data(), v.size() * 4, target)},
                    {"componentType", 5126},
                    {"count", v.size() / static_cast<std::size_t>(width)},
                    {"type", type}};
        // Callers ask for bounds on positions and animation times, where glTF readers expect min
        // and max.
        if (bounds) {
            // Starting at ±1e30 lets the first value replace each bound; an empty array leaves
            // them at ±1e30.
            std::vector<float> lo(static_cast<std::size_t>(width), 1e30f), hi(static_cast<std::size_t>(width), -1e30f);
            for (std::size_t i = 0; i < v.size(); ++i) {
                // The data is interleaved, so k is the component: with width 3, i = 4 is the
                // second vertex's y.
                auto k = i % static_cast<std::size_t>(width);
                lo[k] = std::min(lo[k], v[i]);
                hi[k] = std::max(hi[k], v[i]);
            }
            acc["min"] = lo;
            acc["max"] = hi;
        }
        doc_["accessors"].push_back(acc);
        return static_cast<int>(doc_["accessors"].size() - 1);
    }

    /// Appends 32-bit triangle indices.
    int indices(const std::vector<std::uint32_t>& v) {
        // 5125 is unsigned 32-bit, and 34963 marks index data; count is indices, three per
        // triangle.
        doc_["accessors"].push_back({{"bufferView", view(v.data(), v.size() * 4, 34963)},
                                     {"componentType", 5125},
                                     {"count", v.size()},
                                     {"type", "SCALAR"}});
        return static_cast<int>(doc_["accessors"].size() - 1);
    }

    /// Appends unsigned 16-bit joint indices (VEC4).
    int joints(const std::vector<std::uint16_t>& v) {
        // 5123 is unsigned 16-bit, 2 bytes each; four joint slots per vertex make one VEC4.
        doc_["accessors"].push_back({{"bufferView", view(v.data(), v.size() * 2, 34962)},
                                     {"componentType", 5123},
                                     {"count", v.size() / 4},
                                     {"type", "VEC4"}});
        return static_cast<int>(doc_["accessors"].size() - 1);
    }

    /// Writes "<dir>/<name>.gltf" and "<dir>/<name>.bin".
    Result<void> write(const std::filesystem::path& dir, const std::string& name) {
        std::string bin_name = name + ".bin";
        // The uri is the bare file name, so the .gltf finds the .bin in its own folder.
        doc_["buffers"] = Json::array({{{"uri", bin_name}, {"byteLength", bin_.size()}}});
        auto r = write_file(dir / bin_name, std::string_view(reinterpret_cast<const char*>(bin_.data()), bin_.size()));
        // The .gltf is written only if the .bin was.
        if (!r) return r;
        return write_file(dir / (name + ".gltf"), doc_.dump(1));
    }

private:
    int view(const void* data, std::size_t bytes, int target) {
        while (bin_.size() % 4) bin_.push_back(0);
        std::size_t offset = bin_.size();
        bin_.resize(offset + bytes);
        std::memcpy(bin_.data() + offset, data, bytes);
        Json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
        // A target of 0 leaves it out, as for inverse bind matrices and animation data.
        if (target) v["target"] = target;
        doc_["bufferViews"].push_back(v);
        return static_cast<int>(doc_["bufferViews"].size() - 1);
    }

    Json doc_;
    std::vector<std::uint8_t> bin_;
};

}  // namespace ov::demo
