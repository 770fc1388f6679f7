/*
 * Drives the options window from keys and pointer actions, writing the selected tab, row, drag row
 * and rebinding row into the interface state, and value changes into the settings. Keys cycle the
 * tab, move the row around in a ring, start a rebinding on the bindings tab or step a setting left
 * or right. Pointer actions come as one tagged OptionsAction that apply routes to the click
 * helpers. The calls that can change the camera distance return whether they did, so the caller
 * can update the camera.
 */
#include "actions/options_input.hpp"

#include <algorithm>

#include "settings/options_rows.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"

namespace ov::options_input {
namespace {

constexpr keys::Code code_of(std::string_view name) { return *keys::from_name(name); }
// The letter keys double as arrows: W and S move the row, A and D step the value.
constexpr keys::Code kKeyA = code_of("KeyA");
constexpr keys::Code kKeyD = code_of("KeyD");
constexpr keys::Code kKeyS = code_of("KeyS");
constexpr keys::Code kKeyW = code_of("KeyW");

// The row at a position of the current tab; none past the tab and on the bindings tab.
std::optional<std::uint8_t> row_at(const ui::Interface& ui, std::uint8_t position) {
    const auto rows = options_rows::tab_rows(ui.options_tab);
    if (position >= rows.size()) return std::nullopt;
    return rows[position];
}

}  // namespace

void next_tab(ui::Interface& ui) {
    // Wraps from the last tab to the first and starts the new tab at row 0.
    ui.options_tab = ui.options_tab >= options_rows::kTabCount - 1 ? 0 : ui.options_tab + 1;
    ui.options_row = 0;
}

bool on_key(ui::Interface& ui, settings::Settings& settings, keys::Code code) {
    const std::size_t n = options_rows::tab_length(ui.options_tab);
    const bool down = code == keys::kArrowDown || code == kKeyS;
    const bool up = code == keys::kArrowUp || code == kKeyW;
    // Tab is checked before the tab's length, so it still works on an empty tab.
    if (code == keys::kTab) {
        next_tab(ui);
        return false;
    }
    if (n == 0) return false;
    if (down || up) {
        // Up adds n-1 rather than subtracting 1, so the sum never goes below zero: with 5 rows, up
        // from row 0 gives (0+4)%5 = 4 and down from row 4 gives (4+1)%5 = 0.
        ui.options_row = static_cast<std::uint8_t>((ui.options_row + (down ? 1 : n - 1)) % n);
        return false;
    }
    if (ui.options_tab == options_rows::kBindingsTab) {
        // Enter marks the selected binding as waiting for a new key; left and right do nothing on
        // this tab.
        if (code == keys::kEnter || code == keys::kNumpadEnter) ui.rebinding = ui.options_row;
        return false;
    }
    const bool left = code == keys::kArrowLeft || code == kKeyA;
    const bool right = code == keys::kArrowRight || code == kKeyD;
    if (!left && !right) return false;
    const auto row = row_at(ui, ui.options_row);
    if (!row) return false;
    settings.adjust(*row, right ? +1 : -1);
    // True only when the stepped row is the camera distance.
    return *row == options_rows::row::kCamDistance;
}

void choose_tab(ui::Interface& ui, std::uint8_t tab) {
    // A tab past the last is ignored; a valid one drops any drag or rebinding in progress.
    if (tab >= options_rows::kTabCount) return;
    ui.options_tab = tab;
    ui.options_row = 0;
    ui.options_drag_row.reset();
    ui.rebinding.reset();
}

void choose_row(ui::Interface& ui, std::uint8_t position) {
    if (position >= options_rows::tab_length(ui.options_tab)) return;
    ui.options_row = position;
    // On the bindings tab a click both selects the row and starts rebinding it.
    if (ui.options_tab == options_rows::kBindingsTab) ui.rebinding = position;
}

void click_toggle(ui::Interface& ui, settings::Settings& settings, std::uint8_t position) {
    const auto row = row_at(ui, position);
    if (!row) return;
    // A click steps the value once upward, as the right key does.
    settings.adjust(*row, +1);
    ui.options_row = position;
}

bool drag_slider(ui::Interface& ui, settings::Settings& settings, std::uint8_t position, float fraction) {
    const auto row = row_at(ui, position);
    if (!row) return false;
    settings.set_frac(*row, fraction);
    // The dragged row is remembered in the interface state while the pointer moves.
    ui.options_drag_row = *row;
    ui.options_row = position;
    return *row == options_rows::row::kCamDistance;
}

void use_key_preset(ui::Interface& ui, settings::Settings& settings, std::uint8_t preset) {
    // Preset 1 gives the WASD set and any other byte the defaults; the whole set is replaced and a
    // rebinding in progress is cancelled.
    settings.keybinds = preset == 1 ? settings::Keybinds::wasd() : settings::Keybinds::defaults();
    ui.rebinding.reset();
}

AfterPointer apply(ui::Interface& ui, settings::Settings& settings, const screens::OptionsAction& action) {
    using Tag = screens::OptionsAction::Tag;
    // Indices past a byte are past every tab and position: dropped like the helpers drop them.
    const auto index = static_cast<std::uint8_t>(std::min<std::size_t>(action.index, 255));
    // Both flags start false, so tags other than KeyPreset and SetSlider report no change to the
    // caller.
    AfterPointer after;
    switch (action.tag) {
        case Tag::KeyPreset:
            use_key_preset(ui, settings, action.byte);
            // Tells the caller that every binding may now differ.
            after.bindings_replaced = true;
            break;
        case Tag::Tab:
            choose_tab(ui, index);
            break;
        case Tag::SelectRow:
            choose_row(ui, index);
            break;
        case Tag::Toggle:
            click_toggle(ui, settings, index);
            break;
        case Tag::SetSlider:
            after.camera_distance = drag_slider(ui, settings, index, action.fraction);
            break;
        case Tag::None:
            break;
    }
    return after;
}

}  // namespace ov::options_input
