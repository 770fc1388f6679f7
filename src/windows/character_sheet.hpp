// The character sheet (window 4) and the skills window (window 8): the profile as the server sent
// it on zone entry, read only. Without a profile both still draw, with a dash for every value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::profile {
struct Profile;
}

namespace ov::screens {

struct CharsheetView {
    std::string_view name;        ///< the character's name ("Adventurer" when none is known)
    std::uint8_t level = 0;       ///< the player actor's level
    std::string_view class_name;  ///< the player actor's class name
    std::string_view race_name;
    std::string_view place;                     ///< the zone's display name ("Dunmere" while none)
    const profile::Profile* profile = nullptr;  ///< none before zone entry
    float w = 1, h = 1;
};

/// 440 x 380, centred, titled "{name} — Lvl {level} {class}": the seven attributes, hit points,
/// mana and the purse, and "{race} • {place}" at the foot. Close from the close box.
std::optional<UiAction> charsheet(ui::UiRenderer& ui, const CharsheetView& v);

struct SkillsView {
    const profile::Profile* profile = nullptr;  ///< none before zone entry
    float w = 1, h = 1;
};

/// The skills table rows: (name, skill id), in drawing order.
struct SkillRow {
    std::string_view name;
    std::uint32_t id = 0;
};
extern const std::array<SkillRow, 16> kSkillRows;

/// 320 x 360, centred, titled "Skills": sixteen skills with their values, gold when learned and
/// muted at 0. Close from the close box.
std::optional<UiAction> skills_window(ui::UiRenderer& ui, const SkillsView& v);

}  // namespace ov::screens
