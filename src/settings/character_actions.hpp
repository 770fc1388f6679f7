// One character's hot-bar record as the settings file keeps it under "character_actions": the
// hot-bar page, 100 hot-bar slots, the socials page and 120 socials, 10 ability slots and 8
// discipline slots. The settings read, write and repair it as a whole; the operations on a
// record (storing, swapping) belong to the player actions. The captions and the key of a
// character's record live here, where the interface can reach them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::hotbar {

/// What a button does; the order is the order of the kinds in the file.
enum class ButtonKind : std::uint8_t { Action, Spell, Social, Ability, Item, Discipline };

/// One hot-bar button: a kind and its payload (an index for the first four kinds, a u32 slot or
/// spell id for Item and Discipline).
struct Button {
    ButtonKind kind = ButtonKind::Action;
    std::uint64_t value = 0;

    /// Whether the payload is in its kind's range (see CharacterActions::sanitize).
    bool valid() const;
    bool operator==(const Button&) const = default;
};

/// What the pointer can press or drag: a place of the record (0..99 hot-bar slots, 100..107
/// combat slots) with its current button, or a button offered without a place (a window's
/// entry, a spell gem, an item carried from the inventory).
struct Source {
    std::optional<std::uint64_t> slot;
    std::optional<Button> button;
    bool operator==(const Source&) const = default;
};

/// The kind's name in the file ("Action", "Spell", ...).
std::string_view kind_name(ButtonKind kind);
/// The kind of a name, or nothing for an unknown name.
std::optional<ButtonKind> kind_of(std::string_view name);

/// A named macro of five command lines.
struct Social {
    static constexpr std::size_t kNameChars = 15;
    static constexpr std::size_t kLineChars = 128;

    std::string name;
    std::array<std::string, 5> lines;

    /// Cleans the name to 15 characters and each line to 128 (see clean).
    void sanitize();
    bool empty() const;
    bool operator==(const Social&) const = default;
};

struct CharacterActions {
    static constexpr std::size_t kSlots = 100;
    static constexpr std::size_t kSocials = 120;
    static constexpr std::size_t kAbilities = 10;
    static constexpr std::size_t kDisciplines = 8;
    static constexpr std::uint64_t kLastPage = 9;
    /// Places: hot-bar slots 0..99, then the combat slots 100..107.
    static constexpr std::uint64_t kPlaces = kSlots + kDisciplines;

    std::uint64_t page = 0;
    std::uint64_t social_page = 0;
    std::vector<std::optional<Button>> slots;
    std::vector<Social> socials;
    std::array<std::optional<std::uint32_t>, kAbilities> abilities{};
    std::array<std::optional<std::uint32_t>, kDisciplines> disciplines{};

    /// Page 0, the action buttons 0..7 in slots 0..7, every other place empty.
    static CharacterActions defaults();

    /// The button's caption: the action's or the ability's name, "Gem {}", the social's name or
    /// "Social {}", "Item slot {}", "Discipline {}" (see the definition for every rule).
    std::string label(const Button& button) const;

    /// What a place holds: a hot-bar slot's button, a combat slot's discipline as a Discipline
    /// button; none for an empty place or one above 107.
    std::optional<Button> at(std::uint64_t place) const;
    /// Whether `button` (none: emptying) may be stored at `place`: disciplines with a valid id
    /// anywhere, every other kind with a valid payload in hot-bar slots only.
    static bool allowed(std::uint64_t place, const std::optional<Button>& button);
    /// Stores a button in a place, or empties it; the record is repaired first. False, changing
    /// nothing, when `allowed` says no.
    bool set(std::uint64_t place, const std::optional<Button>& button);
    /// Exchanges the contents of two places when each may go to the other; false otherwise.
    bool swap(std::uint64_t a, std::uint64_t b);
    /// The command of the ability in slot 0..9; none for an empty slot or an unknown skill.
    std::optional<std::string_view> ability_command(std::uint64_t slot) const;
    /// Puts a skill of the ability table into ability slot 0..9, or empties it (none); false,
    /// changing nothing, for a slot above 9 or a skill the table lacks.
    bool assign_ability(std::uint64_t slot, std::optional<std::uint32_t> skill_id);

    /// Repairs the record in place: pages at most 9; exactly 100 slots, a button out of its
    /// kind's range emptied; exactly 120 socials, each cleaned; ability slots naming a skill
    /// the ability table lacks and discipline slots holding 0, 65535 or 4294967295 emptied.
    void sanitize();

    bool operator==(const CharacterActions&) const = default;
};

/// The command an action button runs (18 rows); none beyond the table.
std::optional<std::string_view> action_command(std::uint64_t index);
/// The caption of an action button; none beyond the table.
std::optional<std::string_view> action_label(std::uint64_t index);

/// One row of the ability table: the server's skill id, its caption and its command.
struct Ability {
    std::uint32_t skill;
    std::string_view name;
    std::string_view command;
};

/// The sixteen abilities a slot may hold, in their table order.
std::span<const Ability> ability_table();
/// The ability-table row of a skill id; none for any other id.
const Ability* skill(std::uint32_t skill_id);

/// The key of one login's record in the settings: the login endpoint, the account and the
/// character name, each with ASCII letters lower-cased, as a compact JSON array of three strings.
std::string character_key(std::string_view login_endpoint, std::string_view account, std::string_view character);

/// Whether a discipline spell id can be used (0, 65535 and 4294967295 mean none).
bool valid_discipline(std::uint64_t id);
/// Whether a skill id is one of the ability table's.
bool known_ability(std::uint32_t skill_id);

/// The first `n` characters of `text` whose code points are at least 32 and below 127 or at
/// least 160: C0 controls, DEL and C1 controls are dropped, not replaced.
std::string clean(std::string_view text, std::size_t n);

}  // namespace ov::hotbar
