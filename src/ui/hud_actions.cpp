/*
 * Draws the column of spell gems at the right edge, the ten-button hot bar with its page selector
 * at the bottom, and the art of discipline buttons, placing each from a layout computed from the
 * surface size w x h. Every occupied gem and every hot-bar button pushes an entry onto
 * ui.hot_sources with the current layer count, so the buttons can be found by rectangle outside
 * this drawing. The gem bar returns the gem that took a click, while the hot bar returns only a
 * page change. Discipline buttons on the hot bar get no caption there; discipline_hotbar_art draws
 * their art using the same HotbarLayout and page clamp, so it lands on the same squares.
 */
#include "ui/hud_actions.hpp"

#include <algorithm>

#include "game/db.hpp"
#include "game/discipline.hpp"
#include "game/hotbar_label.hpp"
#include "game/profile.hpp"
#include "ui/hud_buffs.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// Colours of the hot bar; the backdrop border is also the normal button border.
constexpr ui::Color kBackdropFill{0.024f, 0.027f, 0.035f, 0.92f};
constexpr ui::Color kBackdropBorder{0.55f, 0.43f, 0.22f, 0.92f};
constexpr ui::Color kButtonNormal{0.025f, 0.03f, 0.04f, 0.94f};
constexpr ui::Color kButtonHovered{0.16f, 0.17f, 0.21f, 1.0f};
constexpr ui::Color kButtonPressed{0.24f, 0.19f, 0.08f, 1.0f};

// Rounds up: 1500 / 1000 gives 1 + 1 = 2, while 2000 / 1000 gives exactly 2. b must not be zero.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

/// The spell icon of `icon` in the square, when its sheet is loaded.
void spell_icon(ui::UiRenderer& ui, std::uint32_t icon, float x, float y, float size) {
    // spell_icon_cell gives nothing from icon 252 on, so such an icon draws nothing.
    if (auto cell = spell_icon_cell(icon)) ui.icon(std::move(cell->key), cell->cell, x, y, size);
}

/// Whether a window of the previous frame, on any layer, holds the point.
bool under_any_window(const ui::UiRenderer& ui, float px, float py) {
    // Edges count as inside. The hot bar uses this to keep a button that lies under a window from
    // lighting up on hover.
    return std::any_of(ui.prev_windows.begin(), ui.prev_windows.end(), [&](const ui::WindowRect& r) {
        return r.x <= px && px <= r.x + r.w && r.y <= py && py <= r.y + r.h;
    });
}

/// At most the first two lines of a wrapped caption, `size` sans, from (x, y) 11 or 10 apart.
void caption(ui::UiRenderer& ui, std::string_view text, float size, float width, float x, float y, float line) {
    const auto lines = wrap(ui, text, size, width);
    for (std::size_t j = 0; j < lines.size() && j < 2; ++j)
        ui.text(kCream, lines[j], x, y + line * static_cast<float>(j), size);
}

/// An item button's icon, dark band and stack count.
void item_contents(ui::UiRenderer& ui, const net::InvItem& item, float x, float y, float P) {
    ui.item_icon(item.icon, x + 3, y + 3, P - 6);
    // The dark band runs from y + 19 to y + P - 2, behind the caption that the hot bar writes at y
    // + 20.
    ui.rect_fg({0, 0, 0, 0.8f}, x + 2, y + 19, P - 4, P - 21);
    // A count shows for stackable items, or for items whose details hold a positive value under
    // key 55. Missing details or a missing key count as 0.
    const bool counted = item.stackable || (item.details && item.details->get(55).value_or(0) > 0);
    if (item.count > 0 && counted) {
        const std::string c = std::to_string(item.count);
        // The count's backing box ends 2 pixels inside the right edge: P = 40 and tw = 12 put it
        // at x + 23, 15 wide, ending at x + 38.
        const float tw = ui.measure(c, 10);
        ui.rect_fg({0, 0, 0, 0.8f}, x + P - tw - 5, y + 2, tw + 3, 13);
        ui.text(kGold, c, x + P - tw - 4, y + 3, 10);
    }
}

}  // namespace

