// The player's active spell effects at the right edge of the world view: 25 long buffs in a
// two-column grid, 12 short buffs in a narrower column to its left, and the active discipline
// in a small "Combat Ability" window. Every slot shows the spell's icon, names the spell in a
// tooltip on hover and reports a right click (the frame asks the server to remove that buff).
// The slot table is rebuilt every frame from the buff list and the spell table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "game/character.hpp"
#include "ui/ui.hpp"

namespace ov::db {
struct Db;
}

namespace ov::screens {

/// Slot numbers of the buff list: 0..24 long, 25..36 short, 37 the discipline.
inline constexpr std::size_t kLongBuffs = 25;
inline constexpr std::size_t kShortBuffs = 12;
inline constexpr std::size_t kBuffSlots = kLongBuffs + kShortBuffs;
inline constexpr std::uint32_t kDisciplineSlot = 37;

/// What one occupied slot shows.
struct BuffDisplay {
    std::string name;
    std::optional<std::uint32_t> icon;  ///< present when the spell's icon number is 0 or more
    std::uint32_t spell_id = 0;
    bool operator==(const BuffDisplay&) const = default;
};

using BuffSlots = std::array<std::optional<BuffDisplay>, kBuffSlots>;

/// The display of a spell: none for 0, 65535 and 4294967295 (an empty slot); the spell's name
/// and icon from the table, "Spell #{}" when the table lacks the spell or its name is empty.
std::optional<BuffDisplay> buff_display(std::uint32_t spell_id, const db::Db* spells);

/// The 37 slots, a later entry of a slot replacing an earlier one; slots of 37 and above are
/// not shown here.
BuffSlots buff_slots(std::span<const character::Buff> buffs, const db::Db* spells);

/// The display of the last slot-37 entry that has one.
std::optional<BuffDisplay> discipline_buff(std::span<const character::Buff> buffs, const db::Db* spells);

/// The buff record a slot shows (the last one with that slot number: the slot table keeps the
/// later entry); nullptr when the list has none.
const character::Buff* shown_buff(std::span<const character::Buff> buffs, std::uint32_t slot);

/// One slot square of side `size`: its icon or "?", the name's tooltip on hover. True when it
/// took the pending right click (never for an empty slot).
bool buff_slot(ui::UiRenderer& ui, const std::optional<BuffDisplay>& display, float x, float y, float size);

/// The geometry of the three bars on a w x h surface.
struct BuffLayout {
    float c = 0;   ///< long slot side
    float p = 0;   ///< long pitch
    float m = 0;   ///< right margin
    float x0 = 0;  ///< long grid's first column
    float s = 0;   ///< short slot side
    static BuffLayout of(float w, float h);
};

/// The long grid: slots 0..12 in the right column, 13..24 left of it. The last slot that took a
/// right click this frame.
std::optional<std::uint32_t> buff_bar(ui::UiRenderer& ui, std::span<const std::optional<BuffDisplay>> slots, float w,
                                      float h);
/// The short column; the index 0..11 of the slot that took a right click (the frame adds 25).
std::optional<std::uint32_t> short_buff_bar(ui::UiRenderer& ui, std::span<const std::optional<BuffDisplay>> slots,
                                            float w, float h);
/// The "Combat Ability" window with the discipline's slot; nothing without a display. True when
/// its slot took the right click.
bool discipline_buff_panel(ui::UiRenderer& ui, const std::optional<BuffDisplay>& display, float w, float h);

/// The texture key and cell of spell icon `icon`: sheet "spell:{}" n/36 + 1, cell n mod 36;
/// none from 252 on (seven sheets of 36).
struct SpellIconCell {
    std::string key;
    std::uint8_t cell = 0;
};
std::optional<SpellIconCell> spell_icon_cell(std::uint32_t icon);

}  // namespace ov::screens
