// How the rest of the client shows and finds actors: the display form of a server name, class
// and race names, the consider colour of a level, the model code of a race and gender. Pure functions;
// the look-ups by name are methods of entity::World (entity.hpp) defined beside these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/entity.hpp"

namespace ov::entity {

/// The display text of a server name: trailing ASCII digits dropped, then every "_" a space
/// ("a_rat023" → "a rat"; "Guard_01_" → "Guard 01 "; "123" → "").
std::string clean_name(std::string_view name);

/// The class's display name; "Adventurer" outside 1..16.
std::string_view class_name(std::uint8_t class_id);

/// The race's display name for ids 1..12, 128, 130 and 330; "Unknown" for any other.
std::string_view race_name(std::uint32_t race);

/// Red, green, blue (0..1) of the consider colour of a target level seen from a player level.
std::array<float, 3> con_color(std::uint8_t player_level, std::uint8_t target_level);

/// The three-letter model code of a race and gender: the embedded race table first
/// (original_race_models), then the asset set's code of the race under another gender; nothing
/// for a race without a model.
std::optional<std::string> race_model(std::uint32_t race, std::uint8_t gender);

}  // namespace ov::entity