// ---- Spell gems --------------------------------------------------------------------------------

GemLayout GemLayout::of(float w, float h) {
    GemLayout l;
    // Fits eight gems plus 28 pixels into the height below 266 (at least 120), capped at 34. For
    // example, h = 600 gives (334 - 28) / 8 = 38.25, capped to 34, and h = 300 gives (120 - 28) /
    // 8 = 11.5. BuffLayout repeats this formula for its m.
    l.m = std::min((std::max(h - 266.0f, 120.0f) - 28.0f) / 8.0f, 34.0f);
    l.x = w - 12.0f - l.m;
    return l;
}

void gem_cooldown(ui::UiRenderer& ui, std::uint64_t remaining_ms, float x, float y, float size) {
    // A ready gem gets no cover or number.
    if (remaining_ms == 0) return;
    ui.rect_fg({0, 0, 0, 0.65f}, x, y, size, size);
    // Rounding up means 1 ms left still shows 1, and the number vanishes only at 0.
    ui.text_centered(kGold, std::to_string(ceil_div(remaining_ms, 1000)), x + size / 2, y + (size - 12) / 2, 12);
}

std::optional<GemClick> spell_gem_bar(ui::UiRenderer& ui, GemIcons gems, std::size_t count, GemCooldowns cooldowns,
                                      float w, float h) {
    const GemLayout l = GemLayout::of(w, h);
    std::optional<GemClick> result;
    // All `count` slots are drawn, however short the spans are. A slot past `gems` is drawn empty,
    // and one past `cooldowns` is drawn ready.
    for (std::size_t i = 0; i < count; ++i) {
        const float y = l.y(i);
        ui.panel(hud_palette::kSlotFill, hud_palette::kSlotBorder, l.x, y, l.m, l.m);
        const bool holds = i < gems.size() && gems[i].has_value();
        if (holds) {
            spell_icon(ui, *gems[i], l.x + 2, y + 2, l.m - 4);
            gem_cooldown(ui, i < cooldowns.size() ? cooldowns[i] : 0, l.x, y, l.m);
            // The source carries no hot-bar slot and a Spell button with the gem index.
            ui.hot_sources.push_back(
                {l.x, y, l.m, l.m, ui.layer_count(), {std::nullopt, hotbar::Button{hotbar::ButtonKind::Spell, i}}});
        }
        // The number sits 2 pixels lower when an icon is under it.
        ui.text(kMuted, std::to_string(i + 1), l.x + 2, holds ? y + 3 : y + 1, 9);
        // Clicks on empty gems are reported too. A right click overrides a left one on the same
        // gem, and a later gem overrides an earlier one.
        if (ui.clicked_in(l.x, y, l.m, l.m)) result = GemClick{i, GemClickKind::Left};
        if (ui.right_clicked_in(l.x, y, l.m, l.m)) result = GemClick{i, GemClickKind::Right};
    }
    return result;
}

// ---- Hot bar -----------------------------------------------------------------------------------

HotbarLayout HotbarLayout::of(float w, float h) {
    HotbarLayout l;
    // Ten buttons with 5-pixel gaps and 90 pixels of margin share w, clamped to 24..48. For
    // example, w = 800 gives 71 - 5 = 66, clamped to 48, and w = 400 gives 26.
    l.P = std::clamp((w - 90.0f) / 10.0f - 5.0f, 24.0f, 48.0f);
    l.p = l.P + 5.0f;
    // Centres the row, 10P + 45 wide (nine 5-pixel gaps), and leaves 15 pixels below it.
    l.x0 = w / 2.0f - (10.0f * l.P + 45.0f) / 2.0f;
    l.y = h - 15.0f - l.P;
    return l;
}

