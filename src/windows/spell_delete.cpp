/*
 * Draws a modal question over a half-transparent layer that covers the whole surface, and returns
 * the button clicked: Keep, Delete, or None while neither is pressed.
 */
#include "windows/spell_delete.hpp"

#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

DeleteChoice spell_delete_confirmation(ui::UiRenderer& ui, const SpellDeleteView& v) {
    // The dim layer keeps clicks from every window under the dialog.
    ui.begin_window(0, 0, v.w, v.h);
    ui.rect({0, 0, 0, 0.5f}, 0, 0, v.w, v.h);
    const WindowBox box = WindowBox::centred(480, 190, v.w, v.h);
    window(ui, "Delete learned spell?", box.x, box.y, box.w, box.h);
    // The name is fitted to 440 pixels, the 480-pixel box less a 20-pixel margin on each side.
    ui.text(kCream, fit_text(ui, v.spell_name, 16, 440), box.x + 20, box.y + 44, 16);
    ui.text(kMuted, "This removes the spell from your spellbook.", box.x + 20, box.y + 78, 13);
    ui.text(kMuted, "You will need another scroll to learn it again.", box.x + 20, box.y + 100, 13);
    if (button(ui, "Keep spell", false, box.x + 20, box.y + 143, 200, 28)) return DeleteChoice::Keep;
    if (button(ui, "Delete spell", false, box.x + 260, box.y + 143, 200, 28)) return DeleteChoice::Delete;
    return DeleteChoice::None;
}

}  // namespace ov::screens
