// The caption a hot-bar button shows: an item button names what its inventory slot holds now.
#include "game/hotbar_label.hpp"

#include <gtest/gtest.h>

namespace ov::hotbar {
namespace {

TEST(HotbarLabel, ItemButtonsNameTheItemInTheirSlot) {
    const CharacterActions r = CharacterActions::defaults();
    inventory::Items items;
    items[22].name = "Cracked Lantern";
    EXPECT_EQ(display_label(r, {ButtonKind::Item, 22}, items), "Cracked Lantern");
    EXPECT_EQ(display_label(r, {ButtonKind::Item, 23}, items), "Empty slot 23");
    EXPECT_EQ(display_label(r, {ButtonKind::Item, 1ull << 33}, items), "Empty slot 8589934592");
    EXPECT_EQ(display_label(r, {ButtonKind::Spell, 2}, items), "Gem 3");
}

}  // namespace
}  // namespace ov::hotbar
