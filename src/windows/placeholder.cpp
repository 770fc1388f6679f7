/*
 * Draws the titled frame at the view's own size, centred on the surface, with one notice line;
 * Close comes only from the close box.
 */
#include "windows/placeholder.hpp"

#include "ui/window_kit.hpp"

namespace ov::screens {

std::optional<UiAction> placeholder_window(ui::UiRenderer& ui, const PlaceholderView& v) {
    const WindowBox box = WindowBox::centred(v.width, v.height, v.w, v.h);
    if (window_with_close(ui, v.title, box)) return UiAction::Close{};
    ui.text(palette::kMuted, "This window is not available in this version.", box.x + 18, box.y + 44, 13);
    return std::nullopt;
}

}  // namespace ov::screens
