// ZVF shading data of converted materials: which source pixel equation a material used, its
// normal and environment maps, shininess and environment strength, and per-skin variants,
// read from the glTF material extras.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace ov::gltf {
struct Document;
struct Material;
}  // namespace ov::gltf

namespace ov::zvf_shading {

enum class Shader : std::uint8_t { None = 0, CBS = 1, CBSG = 2, CBSGE = 3 };

/// The kind named by an effect name: "opaque_", "chroma_" or "alpha_" followed by
/// "maxcbs1.fx", "maxcbsg1.fx" or "maxcbsge1.fx", compared without regard to case.
Shader shader_from_effect(std::string_view effect);

struct Material {
    std::filesystem::path normal;                                               ///< normal map of the current skin
    std::optional<std::filesystem::path> environment;                           ///< environment map of the current skin
    std::map<std::uint8_t, std::filesystem::path> normals;                      ///< always holds skin 0
    std::map<std::uint8_t, std::optional<std::filesystem::path>> environments;  ///< always holds skin 0
    std::map<std::uint8_t, std::pair<float, float>> constants;  ///< (shininess, environment strength); holds 0
    Shader shader = Shader::CBS;
    float shininess = 0.0f;
    float environment_strength = 0.0f;  ///< 0 for CBS and CBSG

    /// Nothing when the material carries no ZVF effect (or one that is not supported, which
    /// logs a warning); an error text when its ZVF data is unusable. `dir` is the canonical
    /// directory of the glTF file; the files it names must lie inside the document's folders.
    static Result<std::optional<Material>> from_gltf(const gltf::Document& doc, const gltf::Material& material,
                                                     const std::filesystem::path& dir);

    /// Makes skin `skin` current; each of its three parts falls back to skin 0 on its own.
    void select_skin(std::uint8_t skin);

    bool operator==(const Material&) const = default;
};

}  // namespace ov::zvf_shading
