// Tracking options: the order of the tracking list, which players it lists and which NPC
// consider colours it hides. Kept in the settings file under "tracking_options"; the tracking
// state applies them (only a Ranger gets sort orders and colour filters) and the tracking
// commands change them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::tracking {

enum class Sort : std::uint8_t { Normal = 0, Distance = 1, Consider = 2, ReverseDistance = 3, ReverseConsider = 4 };
enum class Players : std::uint8_t { Off = 0, On = 1, Group = 2 };

/// Hidden consider colours, one bit per consider category (1 << category).
inline constexpr std::uint8_t kHideGreen = 0x01;
inline constexpr std::uint8_t kHideBlue = 0x02;
inline constexpr std::uint8_t kHideWhite = 0x04;
inline constexpr std::uint8_t kHideYellow = 0x08;
inline constexpr std::uint8_t kHideRed = 0x10;
inline constexpr std::uint8_t kHideLightBlue = 0x20;
/// The bits that name a colour; the two others mean nothing and are dropped when applied.
inline constexpr std::uint8_t kColorBits = 0x3f;

/// Members in file order.
struct Options {
    Sort sort = Sort::Normal;
    Players players = Players::On;
    std::uint8_t hidden_colors = 0;

    bool operator==(const Options&) const = default;
};

/// The variant names the settings file and the logs use ("Normal", "ReverseDistance", "On" ...).
std::string_view name(Sort sort);
std::string_view name(Players players);
/// The variant with exactly this name (case-sensitive), or nothing.
std::optional<Sort> sort_named(std::string_view text);
std::optional<Players> players_named(std::string_view text);

/// "Options { sort: Normal, players: On, hidden_colors: 0 }", for logs.
std::string to_string(const Options& options);

}  // namespace ov::tracking
