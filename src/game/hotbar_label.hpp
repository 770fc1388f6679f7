// The caption a hot-bar button shows: the record's caption for every kind but an item button,
// which names the item now in its inventory slot. Kept beside the inventory because the record
// itself (settings/character_actions) knows nothing of items.
#pragma once

#include <string>

#include "game/inventory.hpp"
#include "settings/character_actions.hpp"

namespace ov::hotbar {

/// The item's name for an `Item` button whose slot holds an item, "Empty slot {}" with the raw
/// slot number when it holds none; `actions.label(button)` for every other kind.
std::string display_label(const CharacterActions& actions, const Button& button, const inventory::Items& items);

}  // namespace ov::hotbar
