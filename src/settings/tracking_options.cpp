/*
 * Converts tracking sort orders and player modes to and from their text names through two fixed
 * name tables, and formats a whole Options value for logs.
 */
#include "settings/tracking_options.hpp"

#include <array>

namespace ov::tracking {
namespace {

// A name's position in its table is the enum's numeric value, so name() indexes by the value and
// the *_named lookups cast the matching index back; reordering a table renames the variants.
constexpr std::array<std::string_view, 5> kSortNames{"Normal", "Distance", "Consider", "ReverseDistance",
                                                     "ReverseConsider"};
constexpr std::array<std::string_view, 3> kPlayersNames{"Off", "On", "Group"};

}  // namespace

std::string_view name(Sort sort) {
    const auto i = static_cast<std::size_t>(sort);
    // A value outside the table, for example one cast from a stray byte, prints as ? instead of
    // reading past the end.
    return i < kSortNames.size() ? kSortNames[i] : "?";
}

std::string_view name(Players players) {
    const auto i = static_cast<std::size_t>(players);
    return i < kPlayersNames.size() ? kPlayersNames[i] : "?";
}

std::optional<Sort> sort_named(std::string_view text) {
    for (std::size_t i = 0; i < kSortNames.size(); ++i) {
        if (kSortNames[i] == text) return static_cast<Sort>(i);
    }
    return std::nullopt;
}

std::optional<Players> players_named(std::string_view text) {
    for (std::size_t i = 0; i < kPlayersNames.size(); ++i) {
        if (kPlayersNames[i] == text) return static_cast<Players>(i);
    }
    return std::nullopt;
}

std::string to_string(const Options& options) {
    std::string out = "Options { sort: ";
    out += name(options.sort);
    out += ", players: ";
    out += name(options.players);
    out += ", hidden_colors: ";
    out += std::to_string(options.hidden_colors);
    out += " }";
    return out;
}

}  // namespace ov::tracking
