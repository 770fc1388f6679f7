// Texture variant names of the converted character models: the file that holds another face,
// body skin or robe of a texture, the armour slot a texture belongs to, and the per-material
// ZVF skin table of the glTF material extras. Only names are built here; whether a variant
// file exists is the caller's test.
//
// Stem forms (the file name without its extension):
//   classic part texture  "humch0001"  model code (3 letters/digits), part, variant, index
//   classic head texture  "humhe0001"  "he" variant "00": its last digits are face and index
//   classic robe texture  "clk0401"    robe set 04, index 01
//   classic feet texture  "humft0001"  replaced by robe part 06 under a robe
//   ZVF body texture      "body_s01_c" one run of "_", "s"/"S", two digits, "_" in the name
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

#include "common/result.hpp"

namespace ov::gltf {
class AssetFolders;
struct Material;
}  // namespace ov::gltf

namespace ov::appearance {

namespace fs = std::filesystem;

/// Armour slot of a texture: "he" 0, "ch" 1, "ua" 2, "fa" 3, "hn" 4, "lg" 5, "ft" 6 in a classic
/// part stem, 1 for a robe stem; nothing for any other name (compared in lower case).
std::optional<std::uint8_t> armor_slot(const fs::path& texture);

/// The body-skin variant: the ZVF form when the name has one, else the classic part form with
/// the variant digits replaced by the skin (humch0001, 3: humch0301). Nothing for skin 100 up.
std::optional<fs::path> body_texture(const fs::path& texture, std::uint8_t skin);

/// The ZVF form alone: the two digits of the single "_s00_" run replaced by the skin (0..99).
std::optional<fs::path> zvf_body_texture(const fs::path& texture, std::uint8_t skin);

/// The face variant of a classic head texture (humhe0001, 3: humhe0031); faces 0..7.
std::optional<fs::path> face_texture(const fs::path& texture, std::uint8_t face);

/// The robe variant (robes 10..16) of a robe texture (clk0401, 12: clk0601) or of a feet
/// texture (humft0201, 10: clk0406).
std::optional<fs::path> robe_texture(const fs::path& texture, std::uint32_t robe);

/// Skin number (0..99) to the texture of that skin.
using SkinTable = std::map<std::uint8_t, fs::path>;

/// The ZVF skin table (`quorvane_zvf_skins`) of a material's extras; nothing without one. `dir`
/// is the model's directory; the textures must lie inside `folders`. Errors: the JSON parser's
/// text, "ZVF skin table must be an object", the number parser's text for a key, "ZVF skin number
/// exceeds supported range", "Missing ZVF skin diffuse URI", "Missing ZVF skin texture {}".
Result<std::optional<SkinTable>> zvf_material_skins(const gltf::Material& material, const fs::path& dir,
                                                    const gltf::AssetFolders& folders);

}  // namespace ov::appearance
