// The disciplines window "Combat Skills" (window 26) and the combat abilities window "Combat
// Abilities" (window 27). The first lists every discipline the server has taught, eight a page,
// each with its reuse state, a use button and a "Hotkey" button that carries it to a button; the
// second shows the character's eight combat buttons, which the hot-bar machinery uses, drags,
// selects and clears like any hot-bar button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::profile {
struct Profile;
}
namespace ov::db {
struct Db;
}
namespace ov::discipline {
struct Reuse;
}
namespace ov::hotbar {
struct CharacterActions;
}

namespace ov::screens {

/// What both windows read of the game state.
struct DisciplineState {
    const profile::Profile* profile = nullptr;  ///< none before the profile arrives
    const db::Db* db = nullptr;                 ///< none without game data
    const discipline::Reuse& reuse;
    std::uint64_t now_ms = 0;  ///< on the reuse times' clock
};

struct DisciplinesView {
    DisciplineState state;
    std::uint64_t page = 0;  ///< as stored: limited to the last page when drawn
    float w = 1, h = 1;
};

/// A row of the disciplines window: a usable id of the profile's list and its index there.
struct DisciplineEntry {
    std::size_t learned_slot = 0;
    std::uint32_t id = 0;
    bool operator==(const DisciplineEntry&) const = default;
};

inline constexpr std::size_t kDisciplinesPerPage = 8;

/// The usable ids of the profile's discipline list, in list order (none without a profile).
std::vector<DisciplineEntry> discipline_entries(const profile::Profile* profile);

/// The use button's label: "Use" when the discipline's reuse group is ready, "{}s" (rounded up)
/// while it runs, "Request" when the spell timings give it no group.
std::string discipline_use_label(const DisciplineState& s, std::uint32_t id);

/// 560 x 434, centred: Close, DisciplinesPage, UseDiscipline (a button showing seconds takes its
/// click and gives nothing) and PlaceDiscipline.
std::optional<UiAction> disciplines_window(ui::UiRenderer& ui, const DisciplinesView& v);

struct CombatAbilitiesView {
    DisciplineState state;
    const hotbar::CharacterActions& actions;  ///< the current character's record
    float w = 1, h = 1;
};

/// 440 x 150, centred: the eight combat buttons (places 100..107) as hot-bar sources, each drawn
/// with its discipline's art. Close, and OpenDisciplines from the "S" button.
std::optional<UiAction> combat_abilities_window(ui::UiRenderer& ui, const CombatAbilitiesView& v);

}  // namespace ov::screens