std::optional<UiAction> hotbar(ui::UiRenderer& ui, const HotbarView& v, float w, float h) {
    const HotbarLayout l = HotbarLayout::of(w, h);
    const float P = l.P, y = l.y, x0 = l.x0;
    // A page past kLastPage is drawn as the last page.
    const std::uint64_t page = std::min(v.actions.page, hotbar::CharacterActions::kLastPage);

    ui.panel(kBackdropFill, kBackdropBorder, x0 - 39, y - 8, 10 * l.p + 42, P + 16);
    ui.text(kGold, std::to_string(page + 1), x0 - 29, y + 17, 11);
    std::optional<std::uint64_t> result;
    // The page boxes look and take clicks like inactive standard buttons.
    if (button(ui, "+", false, x0 - 32, y, 23, 15)) result = (page + 1) % 10;
    if (button(ui, "-", false, x0 - 32, y + 32, 23, 15)) result = (page + 9) % 10;

    for (std::size_t k = 0; k < 10; ++k) {
        // Slots run ten per page, so button k = 4 on page 2 is slot 24. A slot past the saved list
        // is drawn empty but still registered as a hot source.
        const std::uint64_t s = 10 * page + k;
        const float x = l.button_x(k);
        const std::optional<hotbar::Button> b = s < v.actions.slots.size() ? v.actions.slots[s] : std::nullopt;
        ui.hot_sources.push_back({x, y, P, P, ui.layer_count(), {s, b}});

        ui::Color fill = kButtonNormal;
        // The held look wins over hover. Hover is ignored when the button's centre lies under a
        // window of the previous frame.
        if (v.held_slot == s)
            fill = kButtonPressed;
        else if (hovered(ui, x, y, P, P) && !under_any_window(ui, x + P / 2, y + P / 2))
            fill = kButtonHovered;
        ui.panel(fill, v.dragged_slot == s ? kGold : kBackdropBorder, x, y, P, P);

        // Every filled button gets a caption unless its case below turns it off.
        bool label = b.has_value();
        if (b) switch (b->kind) {
                case hotbar::ButtonKind::Spell: {
                    const std::uint64_t g = b->value;
                    // A gem index of 8 or more, or one past the spans, gets no icon and no
                    // cooldown.
                    const std::uint64_t cooldown = g < v.cooldowns.size() && g < kSpellGems ? v.cooldowns[g] : 0;
                    if (g < kSpellGems && g < v.gems.size() && v.gems[g])
                        spell_icon(ui, *v.gems[g], x + 3, y + 3, P - 6);
                    gem_cooldown(ui, cooldown, x + 3, y + 3, P - 6);
                    // The caption is hidden while the countdown covers the button.
                    label = cooldown == 0;
                    break;
                }
                case hotbar::ButtonKind::Item:
                    // A value above 32 bits cannot be a key of `items`, so only the caption is
                    // drawn.
                    if (b->value <= UINT32_MAX)
                        if (auto it = v.items.find(static_cast<std::uint32_t>(b->value)); it != v.items.end())
                            item_contents(ui, it->second, x, y, P);
                    break;
                case hotbar::ButtonKind::Discipline:
                    label = false;  // the discipline art draws it
                    break;
                case hotbar::ButtonKind::Action:
                case hotbar::ButtonKind::Social:
                case hotbar::ButtonKind::Ability:
                    break;
            }
        if (label) caption(ui, hotbar::display_label(v.actions, *b, v.items), 10, P - 6, x + 3, y + 20, 11);

        // The key number box is in the top-left corner; (k + 1) % 10 labels the buttons 1..9 and
        // then 0.
        ui.rect({0, 0, 0, 0.75f}, x + 3, y + 3, 13, 13);
        ui.text(kGold, std::to_string((k + 1) % 10), x + 5, y + 3, 10);
    }
    if (v.social_running) ui.text(kGold, "Social running", x0 + 10 * l.p + 12, y + 16, 11);
    // Button presses are not reported here; only a page box's click is.
    if (!result) return std::nullopt;
    return UiAction::HotbarPage{*result};
}

// ---- Discipline art ----------------------------------------------------------------------------

