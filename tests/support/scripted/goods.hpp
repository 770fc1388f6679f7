// The player's goods as the scripted zone features change them (support/scripted_feature.hpp
// keeps them): where a thing the player receives goes, the item message that tells the client,
// the money update that restates the purse after every change, and coin sums.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/inventory_item.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {

inline constexpr std::uint16_t kMoneyUpdateOpcode = 0x267c;

/// Where an item the player receives goes: the first empty general slot (22..29), else the first
/// empty place in a container of those slots whose largest item is not smaller than it (a
/// container itself never goes into one); none when the pack is full.
std::optional<std::uint32_t> free_slot(const net::ItemMap& items, const net::InvItem& item);

/// Puts an item the player receives into `items`: a stackable item first tops up the carried stacks
/// of the same item that have room (the general slots and their containers' places, in slot
/// order) up to the stack size, and what is left takes free places (`free_slot`), a stack size at
/// a time. The slots it changed, in order; nothing, and `items` unchanged, when it does not all fit.
std::optional<std::vector<std::uint32_t>> place(net::ItemMap& items, net::InvItem item);

/// Whether all of `items` would fit into the pack (`place`), one after the other.
bool fits(const net::ItemMap& pack, const std::vector<net::InvItem>& items);

/// Gives the player an item (`place`), every stack or place it changed announced with the item
/// message of the received-item purpose. False (and nothing changes) when the pack has no room.
bool give(const ZoneContext& zone, net::InvItem item);

/// Takes the item in `slot` away from the player, a container with its contents.
void take_away(net::ItemMap& items, std::uint32_t slot);

/// The money update (0x267c): the pack's four coin counts as the goods hold them now, platinum
/// first, which the client takes as they stand.
void send_purse(const ZoneContext& zone);

/// A line the zone says to the player (an emote line: no speaker).
void tell_player(const ZoneContext& zone, const std::string& line);

/// The copper value of some coins (64 bits: four full counts do not fit in 32).
std::uint64_t copper(const Coins& coins);

/// The fewest coins of a copper value, platinum first (the client's own rule for what a purchase
/// leaves); platinum beyond the u32 range is capped there.
Coins fewest_coins(std::uint64_t copper);

}  // namespace ov::test
