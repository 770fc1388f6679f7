// The appearance cache key: the text that names an actor's look (model code, face, body skin,
// head variant, robe and equipment tints), so that actors who look alike share one dressed
// model. Built here and read back here; the actor code decides which values go in, the
// renderer's model cache takes the key apart to load and dress the model.
//
//     code ["~" face] ["@" skin] ["^" head] ["!" robe] ["$" 72 hex digits of nine tints]
//
// Each part after the code is present only when its value is non-zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov::appearance {

/// The nine equipment tints (0xAARRGGBB) in slot order: head, chest, arms, wrists, hands, legs,
/// feet, primary hand, secondary hand.
using Tints = std::array<std::uint32_t, 9>;

/// A tint counts when its top byte and its colour (low 24 bits) are both non-zero.
constexpr bool tint_active(std::uint32_t tint) { return (tint >> 24) != 0 && (tint & 0xFFFFFFu) != 0; }

/// The model code, then "~" and the face when non-zero, then "@" and the skin when non-zero.
std::string skin_cache_key(std::string_view model, std::uint8_t face, std::uint8_t skin);

/// The key unchanged when no tint is active; else the key, "$" and the nine tints as eight
/// lower-case hexadecimal digits each (an inactive tint written as zeros).
std::string tint_cache_key(std::string key, const Tints& tints);

struct SplitKey {
    std::string_view model;  ///< the text before "~", or the whole text when the face is absent
    std::uint8_t face = 0;
    bool operator==(const SplitKey&) const = default;
};

struct SkinKey {
    std::string_view model;
    std::uint8_t face = 0;
    std::uint8_t skin = 0;
    bool operator==(const SkinKey&) const = default;
};

struct FullKey {
    std::string_view model;
    std::uint8_t face = 0;
    std::uint8_t skin = 0;
    std::uint8_t head = 0;
    bool operator==(const FullKey&) const = default;
};

// The readers search markers from the left (the first occurrence counts). A marker number is
// the rest of the text after it: an optional "+" and decimal digits, at most 255; anything else
// leaves the number 0 and the marker inside the part passed on. The views point into `key`.

/// The model part and face of "code~face".
SplitKey split_key(std::string_view key);
/// The "@" skin, then split_key of the text before it.
SkinKey split_skin_key(std::string_view key);
/// Cuts at the first "$", then the first "!", reads "^" and applies split_skin_key before it.
FullKey split_full_key(std::string_view key);
/// The robe between "!" and the next "$" (or the end) when it lies in 10..16, else 0.
std::uint32_t key_robe(std::string_view key);
/// The nine tints after "$" when exactly 72 hexadecimal digits (either case) follow it, else
/// nine zeros.
Tints key_tints(std::string_view key);

}  // namespace ov::appearance
