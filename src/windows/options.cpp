/*
 * Draws the options panel over a dimmed layer: a strip of tabs, then either the current tab's
 * setting rows (toggles and sliders) or the key bindings grid with two preset buttons. Every click
 * is offered to one First, which keeps only the first action taken in drawing order, so a tab
 * click wins over a row click in the same frame. OptionsLayout sizes the panel from the surface
 * and places rows and binding slots. The view's tab is clamped to the Controls tab before anything
 * reads it.
 */
#include "windows/options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "settings/options_rows.hpp"
#include "settings/settings.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

using namespace palette;
using Tag = OptionsAction::Tag;

namespace {

constexpr ui::Color kDim{0, 0, 0, 0.62f};
constexpr ui::Color kDarkBorder = kBronze;
constexpr ui::Color kTabCurrent{0.14f, 0.3f, 0.55f, 0.96f};
constexpr ui::Color kTabHover{0.1f, 0.14f, 0.22f, 0.95f};
constexpr ui::Color kTabIdle{0.06f, 0.08f, 0.12f, 0.9f};
constexpr ui::Color kRowSelected{0.12f, 0.18f, 0.3f, 0.6f};
constexpr ui::Color kRowHover{0.09f, 0.12f, 0.18f, 0.45f};
constexpr ui::Color kToggleOn{0.14f, 0.5f, 0.32f, 0.97f};
constexpr ui::Color kToggleOff{0.16f, 0.1f, 0.12f, 0.95f};
constexpr ui::Color kTrack{0.1f, 0.1f, 0.13f, 0.92f};
constexpr ui::Color kTrackFilled{0.32f, 0.6f, 0.98f, 1.0f};
constexpr ui::Color kKnob{0.8f, 0.84f, 0.92f, 1.0f};
constexpr ui::Color kBindingSelected{0.12f, 0.18f, 0.3f, 0.7f};
constexpr ui::Color kBindingHover{0.1f, 0.13f, 0.2f, 0.5f};
constexpr ui::Color kWaiting{0.45f, 0.9f, 0.5f, 1.0f};
constexpr ui::Color kPresetFill{0.16f, 0.14f, 0.1f, 1.0f};

// Indexed by binding slot; the static_assert keeps the count equal to Keybinds::kCount.
constexpr std::array<std::string_view, 30> kBindingLabels = {
    "Move Forward",
    "Move Back",
    "Turn Left",
    "Turn Right",
    "Strafe Left",
    "Strafe Right",
    "Run / Walk Toggle",
    "Inventory",
    "Spellbook",
    "Merchant",
    "Character Sheet",
    "Loot",
    "Bank",
    "Trade",
    "Skills",
    "Map",
    "Friends",
    "Inspect Item",
    "Target / Self Swap",
    "Clear Target",
    "Cycle Camera Views",
    "Crouch Toggle",
    "Autorun Toggle",
    "Jump / Swim Up",
    "Auto Attack",
    "Hail",
    "Consider",
    "Sit / Stand",
    "Use Center Screen",
    "Options",
};
static_assert(kBindingLabels.size() == settings::Keybinds::kCount);

constexpr std::string_view kRowsHint =
    "drag sliders or click toggles \xE2\x80\xA2 \xE2\x86\x91\xE2\x86\x93\xE2\x86\x90\xE2\x86\x92 keys also work "
    "\xE2\x80\xA2 Tab: category \xE2\x80\xA2 Esc / O: close & save";

// Both edges are inclusive, and the bounds are given as x0, x1, y0, y1 rather than a width and a
// height.
bool inside(float px, float py, float x0, float x1, float y0, float y1) {
    return px >= x0 && px <= x1 && py >= y0 && py <= y1;
}

// The one result of the frame: the first made.
struct First {
    OptionsAction result;
    void take(const OptionsAction& a) {
        // Once a result is held, later actions are ignored.
        if (result.tag == Tag::None) result = a;
    }
};

void setting_rows(ui::UiRenderer& ui, const OptionsView& v, const OptionsLayout& l, First& out) {
    const auto rows = options_rows::tab_rows(v.tab);
    const float p = l.row_pitch(rows.size());
    // The control column starts at 46% of the panel's width, and a slider's track spans 34% of it.
    const float cx = l.x0 + 0.46f * l.w, sw = 0.34f * l.w;
    // The fraction is worked out once for all rows: with x0 = 0 and w = 680, cx is 312.8 and sw is
    // 231.2, so a pointer at 428.4 gives 0.5; a pointer left or right of the track gives 0 or 1.
    const float f = std::clamp((v.pointer_x - cx) / sw, 0.0f, 1.0f);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::uint8_t id = rows[k];
        const float y = l.top + static_cast<float>(k) * p, mid = y + p / 2;
        const bool selected = k == v.selected;
        const bool hovered = inside(v.pointer_x, v.pointer_y, l.x0 + 16, l.x0 + l.w - 16, y, y + p - 2);
        if (selected)
            ui.rect(kRowSelected, l.x0 + 16, y, l.w - 32, p - 4);
        else if (hovered)
            ui.rect(kRowHover, l.x0 + 16, y, l.w - 32, p - 4);
        const auto row = options_rows::describe(id);
        // A row id that describe does not know draws with an empty label.
        ui.text(selected ? kGold : kCream, row ? row->label : std::string_view{}, l.x0 + 30, mid - 8, 15);

        const settings::RowDisplay d = v.settings.display(id);
        const bool lit = selected || hovered;
        if (d.toggle) {
            ui.panel(d.on ? kToggleOn : kToggleOff, lit ? kGold : kDarkBorder, cx, mid - 12, 64, 24);
            ui.text_centered(kCream, d.on ? "ON" : "OFF", cx + 32, mid - 7, 13);
            // The toggle's click area reaches 4 pixels past the switch on each side and covers the
            // whole row height.
            if (ui.clicked_in(cx - 4, y, 72, p - 2)) out.take(OptionsAction::toggle(id, k));
        } else {
            const float frac = std::clamp(d.fraction, 0.0f, 1.0f);
            ui.rect(kTrack, cx, mid - 4, sw, 8);
            ui.rect(kTrackFilled, cx, mid - 4, frac * sw, 8);
            // The knob is 10 wide and centred on the end of the filled part.
            ui.rect(lit ? kGold : kKnob, cx + frac * sw - 5, mid - 10, 10, 20);
            ui.text(selected ? kGold : kMuted, d.text, l.x0 + l.w - 88, mid - 8, 14);
            // While this row's slider is being dragged with the button held, it follows the
            // pointer even outside the track; otherwise only a click within the track, widened by
            // 12 on each side, sets it.
            if (v.button_held && v.dragging == id)
                out.take(OptionsAction::set_slider(id, f, k));
            else if (inside(v.pointer_x, v.pointer_y, cx - 12, cx + sw + 12, y, y + p) &&
                     ui.clicked_in(cx - 12, y, sw + 24, p - 2))
                out.take(OptionsAction::set_slider(id, f, k));
        }
        // The label area, left of the control column, selects the row; a toggle or slider click in
        // the same frame was taken first.
        if (ui.clicked_in(l.x0 + 16, y, cx - 14 - (l.x0 + 16), p - 2)) out.take(OptionsAction::select_row(k));
    }
    ui.text_centered(kMuted, kRowsHint, v.w / 2, l.bottom, 12);
}

