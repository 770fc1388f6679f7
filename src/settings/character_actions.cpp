/*
 * Holds the fixed tables of kinds, abilities and actions, and the operations on one hot-bar
 * record: payload checks, captions, repair, and storing or swapping at a place. `set` repairs the
 * whole record with `sanitize` before writing, so `slots` has 100 entries when it is indexed.
 * `swap` reads both places through `at`, checks both directions with `allowed`, then writes each
 * through `set`. Social text is cut by `clean`, which counts characters rather than bytes.
 */
#include "settings/character_actions.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/ascii.hpp"

namespace ov::hotbar {
namespace {

// The order must match `ButtonKind`: `kind_name` indexes by the enumerator's value and `kind_of`
// casts the index back.
constexpr std::array<std::string_view, 6> kKindNames{"Action", "Spell", "Social", "Ability", "Item", "Discipline"};

// The ability table: the server skill id of each ability and its caption.
constexpr std::array<Ability, 16> kAbilityTable{{{8, "Backstab", "/backstab"},
                                                 {10, "Bash", "/bash"},
                                                 {16, "Disarm", "/disarm"},
                                                 {21, "Dragon Punch", "/dragonpunch"},
                                                 {23, "Eagle Strike", "/eaglestrike"},
                                                 {25, "Feign Death", "/feign"},
                                                 {26, "Flying Kick", "/flyingkick"},
                                                 {27, "Forage", "/forage"},
                                                 {29, "Hide", "/hide"},
                                                 {30, "Kick", "/kick"},
                                                 {32, "Mend", "/mend"},
                                                 {38, "Round Kick", "/roundkick"},
                                                 {40, "Sense Heading", "/sense"},
                                                 {42, "Sneak", "/sneak"},
                                                 {52, "Tiger Claw", "/tigerclaw"},
                                                 {73, "Taunt", "/taunt"}}};

// The captions of the action table's 18 rows; the default record puts the first eight on the
// hot bar.
constexpr std::array<std::string_view, 18> kActionLabels{
    "Attack",        "Hail", "Consider", "Sit / Stand", "Assist", "Location", "Inventory", "Spellbook", "Loot",
    "Sense Heading", "Hide", "Sneak",    "Mend",        "Forage", "Taunt",    "Kick",      "Bash",      "Backstab"};
constexpr std::uint64_t kActions = kActionLabels.size();
// The command each action row runs through the command interpreter.
constexpr std::array<std::string_view, 18> kActionCommands{
    "/attack", "/hail", "/consider", "/sit-toggle", "/assist", "/loc",   "/inventory", "/spellbook", "/loot",
    "/sense",  "/hide", "/sneak",    "/mend",       "/forage", "/taunt", "/kick",      "/bash",      "/backstab"};
constexpr std::uint64_t kDefaultActions = 8;

}  // namespace

// Indexes without a check, so `kind` must be one of the six enumerators.
std::string_view kind_name(ButtonKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<ButtonKind> kind_of(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<ButtonKind>(i);
    return std::nullopt;
}

bool valid_discipline(std::uint64_t id) { return id != 0 && id != 65535 && id != 4294967295u; }

std::span<const Ability> ability_table() { return kAbilityTable; }

// Linear search of the sixteen rows; the pointer is into a static table and stays valid for the
// whole program.
const Ability* skill(std::uint32_t skill_id) {
    for (const Ability& r : kAbilityTable)
        if (r.skill == skill_id) return &r;
    return nullptr;
}

bool known_ability(std::uint32_t skill_id) { return skill(skill_id) != nullptr; }

// Discipline payloads must also fit in 32 bits because the combat slots keep them as `uint32_t`;
// Item accepts 0..29 and 251..330, both ends included.
bool Button::valid() const {
    switch (kind) {
        case ButtonKind::Action:
            return value < kActions;
        case ButtonKind::Spell:
            return value < 8;
        case ButtonKind::Social:
            return value < CharacterActions::kSocials;
        case ButtonKind::Ability:
            return value < CharacterActions::kAbilities;
        case ButtonKind::Item:
            return value <= 29 || (value >= 251 && value <= 330);
        case ButtonKind::Discipline:
            return value <= UINT32_MAX && valid_discipline(value);
    }
    return false;
}

// Example: "A\tB" with n = 2 gives "AB", the tab being dropped and not counted. A multi-byte
// character is copied whole and counts as one towards `n`.
std::string clean(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size() && kept < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text ends the output there.
        if (i + len > text.size()) break;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (cp >= 32 && (cp < 127 || cp >= 160)) {
            out.append(text.substr(i, len));
            ++kept;
        }
        i += len;
    }
    return out;
}

void Social::sanitize() {
    name = clean(name, kNameChars);
    for (auto& line : lines) line = clean(line, kLineChars);
}

bool Social::empty() const {
    return name.empty() && std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); });
}

// Slots 0..7 get actions 0..7 ("Attack" to "Spellbook"); the 120 socials are empty, and the
// ability and discipline slots start empty.
CharacterActions CharacterActions::defaults() {
    CharacterActions r;
    r.slots.resize(kSlots);
    for (std::uint64_t i = 0; i < kDefaultActions; ++i) r.slots[i] = Button{ButtonKind::Action, i};
    r.socials.resize(kSocials);
    return r;
}

