// Flip-book texture animation of a material (water, fire, flickering signs), read from the
// glTF material extras.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/result.hpp"

namespace ov::gltf {
class AssetFolders;
struct Material;
}  // namespace ov::gltf

namespace ov::material_animation {

struct TextureAnimation {
    std::vector<std::filesystem::path> frames;  ///< 2..512 frame images in display order
    std::uint32_t delay_ms = 1;                 ///< at least 1

    /// Nothing when the material has no animation; an error text when the animation data is
    /// unusable. `dir` is the canonical directory of the glTF file; the frames must lie inside
    /// `folders`.
    static Result<std::optional<TextureAnimation>> from_material(const gltf::Material& material,
                                                                 const std::filesystem::path& dir,
                                                                 const gltf::AssetFolders& folders);

    bool operator==(const TextureAnimation&) const = default;
};

}  // namespace ov::material_animation