void bindings(ui::UiRenderer& ui, const OptionsView& v, const OptionsLayout& l, First& out) {
    ui.text(kGold, "Bindings: select + Enter; modifier combinations supported", l.x0 + 28, l.top, 14);
    const float q = l.binding_pitch(), cw = l.binding_column_w();
    for (std::size_t i = 0; i < settings::Keybinds::kCount; ++i) {
        const auto [x, y] = l.binding_origin(i);
        const bool selected = i == v.selected;
        if (selected)
            ui.rect(kBindingSelected, x - 6, y - 3, cw, q - 2);
        else if (inside(v.pointer_x, v.pointer_y, x - 6, x - 6 + cw, y - 3, y - 3 + q - 2))
            ui.rect(kBindingHover, x - 6, y - 3, cw, q - 2);
        ui.text(selected ? kGold : kCream, kBindingLabels[i], x, y, 13);
        // The slot waiting for a key shows the prompt in place of its binding.
        if (v.rebinding == i) {
            ui.text(kWaiting, "press a key\xE2\x80\xA6", x + cw - 85, y, 13);
        } else {
            // A chord from the settings file may be long: cut to the value's column.
            const std::string& bound = v.settings.keybinds.get(i);
            // An empty binding draws a placeholder glyph; others are cut to 79 pixels, starting 85
            // pixels left of the column's right edge.
            ui.text(kGold, bound.empty() ? std::string("\xE2\x80\x94") : fit_text(ui, bound, 13, 79), x + cw - 85, y,
                    13);
        }
        if (ui.clicked_in(x - 6, y - 3, cw, q - 2)) out.take(OptionsAction::select_row(i));
    }
    const std::array<std::string_view, 2> presets = {"Use Vantrel keys", "Use WASD keys"};
    for (std::uint8_t b = 0; b < 2; ++b) {
        const float bx = l.x0 + 28 + 180.0f * b;
        ui.rect(kPresetFill, bx, l.bottom - 2, 170, 22);
        ui.text(kGold, presets[b], bx + 8, l.bottom + 2, 12);
        // The first button sends key_preset(0) and the second key_preset(1).
        if (ui.clicked_in(bx, l.bottom - 2, 170, 22)) out.take(OptionsAction::key_preset(b));
    }
}

}  // namespace

