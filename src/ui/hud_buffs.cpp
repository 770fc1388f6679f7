/*
 * Turns the buff list into per-slot displays and draws them as three groups of squares placed from
 * the surface size. buff_display resolves a spell id through the spell table into a name and an
 * optional icon. buff_slots and discipline_buff collect these by slot number, with later list
 * entries winning. buff_slot draws one square and reports its right click. BuffLayout derives
 * every size from w and h, and each bar function places its squares from it and returns the last
 * slot that took a right click.
 */
#include "ui/hud_buffs.hpp"

#include <algorithm>

#include "game/db.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"

namespace ov::screens {

using namespace palette;

std::optional<SpellIconCell> spell_icon_cell(std::uint32_t icon) {
    // 252 is seven sheets of 36 cells. For example, icon 40 is sheet "spell:2", cell 4, and icon
    // 251 is sheet "spell:7", cell 35.
    if (icon >= 252) return std::nullopt;
    return SpellIconCell{"spell:" + std::to_string(icon / 36 + 1), static_cast<std::uint8_t>(icon % 36)};
}

std::optional<BuffDisplay> buff_display(std::uint32_t spell_id, const db::Db* spells) {
    if (spell_id == 0 || spell_id == 65535 || spell_id == 4294967295u) return std::nullopt;
    BuffDisplay d;
    d.spell_id = spell_id;
    if (spells) {
        if (auto it = spells->spells_by_id.find(spell_id); it != spells->spells_by_id.end()) {
            d.name = it->second.n;
            // A negative icon number leaves the icon empty, and the slot then shows "?".
            if (it->second.ic >= 0) d.icon = static_cast<std::uint32_t>(it->second.ic);
        }
    }
    // This also covers a null table.
    if (d.name.empty()) d.name = "Spell #" + std::to_string(spell_id);
    return d;
}

BuffSlots buff_slots(std::span<const character::Buff> buffs, const db::Db* spells) {
    BuffSlots slots;
    for (const character::Buff& b : buffs) {
        // Slot 37 and above are skipped here, since discipline_buff reads slot 37. A later entry
        // of a slot overwrites an earlier one.
        if (b.slot >= kBuffSlots) continue;
        if (auto d = buff_display(b.spell, spells)) slots[b.slot] = std::move(d);
    }
    return slots;
}

std::optional<BuffDisplay> discipline_buff(std::span<const character::Buff> buffs, const db::Db* spells) {
    // Searching from the end makes the last entry win. An entry with an empty spell id is passed
    // over, and the search goes on to earlier entries.
    for (auto it = buffs.rbegin(); it != buffs.rend(); ++it)
        if (it->slot == kDisciplineSlot)
            if (auto d = buff_display(it->spell, spells)) return d;
    return std::nullopt;
}

const character::Buff* shown_buff(std::span<const character::Buff> buffs, std::uint32_t slot) {
    // Unlike discipline_buff, this returns the last record of the slot even when its spell id
    // marks an empty slot.
    for (auto it = buffs.rbegin(); it != buffs.rend(); ++it)
        if (it->slot == slot) return &*it;
    return nullptr;
}

bool buff_slot(ui::UiRenderer& ui, const std::optional<BuffDisplay>& display, float x, float y, float size) {
    // The frame is drawn for empty slots too.
    ui.panel(hud_palette::kSlotFill, hud_palette::kSlotBorder, x, y, size, size);
    if (!display) return false;
    const auto cell = display->icon ? spell_icon_cell(*display->icon) : std::nullopt;
    // "?" also shows while the icon's sheet texture is not loaded.
    if (cell && ui.has_texture(cell->key))
        ui.icon(cell->key, cell->cell, x + 2, y + 2, size - 4);
    else
        ui.text_centered(kGold, "?", x + size / 2, y + (size - 12) / 2, 12);
    if (hovered(ui, x, y, size, size)) {
        // Puts the tooltip to the left of the slot, taking its width as the name's width plus 16,
        // with a 6-pixel gap, held at x = 0.
        const float tip_x = std::max(x - (ui.measure(display->name, 13) + 16) - 6, 0.0f);
        ui.tooltip({{display->name, kCream}}, tip_x, y);
    }
    return ui.right_clicked_in(x, y, size, size);
}

BuffLayout BuffLayout::of(float w, float h) {
    BuffLayout l;
    const float tall = std::max(h - 266.0f, 120.0f);
    // Fits thirteen long slots and 36 pixels into the height below 266 (at least 120), capped at
    // 28. For example, h = 600 gives (334 - 36) / 13 ≈ 22.9, and h = 1000 gives 28, with s = 24.
    l.c = std::min((tall - 36.0f) / 13.0f, 28.0f);
    l.p = l.c + 3.0f;
    l.m = std::min((tall - 28.0f) / 8.0f, 34.0f);
    // The grid's right edge is w - 18 - m, which leaves 6 pixels before the gem column at w - 12 -
    // m.
    l.x0 = w - 18.0f - l.m - l.c;
    l.s = std::min(l.c, 24.0f);
    return l;
}

std::optional<std::uint32_t> buff_bar(ui::UiRenderer& ui, std::span<const std::optional<BuffDisplay>> slots, float w,
                                      float h) {
    const BuffLayout l = BuffLayout::of(w, h);
    std::optional<std::uint32_t> clicked;
    for (std::uint32_t k = 0; k < kLongBuffs && k < slots.size(); ++k) {
        // Slots 0..12 fill rows 0..12 of the right column, and slots 13..24 fill rows 0..11 one
        // pitch to the left.
        const bool right_column = k < 13;
        const float x = right_column ? l.x0 : l.x0 - l.p;
        const float row = static_cast<float>(right_column ? k : k - 13);
        if (buff_slot(ui, slots[k], x, 250.0f + l.p * row, l.c)) clicked = k;
    }
    return clicked;
}

std::optional<std::uint32_t> short_buff_bar(ui::UiRenderer& ui, std::span<const std::optional<BuffDisplay>> slots,
                                            float w, float h) {
    const BuffLayout l = BuffLayout::of(w, h);
    // Two long pitches left of x0, beside the long grid's left column. The short pitch is s + 3.
    const float x = l.x0 - 2.0f * l.p;
    std::optional<std::uint32_t> clicked;
    for (std::uint32_t k = 0; k < kShortBuffs && k < slots.size(); ++k)
        if (buff_slot(ui, slots[k], x, 250.0f + (l.s + 3.0f) * static_cast<float>(k), l.s)) clicked = k;
    return clicked;
}

bool discipline_buff_panel(ui::UiRenderer& ui, const std::optional<BuffDisplay>& display, float w, float h) {
    if (!display) return false;
    const BuffLayout l = BuffLayout::of(w, h);
    // 120 pixels left of the short column. The 44-pixel slot at x + 34 is centred in the 112-wide
    // window (34 + 44 + 34).
    const float x = l.x0 - 2.0f * l.p - 120.0f;
    window(ui, "Combat Ability", x, 250, 112, 80);
    return buff_slot(ui, display, x + 34, 280, 44);
}

}  // namespace ov::screens
