// The inspect window (window 15): the items another player (or the player) wears, as the
// server's answer to an inspection lists them, in a grid of the 22 worn slots with their names,
// and the player's inspect message below. A click on a slot that holds an item asks for its
// details by name.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::net {
struct InspectItem;
}

namespace ov::screens {

/// The worn slots' names, in slot order.
extern const std::array<std::string_view, 22> kInspectSlotNames;

struct InspectView {
    std::string_view name;                    ///< the inspected player
    std::span<const net::InspectItem> slots;  ///< in slot order (an empty name: an empty slot); 22 used
    std::string_view message;                 ///< the answer's message, or the waiting note
    float w = 1, h = 1;
};

/// The window's height and the side of a slot cell on a surface `h` high:
/// min(h - 32, 600) and min((height - 150) / 6 - 14, 48).
struct InspectLayout {
    float height = 0, cell = 0;
    static InspectLayout on(float h);
};

/// 420 wide, centred, titled "Inspect". Close from the close box; InspectItemNamed from a slot
/// that holds an item.
std::optional<UiAction> inspect_window(ui::UiRenderer& ui, const InspectView& v);

}  // namespace ov::screens
