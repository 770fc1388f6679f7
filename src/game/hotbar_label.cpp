/*
 * Picks a hot-bar button's caption, naming an item button by its inventory slot.
 */
#include "game/hotbar_label.hpp"

namespace ov::hotbar {

std::string display_label(const CharacterActions& actions, const Button& button, const inventory::Items& items) {
    if (button.kind != ButtonKind::Item) return actions.label(button);
    // A larger value would be cut down by the cast and look up a wrong slot, so it shows as an
    // empty slot.
    if (button.value <= UINT32_MAX) {
        if (auto it = items.find(static_cast<std::uint32_t>(button.value)); it != items.end()) return it->second.name;
    }
    return "Empty slot " + std::to_string(button.value);
}

}  // namespace ov::hotbar
