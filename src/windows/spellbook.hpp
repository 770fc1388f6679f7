// The spell book window (window 2): the 400 book slots as 25 two-page spreads of 16, with the
// state of the book's edits under them (a learning with its progress, a request awaiting the
// server, an overdue reply, the selection or the spell picked for a gem). A left click on a slot
// scribes or picks, a right click selects, moves or swaps; while the book is locked the slots
// take no clicks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}
namespace ov::profile {
struct Profile;
}
namespace ov::spellbook {
struct State;
struct Learning;
}  // namespace ov::spellbook

namespace ov::screens {

inline constexpr std::uint64_t kSpellbookLastPage = 24;
inline constexpr std::size_t kSpellbookSlotsPerPage = 16;

struct SpellbookView {
    const db::Db* db = nullptr;                 ///< the spell table; names and icons
    const profile::Profile* profile = nullptr;  ///< none before zone entry
    std::uint64_t page = 0;                     ///< the spread shown, 0..24 (larger shows 24)
    const spellbook::State* book = nullptr;     ///< selection, pending request, stale mark
    std::optional<std::uint32_t> pick;          ///< the spell picked for a gem
    bool update_pending = false;                ///< a scribe, memorise or forget awaits the server
    const spellbook::Learning* learning = nullptr;
    float w = 1, h = 1;
};

/// Where slot `i` (0..15) of a spread lies: column 0..3 (two per page) and row 0..3.
struct SpreadCell {
    std::uint32_t column = 0, row = 0;
    bool operator==(const SpreadCell&) const = default;
};
SpreadCell spread_cell(std::size_t i);

/// 600 x 520, centred, titled "Spellbook". Close, SpellbookPage, SpellbookSlotClick (left click)
/// or ArrangeSpell (right click); of several in one frame the last evaluated.
std::optional<UiAction> spellbook(ui::UiRenderer& ui, const SpellbookView& v);

}  // namespace ov::screens
