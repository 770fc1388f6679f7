#include "windows/friends.hpp"

#include "ui/window_kit.hpp"

namespace ov::screens {

std::optional<UiAction> friends_window(ui::UiRenderer& ui, const FriendsView& v) {
    const WindowBox box = WindowBox::centred(260, 300, v.w, v.h);
    window(ui, "Friends", box.x, box.y, box.w, box.h);
    // The offline mark of the list's rows, beside the note that stands in for them.
    ui.rect({0.4f, 0.42f, 0.5f, 1.0f}, box.x + 18, box.y + 47, 8, 8);
    const auto lines = wrap(ui, "The friends list is not available from the server.", 14, box.w - 52);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.text(palette::kMuted, lines[i], box.x + 34, box.y + 44 + 24.0f * static_cast<float>(i), 14);
    return std::nullopt;
}

}  // namespace ov::screens
