// Where the model files of the converted asset set are. Every character, creature, boat and
// held-item model is a glTF file named after its model code; these functions turn a code into the
// file to load, searching the loaded zone's own "chars" folder before the shared one, applying the
// few zone-specific boat replacements, and picking robe and head variants. They only build paths
// and test whether regular files exist; what a missing file means is the caller's decision.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ov::asset_path {

namespace fs = std::filesystem;

struct StartupModels {
    fs::path zone;                   ///< the start-up zone's glTF (may not exist)
    std::optional<fs::path> player;  ///< the start-up player model, only when the file exists
};

/// The start-up zone and player model under the asset root.
StartupModels startup_models(const fs::path& asset_root);

/// The model file of a character code; always a path, which may not exist.
/// `zone_chars` is the loaded zone's "chars" folder (asset root/zones/<short name>/chars).
fs::path character_model_path(const fs::path& chars_dir, const std::optional<fs::path>& zone_chars,
                              std::string_view code);

/// The held-item model "it{number}.gltf" under the held-item directory; always a path.
fs::path equipment_model_path(const fs::path& weapons_dir, std::uint32_t model_number);

/// The head variant "{stem}_he{NN}.gltf" of a character model when it exists, else the model.
fs::path character_appearance_path(const fs::path& chars_dir, const std::optional<fs::path>& zone_chars,
                                   std::string_view code, std::uint8_t head_material);

/// The robe variant for chest materials 10..16 when it exists, else the head variant or model.
fs::path character_outfit_path(const fs::path& chars_dir, const std::optional<fs::path>& zone_chars,
                               std::string_view code, std::uint8_t head_material, std::uint32_t chest_material);

}  // namespace ov::asset_path
