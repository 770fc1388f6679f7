/*
 * Draws two read-only windows from the server's profile: the character sheet and the skills table.
 * Each builds its rows from a fixed table that pairs a label with an index into the profile.
 * Without a profile both draw every value as a dash, and the sheet shows a loading hint. The close
 * box is checked first, and when it is pressed the window returns Close before drawing anything
 * else.
 */
#include "windows/character_sheet.hpp"

#include <string>

#include "game/profile.hpp"
#include "ui/window_kit.hpp"
#include "windows/text_marks.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// A display label paired with its index into Profile::stats.
struct Attribute {
    std::string_view label;
    std::size_t index;  // into profile::Profile::stats (STR, STA, CHA, DEX, INT, AGI, WIS)
};
// The rows show STR, STA, AGI, DEX, WIS, INT, CHA in that order, which is not the stats order;
// AGI, for example, reads stats[5].
constexpr std::array<Attribute, 7> kAttributes{
    {{"STR", 0}, {"STA", 1}, {"AGI", 5}, {"DEX", 3}, {"WIS", 6}, {"INT", 4}, {"CHA", 2}}};

}  // namespace

// Rows are drawn in table order, not by id; each id indexes Profile::skills directly.
const std::array<SkillRow, 16> kSkillRows{{{"1H Slashing", 1},
                                           {"2H Slashing", 3},
                                           {"Offense", 33},
                                           {"Defense", 15},
                                           {"Dual Wield", 22},
                                           {"Double Attack", 20},
                                           {"Taunt", 73},
                                           {"Bash", 10},
                                           {"Kick", 30},
                                           {"Hand to Hand", 28},
                                           {"Riposte", 37},
                                           {"Parry", 34},
                                           {"Dodge", 19},
                                           {"Swimming", 50},
                                           {"Sense Heading", 40},
                                           {"Bind Wound", 9}}};

std::optional<UiAction> charsheet(ui::UiRenderer& ui, const CharsheetView& v) {
    const WindowBox box = WindowBox::centred(440, 380, v.w, v.h);
    // Example: "Ayla — Lvl 12 Warrior"; kDash is the separator between the name and the level.
    const std::string title = std::string(v.name) + " " + std::string(kDash) + " Lvl " + std::to_string(v.level) + " " +
                              std::string(v.class_name);
    // Returning here skips the rest of the frame's drawing for this window.
    if (window_with_close(ui, title, box)) return UiAction::Close{};
    const float x = box.x, y = box.y;
    const profile::Profile* p = v.profile;

    for (std::size_t i = 0; i < kAttributes.size(); ++i) {
        const float row = y + 48.0f + 26.0f * static_cast<float>(i);
        ui.text(kMuted, kAttributes[i].label, x + 24, row, 15);
        // A missing profile shows kDash in place of each attribute value.
        ui.text(kCream, p ? std::to_string(p->stats[kAttributes[i].index]) : std::string(kDash), x + 90, row, 15);
    }

    // Hit points, mana and coin appear only with a profile; before one exists the right column
    // carries a two-line hint.
    if (!p) {
        ui.text(kMuted, "(stats load on", x + 220, y + 48, 13);
        ui.text(kMuted, " entering the world)", x + 220, y + 66, 13);
    } else {
        ui.text(kMuted, "HP", x + 220, y + 48, 15);
        ui.text(kCream, std::to_string(p->hp), x + 300, y + 48, 15);
        ui.text(kMuted, "Mana", x + 220, y + 74, 15);
        ui.text(kCream, std::to_string(p->mana), x + 300, y + 74, 15);
        ui.text(kGold, "Coin", x + 220, y + 108, 15);
        const auto& c = p->coins;  // platinum, gold, silver, copper
        ui.text(kMuted,
                std::to_string(c[0]) + "p " + std::to_string(c[1]) + "g " + std::to_string(c[2]) + "s " +
                    std::to_string(c[3]) + "c",
                x + 220, y + 128, 13);
    }

    // U+2022 between the race and the place.
    ui.text(kMuted, std::string(v.race_name) + " \xE2\x80\xA2 " + std::string(v.place), x + 24, y + 346, 13);
    return std::nullopt;
}

std::optional<UiAction> skills_window(ui::UiRenderer& ui, const SkillsView& v) {
    const WindowBox box = WindowBox::centred(320, 360, v.w, v.h);
    if (window_with_close(ui, "Skills", box)) return UiAction::Close{};
    const profile::Profile* p = v.profile;
    for (std::size_t i = 0; i < kSkillRows.size(); ++i) {
        const float row = box.y + 44.0f + 18.0f * static_cast<float>(i);
        ui.text(kCream, kSkillRows[i].name, box.x + 18, row, 13);
        if (!p) {
            ui.text(kMuted, kDash, box.x + 274, row, 13);
            continue;
        }
        const std::uint32_t id = kSkillRows[i].id;
        // An id beyond the skills array reads as 0, so a short array shows 0 rather than reading
        // out of range.
        const std::uint32_t value = id < p->skills.size() ? p->skills[id] : 0;
        // Gold marks a learned skill (non-zero), muted marks 0.
        ui.text(value != 0 ? kGold : kMuted, std::to_string(value), box.x + 274, row, 13);
    }
    return std::nullopt;
}

}  // namespace ov::screens