// Spell captions count from one (value 0 is "Gem 1") while Item and Discipline show the raw value.
// A social index beyond `socials` gives an empty caption, and an ability slot that is empty or
// names an unknown skill falls back to "Ability n".
std::string CharacterActions::label(const Button& button) const {
    const std::uint64_t v = button.value;
    switch (button.kind) {
        case ButtonKind::Action:
            return v < kActions ? std::string(kActionLabels[v]) : "Unavailable";
        case ButtonKind::Spell:
            return "Gem " + std::to_string(v + 1);
        case ButtonKind::Social:
            if (v >= socials.size()) return {};
            return socials[v].name.empty() ? "Social " + std::to_string(v + 1) : socials[v].name;
        case ButtonKind::Ability:
            if (v < kAbilities && abilities[v])
                if (const Ability* row = skill(*abilities[v])) return std::string(row->name);
            return "Ability " + std::to_string(v + 1);
        case ButtonKind::Item:
            return "Item slot " + std::to_string(v);
        case ButtonKind::Discipline:
            return "Discipline " + std::to_string(v);
    }
    return {};
}

// `resize` cuts longer vectors and pads shorter ones with empty slots or empty socials.
void CharacterActions::sanitize() {
    page = std::min(page, kLastPage);
    social_page = std::min(social_page, kLastPage);
    slots.resize(kSlots);
    for (auto& slot : slots)
        if (slot && !slot->valid()) slot.reset();
    socials.resize(kSocials);
    for (auto& social : socials) social.sanitize();
    for (auto& a : abilities)
        if (a && !known_ability(*a)) a.reset();
    for (auto& d : disciplines)
        if (d && !valid_discipline(*d)) d.reset();
}

std::optional<std::string_view> action_label(std::uint64_t index) {
    if (index >= kActions) return std::nullopt;
    return kActionLabels[index];
}

std::optional<std::string_view> action_command(std::uint64_t index) {
    if (index >= kActions) return std::nullopt;
    return kActionCommands[index];
}

std::optional<std::string_view> CharacterActions::ability_command(std::uint64_t slot) const {
    if (slot >= kAbilities || !abilities[slot]) return std::nullopt;
    if (const Ability* row = skill(*abilities[slot])) return row->command;
    return std::nullopt;
}

// Passing none empties the slot; a skill id the table lacks is refused before anything is written.
bool CharacterActions::assign_ability(std::uint64_t slot, std::optional<std::uint32_t> skill_id) {
    if (slot >= kAbilities || (skill_id && !skill(*skill_id))) return false;
    abilities[slot] = skill_id;
    return true;
}

// A hot-bar place beyond a short, unrepaired `slots` reads as empty; places 100..107 map to
// `disciplines[place - 100]`.
std::optional<Button> CharacterActions::at(std::uint64_t place) const {
    if (place < kSlots) return place < slots.size() ? slots[place] : std::nullopt;
    if (place < kPlaces) {
        const auto& d = disciplines[place - kSlots];
        if (d) return Button{ButtonKind::Discipline, *d};
    }
    return std::nullopt;
}

// Emptying is allowed at any place below 108. A discipline may sit in a hot-bar slot as a button
// or in a combat slot as its id; every other kind is kept to slots 0..99.
bool CharacterActions::allowed(std::uint64_t place, const std::optional<Button>& button) {
    if (place >= kPlaces) return false;
    if (!button) return true;
    if (button->kind == ButtonKind::Discipline) return button->valid();
    return place < kSlots && button->valid();
}

// Since `allowed` keeps other kinds out of combat slots, the else branch only sees Discipline
// buttons or none, and `valid` has bounded the value to 32 bits before the cast.
bool CharacterActions::set(std::uint64_t place, const std::optional<Button>& button) {
    if (!allowed(place, button)) return false;
    sanitize();
    if (place < kSlots) {
        slots[place] = button;
    } else {
        auto& d = disciplines[place - kSlots];
        if (button)
            d = static_cast<std::uint32_t>(button->value);
        else
            d.reset();
    }
    return true;
}

// Both contents are read before either write. Example: a Spell in slot 3 and a discipline in place
// 100 cannot swap, because the spell may not go to 100. The results of `set` are not checked, as
// `allowed` has already approved both writes.
bool CharacterActions::swap(std::uint64_t a, std::uint64_t b) {
    if (a >= kPlaces || b >= kPlaces) return false;
    const std::optional<Button> at_a = at(a), at_b = at(b);
    if (!allowed(b, at_a) || !allowed(a, at_b)) return false;
    set(a, at_b);
    set(b, at_a);
    return true;
}

// Example: ("Host", "Acct", "Name") gives ["host","acct","name"]; indent -1 means no spaces, and
// with ASCII escaping off, non-ASCII text stays as UTF-8.
std::string character_key(std::string_view login_endpoint, std::string_view account, std::string_view character) {
    const nlohmann::json key =
        nlohmann::json::array({ascii::to_lower(login_endpoint), ascii::to_lower(account), ascii::to_lower(character)});
    // Text that is not UTF-8 cannot come from the login screen; replace rather than refuse.
    return key.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ov::hotbar