// A 1280 x 720 surface gives w 680, h 600, x0 300, y0 60, top 146, bottom 636 and tab_w 128.
OptionsLayout OptionsLayout::of(float surface_w, float surface_h) {
    OptionsLayout l;
    l.w = std::min(surface_w - 24, 680.0f);
    l.h = std::min(surface_h - 24, 600.0f);
    l.x0 = surface_w / 2 - l.w / 2;
    l.y0 = surface_h / 2 - l.h / 2;
    l.top = l.y0 + 86;
    l.bottom = l.y0 + l.h - 24;
    l.tab_w = (l.w - 40) / 5;
    return l;
}

float OptionsLayout::row_pitch(std::size_t rows) const {
    if (rows == 0) return 44;
    // With top 146 and bottom 636, 10 rows would share out to 48.2 and are capped at 44; 30 rows
    // would get 16.1 and are raised to 21.
    return std::min(std::max((bottom - top - 8) / static_cast<float>(rows), 21.0f), 44.0f);
}

// The bindings start 112 below the panel's top; with the example above the pitch is 456 / 15 =
// 30.4, capped at 22, and there is no lower bound.
float OptionsLayout::binding_pitch() const { return std::min((bottom - (y0 + 112) - 8) / 15, 22.0f); }

std::pair<float, float> OptionsLayout::binding_origin(std::size_t slot) const {
    // Slots 0..14 fill the left column and later slots the right one: slot 20 is column 1, row 5.
    const std::size_t c = slot < 15 ? 0 : 1, r = slot - 15 * c;
    return {x0 + 28 + static_cast<float>(c) * (binding_column_w() + 4),
            y0 + 112 + static_cast<float>(r) * binding_pitch()};
}

OptionsAction options(ui::UiRenderer& ui, const OptionsView& v) {
    const OptionsLayout l = OptionsLayout::of(v.w, v.h);
    // The dim lies over everything drawn before it but is no window: a click beside the panel
    // still reaches what lies under it.
    ui.begin_layer();
    ui.rect(kDim, 0, 0, v.w, v.h);
    window(ui, "Options", l.x0, l.y0, l.w, l.h);

    First out;
    // An out-of-range tab is drawn as the Controls tab.
    const std::uint8_t tab = std::min<std::uint8_t>(v.tab, options_rows::kBindingsTab);
    for (std::uint8_t j = 0; j < options_rows::kTabCount; ++j) {
        // Tabs stand tab_w apart and are each drawn 6 pixels narrower, which leaves a gap between
        // them.
        const float tx = l.x0 + 20 + j * l.tab_w, ty = l.y0 + 38, tw = l.tab_w - 6;
        const bool current = j == tab;
        const bool hovered = inside(v.pointer_x, v.pointer_y, tx, tx + tw, ty, ty + 30);
        ui.panel(current ? kTabCurrent : hovered ? kTabHover : kTabIdle, current ? kGold : kDarkBorder, tx, ty, tw, 30);
        const std::string_view label = options_rows::tab_label(j);
        ui.text(current ? kGold : kMuted, label, tx + tw / 2 - ui.measure(label, 14) / 2, l.y0 + 46, 14);
        if (ui.clicked_in(tx, ty, tw, 30)) out.take(OptionsAction::tab(j));
    }

    // The copy carries the clamped tab, so the rows read the same tab that the strip highlights.
    OptionsView shown = v;
    shown.tab = tab;
    if (tab == options_rows::kBindingsTab)
        bindings(ui, shown, l, out);
    else
        setting_rows(ui, shown, l, out);
    // This is the default action when nothing was taken this frame.
    return out.result;
}

}  // namespace ov::screens
