// The friends window (window 10). The client neither asks the server for a friends list nor keeps
// one, so the window keeps its frame and says so rather than showing names nobody sent. It has
// no close box: the Friends button, its key binding and Escape close it.
#pragma once

#include <optional>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

struct FriendsView {
    float w = 1, h = 1;
};

/// 260 x 300, centred, titled "Friends"; takes no click and returns nothing.
std::optional<UiAction> friends_window(ui::UiRenderer& ui, const FriendsView& v);

}  // namespace ov::screens
