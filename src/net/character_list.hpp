// The account's characters as the world server lists them (message 0x4513), and the body of
// the delete-character request. The list is one fixed 1704-byte record of ten slots per
// array; only slots 0..7 are read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ov::character_select {

struct Character {
    std::uint8_t slot = 0;  ///< 0..7, the list slot the character came from
    std::string name;       ///< 1..63 ASCII letters, case as sent
    std::uint8_t level = 0;
    std::uint8_t class_id = 0;
    std::uint32_t race = 0;
    std::uint8_t gender = 0;
    std::uint32_t zone = 0;
    std::uint32_t deity = 0;
    std::uint8_t face = 0;
    std::uint8_t hair_color = 0;
    std::uint8_t hair_style = 0;
    std::uint8_t beard = 0;
    std::uint8_t beard_color = 0;
    std::array<std::uint8_t, 2> eye_color{};
    std::array<std::uint32_t, 9> equipment{};
    std::array<std::uint32_t, 9> tints{};
    std::uint32_t primary_model = 0;
    std::uint32_t secondary_model = 0;
    bool go_home = false;
    bool tutorial = false;

    bool operator==(const Character&) const = default;
};

inline constexpr std::size_t kListSize = 1704;

/// The characters in slot order (possibly none), or why the record is not a valid list: wrong
/// size, a name without NUL in its 64 bytes, a name that is not all ASCII letters, or a name
/// repeated (ASCII case-insensitively).
Result<std::vector<Character>> parse(std::span<const std::uint8_t> payload);

/// Whether a name fits a slot of the list: 1..63 ASCII letters.
bool valid_name(std::string_view name);

/// The delete request body: the name and a NUL; nothing unless the name is `valid_name`.
std::optional<std::vector<std::uint8_t>> delete_packet(std::string_view name);

/// The confirmation the player gives before a character is deleted: a full copy of the
/// character asked for, so that a list refreshed between question and answer cannot make another
/// character disappear.
struct DeletePrompt {
    Character character;

    /// A prompt for the roster's character at `index`; none beyond the roster or for a name that
    /// would not make a valid delete request.
    static std::optional<DeletePrompt> make(std::span<const Character> roster, std::size_t index);
    /// Whether some character of the current roster equals the asked one in every field.
    bool still_matches(std::span<const Character> roster) const;
    bool operator==(const DeletePrompt&) const = default;
};

/// The list as compact JSON (for the debug log): an array of objects with the keys in field
/// order, "class" for class_id.
std::string to_json(std::span<const Character> characters);

}  // namespace ov::character_select
