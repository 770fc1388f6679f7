/*
 * Draws the hot-bar picker in one of two forms, chosen by the place being assigned. A combat place
 * gets a small form that only sends the player to the disciplines window, clears the button or
 * cancels. Any other place gets the full picker: the built-in actions as long as action_label
 * names them, the eight spell gems, then the social, clear and cancel buttons. The first control
 * found clicked returns its request, so controls after it are not drawn that frame.
 */
#include "windows/hotbar_picker.hpp"

#include <string>

#include "settings/character_actions.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// The number of spell gems offered; the gem buttons carry indices 0..7 and show 1..8.
constexpr std::uint64_t kGems = 8;

std::optional<UiAction> combat_form(ui::UiRenderer& ui, const HotbarPickerView& v) {
    const WindowBox b = WindowBox::centred(420, 170, v.w, v.h);
    // Combat places are counted from 1: place kSlots is "Combat button 1".
    window(ui, "Combat button " + std::to_string(v.place - hotbar::CharacterActions::kSlots + 1), b.x, b.y, b.w, b.h);
    ui.text(kMuted, "Select a learned skill, then make and place its hotkey.", b.x + 18, b.y + 38, 12);
    // This form has no close box; Cancel gives Close instead.
    if (button(ui, "Select combat skill", false, b.x + 18, b.y + 74, 184, 28)) return UiAction::OpenDisciplines{};
    if (button(ui, "Clear this button", false, b.x + 236, b.y + 74, 184, 28)) return UiAction::ClearHotbarButton{};
    if (button(ui, "Cancel", false, b.x + 236, b.y + 119, 184, 28)) return UiAction::Close{};
    return std::nullopt;
}

}  // namespace

std::optional<UiAction> hotbar_picker(ui::UiRenderer& ui, const HotbarPickerView& v) {
    // Places at or above kSlots are combat places and take the small form.
    if (v.place >= hotbar::CharacterActions::kSlots) return combat_form(ui, v);
    const WindowBox b = WindowBox::centred(570, 470, v.w, v.h);
    // U+00B7 between the button and the page.
    const std::string title =
        "Assign hotbutton " + std::to_string(v.place % 10 + 1) + " \xC2\xB7 Page " + std::to_string(v.place / 10 + 1);
    if (window_with_close(ui, title, b)) return UiAction::Close{};
    ui.text(kMuted, "Choose an action, a memorized spell slot, or a five-line social.", b.x + 20, b.y + 37, 13);
    // The loop has no fixed count: it stops at the first index action_label has no label for, and
    // that index becomes the Action button's value. Three buttons fill a row, 178 apart and 34
    // down, so i = 17 lands in column 2, row 5, at y + 234.
    for (std::uint64_t i = 0;; ++i) {
        const auto label = hotbar::action_label(i);
        if (!label) break;
        const float x = b.x + 20 + static_cast<float>(i % 3) * 178;
        const float y = b.y + 64 + static_cast<float>(i / 3) * 34;
        if (button(ui, *label, false, x, y, 168, 28))
            return UiAction::AssignHotbarButton{hotbar::Button{hotbar::ButtonKind::Action, i}};
    }
    // U+2014 in the heading.
    ui.text(kGold, "Memorized spell slots \xE2\x80\x94 follow the current spell in that slot", b.x + 20, b.y + 278, 13);
    // Four gem buttons to a row: gem index 5 sits in column 1, row 1, at x + 154, y + 334.
    for (std::uint64_t i = 0; i < kGems; ++i) {
        const float x = b.x + 20 + static_cast<float>(i % 4) * 134;
        const float y = b.y + 300 + static_cast<float>(i / 4) * 34;
        if (button(ui, "Spell gem " + std::to_string(i + 1), false, x, y, 124, 28))
            return UiAction::AssignHotbarButton{hotbar::Button{hotbar::ButtonKind::Spell, i}};
    }
    if (button(ui, "Create / Edit Social", true, b.x + 20, b.y + 394, 164, 32)) return UiAction::EditHotbarSocial{};
    // Clear and Cancel are drawn after the social button, so a social click returns before they
    // are drawn.
    if (button(ui, "Clear this button", false, b.x + 198, b.y + 394, 150, 32)) return UiAction::ClearHotbarButton{};
    if (button(ui, "Cancel", false, b.x + 362, b.y + 394, 188, 32)) return UiAction::Close{};
    // U+2192 between the window and its tab.
    ui.text(kMuted, "Existing socials are available in Actions \xE2\x86\x92 Socials.", b.x + 20, b.y + 438, 12);
    return std::nullopt;
}

}  // namespace ov::screens
