// The open-window codes: one byte of the interface state names the one in-world window open
// (0 none). The window stage (app/window_stage.cpp) draws them through a table indexed by code
// that holds an entry for every code below; 14, 20 and 23 draw nothing, 13 draws the inventory.
// The bag, the world container, the quantity prompt, the options window, the Item Details view,
// the spell-delete confirmation and the book reader are drawn from their own state, over it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::window_code {

inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kInventory = 1;
inline constexpr std::uint8_t kSpellbook = 2;
inline constexpr std::uint8_t kMerchant = 3;
inline constexpr std::uint8_t kCharsheet = 4;
inline constexpr std::uint8_t kLoot = 5;
inline constexpr std::uint8_t kBank = 6;
inline constexpr std::uint8_t kTrade = 7;
inline constexpr std::uint8_t kSkills = 8;
inline constexpr std::uint8_t kMap = 9;
inline constexpr std::uint8_t kFriends = 10;
inline constexpr std::uint8_t kItemDisplay = 11;
inline constexpr std::uint8_t kPet = 12;
inline constexpr std::uint8_t kInventoryAlias = 13;  ///< draws the inventory too
inline constexpr std::uint8_t kUnused14 = 14;
inline constexpr std::uint8_t kInspect = 15;
inline constexpr std::uint8_t kTracking = 16;
inline constexpr std::uint8_t kGuild = 17;
inline constexpr std::uint8_t kActions = 18;
inline constexpr std::uint8_t kSocialEditor = 19;
inline constexpr std::uint8_t kUnused20 = 20;
inline constexpr std::uint8_t kHelp = 21;
inline constexpr std::uint8_t kRaid = 22;
inline constexpr std::uint8_t kUnused23 = 23;
inline constexpr std::uint8_t kHotbarPicker = 24;
inline constexpr std::uint8_t kAbilityPicker = 25;
inline constexpr std::uint8_t kDisciplines = 26;
inline constexpr std::uint8_t kCombatAbilities = 27;

/// Codes 0..27; any higher code draws nothing.
inline constexpr std::size_t kCount = 28;

}  // namespace ov::window_code
