// Appearance values shared by the actor table and the renderer: the cache-key pieces that name
// a model variant, and the height of an actor's server position above its model origin.
// Pure functions of their arguments; nothing here loads or draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov::appearance {

/// The model code, then "~" and the face when the face is not 0, then "@" and the skin when
/// the skin is not 0 ("hum", "hum~3", "hum@2", "hum~3@2").
std::string skin_cache_key(std::string_view model_code, std::uint8_t face, std::uint8_t skin);

/// A tint (0xAARRGGBB) colours its slot only when its top byte and its colour are both not 0.
constexpr bool tint_active(std::uint32_t tint) { return (tint >> 24) != 0 && (tint & 0x00FFFFFFu) != 0; }

/// `key` unchanged when no tint is active; otherwise `key`, "$" and the nine tints as eight
/// lower-case hexadecimal digits each, an inactive tint written as zeros.
std::string tint_cache_key(std::string key, const std::array<std::uint32_t, 9>& tints);

struct OriginOffset {
    float offset = 0.0f;  ///< height of the server position above the model origin (the feet)
    float factor = 0.0f;  ///< the race's factor
};

/// offset = size × 0.2 × the race's factor (3.125 for races without their own factor).
OriginOffset server_origin_offset(std::uint32_t race, float size);

/// The size an actor of `race` is drawn and placed with when its own size is unusable.
float race_default_size(std::uint32_t race);

/// `size` when it is a finite number above 0 and below 1000, else the race's default size.
float usable_size(std::uint32_t race, float size);

}  // namespace ov::appearance
