// The rules of character creation: which race, class, deity and starting-city combinations the
// catalogue allows, how the draft's deity and city follow a change of race or class, the base
// attributes of a race and class with the free points to spend, and the checks made before a
// create request is sent. The creation actions change the draft; the creation screen draws it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ov::creation {

/// One allowed combination: race, class, deity, starting city.
using Row = std::array<std::uint32_t, 4>;
/// Strength, Stamina, Agility, Dexterity, Wisdom, Intelligence, Charisma.
using Attributes = std::array<std::uint32_t, 7>;

/// The catalogue of allowed combinations embedded in the program (creation_catalogue.json: one
/// JSON array of [race, class, deity, city] rows), parsed on first use; sorted, without
/// duplicates.
std::span<const Row> catalogue();
/// The embedded catalogue's text.
std::string_view catalogue_text();
/// Rows of a catalogue text, sorted and without duplicates; the error names the first fault.
Result<std::vector<Row>> parse_catalogue(std::string_view text);

/// The race ids of the creation race list in row order (the 13th only with expansion bit 0).
inline constexpr std::array<std::uint32_t, 13> kRaceIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 128};
/// The class ids of the creation class list in row order.
inline constexpr std::array<std::uint32_t, 14> kClassIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
/// The deity a draft falls back to when the catalogue allows it.
inline constexpr std::uint32_t kAgnostic = 396;

/// Column 0..3 (race, class, deity, city) of the rows with this race, this class unless it is 0,
/// and this deity when one is given; sorted, without duplicates.
std::vector<std::uint32_t> choices(std::uint32_t race, std::uint32_t class_id, std::optional<std::uint32_t> deity,
                                   std::size_t column);
/// The classes the catalogue allows a race.
std::vector<std::uint32_t> classes(std::uint32_t race);
/// The entry after (or before) `current` in the list, wrapping; an entry not in the list counts
/// as the first. An empty list gives `current`.
std::uint32_t cycle(std::span<const std::uint32_t> list, std::uint32_t current, bool forward);
/// The base attributes of a race and class (before spent points).
Attributes base(std::uint32_t race, std::uint32_t class_id);
/// The points a class may spend: 0 for classes beyond 14 (class 0 counts as class 1).
std::uint32_t free_points(std::uint32_t class_id);

/// The display name of a deity 201..216; "Agnostic" for any other id (396 among them).
std::string_view deity_name(std::uint32_t deity);
/// The display name of a starting city 0..12; "Unknown" for any other index.
std::string_view city_name(std::uint32_t city);

struct Draft {
    std::uint32_t race = 1;
    std::uint32_t class_id = 1;
    std::uint32_t gender = 0;
    std::uint32_t deity = kAgnostic;
    std::uint32_t city = 1;
    Attributes points{};  ///< spent on each attribute
    std::uint8_t face = 0;

    /// Race 1, class 1, gender 0, deity and city as the catalogue allows them.
    static Draft make_default();

    /// A new race or class spends no points; the deity and city follow what the catalogue allows.
    void set_identity(std::uint32_t race, std::uint32_t class_id, bool female);
    void normalize_city();
    void cycle_city(bool forward);
    void cycle_deity(bool forward);
    /// One point more (while free points remain) or less (while above 0); index 0..6.
    void adjust(std::size_t index, bool increase);
    Attributes stats() const;
    /// The first refusal for creating this draft with `name`, or none when it may be sent.
    std::optional<std::string> validate(std::string_view name, std::uint32_t expansions) const;

    bool operator==(const Draft&) const = default;
};

}  // namespace ov::creation
