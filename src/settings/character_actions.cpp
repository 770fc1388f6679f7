#include "settings/character_actions.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/ascii.hpp"

namespace ov::hotbar {
namespace {

constexpr std::array<std::string_view, 6> kKindNames{"Action", "Spell", "Social", "Ability", "Item", "Discipline"};

struct AbilityRow {
    std::uint32_t skill;
    std::string_view name;
};

// The ability table: the server skill id of each ability and its caption.
constexpr std::array<AbilityRow, 16> kAbilityTable{{{8, "Backstab"},
                                                    {10, "Bash"},
                                                    {16, "Disarm"},
                                                    {21, "Dragon Punch"},
                                                    {23, "Eagle Strike"},
                                                    {25, "Feign Death"},
                                                    {26, "Flying Kick"},
                                                    {27, "Forage"},
                                                    {29, "Hide"},
                                                    {30, "Kick"},
                                                    {32, "Mend"},
                                                    {38, "Round Kick"},
                                                    {40, "Sense Heading"},
                                                    {42, "Sneak"},
                                                    {52, "Tiger Claw"},
                                                    {73, "Taunt"}}};

// The captions of the action table's 18 rows; the default record puts the first eight on the
// hot bar.
constexpr std::array<std::string_view, 18> kActionLabels{
    "Attack",        "Hail", "Consider", "Sit / Stand", "Assist", "Location", "Inventory", "Spellbook", "Loot",
    "Sense Heading", "Hide", "Sneak",    "Mend",        "Forage", "Taunt",    "Kick",      "Bash",      "Backstab"};
constexpr std::uint64_t kActions = kActionLabels.size();
constexpr std::uint64_t kDefaultActions = 8;

}  // namespace

std::string_view kind_name(ButtonKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<ButtonKind> kind_of(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<ButtonKind>(i);
    return std::nullopt;
}

bool valid_discipline(std::uint64_t id) { return id != 0 && id != 65535 && id != 4294967295u; }

bool known_ability(std::uint32_t skill_id) {
    return std::any_of(kAbilityTable.begin(), kAbilityTable.end(),
                       [&](const AbilityRow& r) { return r.skill == skill_id; });
}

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

std::string clean(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size() && kept < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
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

CharacterActions CharacterActions::defaults() {
    CharacterActions r;
    r.slots.resize(kSlots);
    for (std::uint64_t i = 0; i < kDefaultActions; ++i) r.slots[i] = Button{ButtonKind::Action, i};
    r.socials.resize(kSocials);
    return r;
}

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
            if (v < kAbilities && abilities[v]) {
                for (const AbilityRow& r : kAbilityTable)
                    if (r.skill == *abilities[v]) return std::string(r.name);
            }
            return "Ability " + std::to_string(v + 1);
        case ButtonKind::Item:
            return "Item slot " + std::to_string(v);
        case ButtonKind::Discipline:
            return "Discipline " + std::to_string(v);
    }
    return {};
}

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

std::string character_key(std::string_view login_endpoint, std::string_view account, std::string_view character) {
    const nlohmann::json key =
        nlohmann::json::array({ascii::to_lower(login_endpoint), ascii::to_lower(account), ascii::to_lower(character)});
    // Text that is not UTF-8 cannot come from the login screen; replace rather than refuse.
    return key.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ov::hotbar