std::string reuse_countdown(std::uint64_t remaining_ms) {
    // Works in whole seconds rounded up, then uses the largest unit the time reaches, rounding up
    // again. For example, 59 s shows 59s, 90 s shows 2m, 3600 s shows 1h, 3601 s shows 2h, and
    // 86400 s or more shows days.
    const std::uint64_t t = ceil_div(remaining_ms, 1000);
    if (t > 86399) return std::to_string(ceil_div(t, 86400)) + "d";
    if (t > 3599) return std::to_string(ceil_div(t, 3600)) + "h";
    if (t > 59) return std::to_string(ceil_div(t, 60)) + "m";
    return std::to_string(t) + "s";
}

void discipline_hotbar_art(ui::UiRenderer& ui, const hotbar::CharacterActions& actions, const DisciplineArt& art,
                           float w, float h) {
    const HotbarLayout l = HotbarLayout::of(w, h);
    const std::uint64_t page = std::min(actions.page, hotbar::CharacterActions::kLastPage);
    for (std::size_t k = 0; k < 10; ++k) {
        const std::uint64_t s = 10 * page + k;
        // Empty slots and slots past the list are skipped.
        if (s >= actions.slots.size() || !actions.slots[s]) continue;
        const hotbar::Button& b = *actions.slots[s];
        // Only Discipline buttons whose value fits 32 bits get art.
        if (b.kind == hotbar::ButtonKind::Discipline && b.value <= UINT32_MAX)
            discipline_button_art(ui, static_cast<std::uint32_t>(b.value), art, l.button_x(k), l.y, l.P);
    }
}

void discipline_button_art(ui::UiRenderer& ui, std::uint32_t spell_id, const DisciplineArt& art, float x, float y,
                           float S) {
    const db::Spell* spell = nullptr;
    // Without game data the spell stays unknown, and the name falls back below.
    if (art.db)
        if (auto it = art.db->spells_by_id.find(spell_id); it != art.db->spells_by_id.end()) spell = &it->second;
    // 0..251 is the range spell_icon_cell accepts, so other icon numbers draw nothing.
    if (spell && spell->ic >= 0 && spell->ic <= 251)
        spell_icon(ui, static_cast<std::uint32_t>(spell->ic), x + 2, y + 2, S - 4);

    // Without a profile, every discipline reads as not learned.
    const bool learned = art.profile && std::find(art.profile->disciplines.begin(), art.profile->disciplines.end(),
                                                  spell_id) != art.profile->disciplines.end();
    // A discipline with no reuse time counts as ready.
    const std::uint64_t remaining = discipline::remaining_ms(art.reuse, art.db, spell_id, art.now_ms).value_or(0);
    const std::string name = spell ? spell->n : "Discipline " + std::to_string(spell_id);

    // Darkens the lower 55% of the square, behind the text of all three states.
    ui.rect_fg({0, 0, 0, 0.82f}, x + 2, y + 0.45f * S, S - 4, 0.55f * S - 2);
    if (!learned) {
        ui.text_centered(kGold, "Not", x + S / 2, y + 0.47f * S, 9);
        ui.text_centered(kGold, "learned", x + S / 2, y + 0.47f * S + 10, 9);
    } else if (remaining > 0) {
        ui.rect_fg({0, 0, 0, 0.65f}, x + 2, y + 2, S - 4, S - 4);
        const std::string t = reuse_countdown(remaining);
        // Shrinks the text to fit S - 6 pixels, never above 12. For example, a text 30 wide at
        // size 12 with S = 24 gets 12 * 18 / 30 = 7.2. The max with 1 keeps an empty measure from
        // dividing by zero.
        const float size = std::min(12.0f * (S - 6) / std::max(ui.measure(t, 12), 1.0f), 12.0f);
        ui.text_centered(kGold, t, x + S / 2, y + (S - size) / 2, size);
    } else {
        caption(ui, name, 9, S - 6, x + 3, y + 0.47f * S, 10);
    }
    // The tooltip is placed 30 pixels above the button, held at the top edge of the surface.
    if (hovered(ui, x, y, S, S))
        ui.tooltip({{name + " \xC2\xB7 spell " + std::to_string(spell_id), kCream}}, x, std::max(y - 30, 0.0f));
}

}  // namespace ov::screens
