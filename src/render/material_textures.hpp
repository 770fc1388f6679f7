// Material textures on the CPU: where a material's base-colour image is looked for (its own
// path, then the shared "zone_textures" pool), the mip chain built by a box filter on the
// encoded bytes, the shrinking of images larger than the device allows, and the renaming of
// armour textures by equipment number. The GPU half is material_gpu.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ov::zone {
struct MaterialDef;
}

namespace ov::render {

/// 8-bit RGBA pixels, rows top to bottom.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  ///< 4 x width x height bytes

    bool operator==(const RgbaImage&) const = default;
};

inline constexpr std::array<std::uint8_t, 4> kWhitePixel{255, 255, 255, 255};
inline constexpr std::array<std::uint8_t, 4> kZvfNormalPixel{128, 128, 255, 0};
inline constexpr std::array<std::uint8_t, 4> kZvfEnvironmentPixel{0, 0, 0, 255};

/// Largest image file read for a material; a bigger file is treated as unreadable.
inline constexpr std::uint64_t kMaxTextureFileBytes = 256ull << 20;

/// floor(log2(max(width, height, 1))) + 1.
std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height);

/// The next level: half the size (integer division, at least 1); each channel the truncated mean
/// of a 2 x 2 block, edge texels repeated where the block runs off the image.
RgbaImage next_mip_level(const RgbaImage& level);

/// Halves the image until neither side exceeds `max_side` (0 leaves it unchanged).
RgbaImage fit_within(RgbaImage image, std::uint32_t max_side);

/// A material's texture file: the path itself when absolute, else joined to `texture_dir`.
std::filesystem::path texture_file(const std::filesystem::path& texture_dir, const std::filesystem::path& texture);

/// The shared pool's copy: `texture_dir`/../../zone_textures/<file name>; none when the texture
/// has no file name or the directory has no grandparent.
std::optional<std::filesystem::path> pool_file(const std::filesystem::path& texture_dir,
                                               const std::filesystem::path& texture);

/// Whether a value of ZVF_SOURCE_SHADERS turns the ZVF pixel equations on: exactly "1".
inline bool zvf_source_shaders(std::optional<std::string_view> value) { return value && *value == "1"; }

/// Equipment material numbers of the seven armour slots: head, chest, arms, wrists, hands,
/// legs, feet.
using ArmorNumbers = std::array<std::uint32_t, 7>;

/// The armour slot a texture stem names ("...ch0101" is the chest), or none.
std::optional<std::size_t> armor_slot(std::string_view stem);

/// Copies of `materials` with their texture paths rewritten for the equipped armour: in a robe
/// model (a texture file name starting "clk") the robe variant for the chest number, else slot
/// textures renamed by their slot's number; a new path is taken only when its file exists.
std::vector<zone::MaterialDef> remap_armor(std::span<const zone::MaterialDef> materials, const ArmorNumbers& armor);

}  // namespace ov::render
