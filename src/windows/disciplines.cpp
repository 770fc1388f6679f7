/*
 * Draws the combat skills list and the eight-slot combat abilities bar. discipline_entries keeps
 * the profile's usable disciplines along with their index in the profile. disciplines_window pages
 * those entries and, for each row, shows an icon, a name cut to fit, a Hotkey button and a use
 * button whose label comes from the reuse timers. combat_abilities_window reads the character's
 * discipline places that follow the regular slots and registers each one as a hot source. Both
 * windows return the last action asked in drawing order.
 */
#include "windows/disciplines.hpp"

#include <algorithm>
#include <string_view>

#include "game/db.hpp"
#include "game/discipline.hpp"
#include "game/profile.hpp"
#include "settings/character_actions.hpp"
#include "ui/hud_actions.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kIcon = 28, kNameX = 56, kNameWidth = 226, kHoverWidth = 350;
constexpr float kUseX = 456, kUseW = 86, kHotkeyX = 382, kHotkeyW = 68, kRowH = 28;
// Row k of a page starts 61 + 36k below the window's top.
constexpr float kFirstRow = 61, kRowStep = 36;

/// The text cut at its end, one character at a time, until it measures at most `max` at `size`
/// (no ellipsis); a character is never split.
std::string cut_to(const ui::UiRenderer& ui, std::string_view text, float size, float max) {
    // Each pass drops the last whole character and measures again, so a long name costs one
    // measure per character removed.
    while (!text.empty() && ui.measure(text, size) > max) {
        // end starts at the last byte and steps back over continuation bytes to the lead byte,
        // which is cut as well.
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // a UTF-8 continuation
        text = text.substr(0, end);
    }
    return std::string(text);
}

// A null db and an unknown id both give null, which the callers draw as an unknown spell.
const db::Spell* spell_of(const db::Db* db, std::uint32_t id) {
    if (!db) return nullptr;
    const auto it = db->spells_by_id.find(id);
    return it == db->spells_by_id.end() ? nullptr : &it->second;
}

/// The row's icon: the spell's, a "?" panel when the icon is unknown, nothing past the sheets.
void row_icon(ui::UiRenderer& ui, const db::Spell* spell, float x, float y) {
    if (spell && spell->ic > 251) return;
    // Only icon numbers from 0 to 251 reach the sheet drawer; a negative one, or a missing spell,
    // falls through to the "?" panel.
    if (spell && spell->ic >= 0) return draw_spell_icon(ui, static_cast<std::uint32_t>(spell->ic), x, y, kIcon);
    ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, kIcon, kIcon);
    ui.text(kMuted, "?", x + 7, y + 6, 12);
}

}  // namespace

// A missing profile gives an empty list.
std::vector<DisciplineEntry> discipline_entries(const profile::Profile* profile) {
    std::vector<DisciplineEntry> out;
    if (!profile) return out;
    for (std::size_t i = 0; i < profile->disciplines.size(); ++i)
        if (discipline::usable(profile->disciplines[i])) out.push_back({i, profile->disciplines[i]});
    return out;
}

std::string discipline_use_label(const DisciplineState& s, std::uint32_t id) {
    // No reuse figure labels the button Request, zero labels it Use, and a wait shows its whole
    // seconds, as in "12s".
    const auto remaining = discipline::remaining_ms(s.reuse, s.db, id, s.now_ms);
    if (!remaining) return "Request";
    if (*remaining == 0) return "Use";
    return std::to_string(discipline::whole_seconds(*remaining)) + "s";
}

std::optional<UiAction> disciplines_window(ui::UiRenderer& ui, const DisciplinesView& v) {
    const WindowBox box = WindowBox::centred(560, 434, v.w, v.h);
    std::optional<UiAction> out;
    if (window_with_close(ui, "Combat Skills", box)) out = UiAction::Close{};
    const float x0 = box.x, y0 = box.y;
    ui.text(kMuted, "Learned on the server \xC2\xB7 reuse shown from server timer updates", x0 + 18, y0 + 36, 12);

    const std::vector<DisciplineEntry> entries = discipline_entries(v.state.profile);
    if (entries.empty())
        ui.text(kMuted,
                v.state.profile ? "No learned disciplines in your character profile."
                                : "Waiting for your character profile.",
                x0 + 18, y0 + 84, 14);
    // paging clamps the requested page to the pages the entry count makes.
    const Paging p = paging(v.page, entries.size(), kDisciplinesPerPage);
    const std::size_t first = static_cast<std::size_t>(p.shown) * kDisciplinesPerPage;
    // last is clamped to the entry count, so the final page may be short.
    const std::size_t last = std::min(entries.size(), first + kDisciplinesPerPage);
    std::optional<std::string> tooltip;
    float tooltip_y = 0;
    for (std::size_t i = first; i < last; ++i) {
        const DisciplineEntry& e = entries[i];
        const float y = y0 + kFirstRow + kRowStep * static_cast<float>(i - first);
        const db::Spell* spell = spell_of(v.state.db, e.id);
        row_icon(ui, spell, x0 + 18, y);
        // A spell missing from the database is named by its id, as in "Spell 1234".
        const std::string name = spell ? spell->n : "Spell " + std::to_string(e.id);
        ui.text(kCream, cut_to(ui, name, 13, kNameWidth), x0 + kNameX, y + 7, 13);

        if (button(ui, "Hotkey", false, x0 + kHotkeyX, y, kHotkeyW, kRowH)) out = UiAction::PlaceDiscipline{e.id};
        const std::string label = discipline_use_label(v.state, e.id);
        // Readiness is read back from the label, so a countdown label disables the use button.
        const bool ready = label == "Use" || label == "Request";
        if (button_enabled(ui, label, ready, x0 + kUseX, y, kUseW, kRowH)) out = UiAction::UseDiscipline{e.id};

        // Only one tooltip is kept; when rows overlap the pointer, the last hovered row sets it.
        if (hovered(ui, x0 + 18, y, kHoverWidth, kRowH)) {
            tooltip = name + " \xC2\xB7 spell " + std::to_string(e.id) + " \xC2\xB7 learned slot " +
                      std::to_string(e.learned_slot);
            tooltip_y = y + 30;
        }
    }

    // Each arrow appears only when a page exists in its direction.
    if (p.shown > 0 && button(ui, "<", false, x0 + 18, y0 + 357, 58, 25)) out = UiAction::DisciplinesPage{p.shown - 1};
    if (p.shown + 1 < p.pages && button(ui, ">", false, x0 + 484, y0 + 357, 58, 25))
        out = UiAction::DisciplinesPage{p.shown + 1};
    ui.text(kMuted, page_label(p), x0 + 99, y0 + 363, 12);
    ui.text(kMuted, "/discipline <name or ID> \xC2\xB7 server validates use and endurance", x0 + 18, y0 + 394, 11);
    ui.text(kMuted, "A request does not grant an ability or start an invented cooldown.", x0 + 18, y0 + 411, 11);
    // Drawn after every row and the footer so that it lies over them.
    if (tooltip) ui.tooltip({{*tooltip, kCream}}, x0 + 18, tooltip_y);
    return out;
}

std::optional<UiAction> combat_abilities_window(ui::UiRenderer& ui, const CombatAbilitiesView& v) {
    const WindowBox box = WindowBox::centred(440, 150, v.w, v.h);
    std::optional<UiAction> out;
    if (window_with_close(ui, "Combat Abilities", box)) out = UiAction::Close{};
    const float x0 = box.x, y0 = box.y;
    if (button(ui, "S", false, x0 + 378, y0 + 32, 42, 24)) out = UiAction::OpenDisciplines{};
    ui.text(kMuted, "Eight saved combat buttons \xC2\xB7 S selects learned skills", x0 + 16, y0 + 37, 12);

    const DisciplineArt art{v.state.profile, v.state.db, v.state.reuse, v.state.now_ms};
    constexpr float kSlot = 44;
    for (std::uint64_t i = 0; i < hotbar::CharacterActions::kDisciplines; ++i) {
        // Combat places follow the regular ones, so bar slot 1 is place kSlots.
        const std::uint64_t place = hotbar::CharacterActions::kSlots + i;
        const float x = x0 + 16 + 50 * static_cast<float>(i), y = y0 + 65;
        const std::optional<hotbar::Button> b = v.actions.at(place);
        ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, kSlot, kSlot);
        // An empty combat slot is a source too: a carried discipline is dropped on it.
        ui.hot_sources.push_back({x, y, kSlot, kSlot, ui.layer_count(), {place, b}});
        // Only a Discipline button whose value fits in 32 bits gets art; any other button leaves
        // the slot panel empty.
        if (b && b->kind == hotbar::ButtonKind::Discipline && b->value <= UINT32_MAX)
            discipline_button_art(ui, static_cast<std::uint32_t>(b->value), art, x, y, kSlot);
        // A dark square behind the slot number keeps it readable over the icon.
        ui.rect_fg({0, 0, 0, 0.75f}, x + 2, y + 2, 12, 12);
        ui.text(kCream, std::to_string(i + 1), x + 4, y + 2, 9);
    }
    ui.text(kMuted, "Alt+C toggles \xC2\xB7 drag to move \xC2\xB7 right-click to select or clear", x0 + 16, y0 + 127,
            11);
    return out;
}

}  // namespace ov::screens
