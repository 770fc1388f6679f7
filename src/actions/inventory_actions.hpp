// Moving items with the pointer: a left click on a slot picks its item up onto the cursor, puts
// the cursor item down (merging into the same stack or swapping with what the slot held), or
// opens the quantity prompt on a stack; the prompt's commit takes part of a stack.
//
// Every move is one move-item message (0x420f: u32 from, u32 to, u32 count; count 0 moves the
// whole item and swaps it with the target's). The client predicts: once the message is queued
// it changes its own inventory and cursor at once, and the server's later item messages confirm
// or correct them. Nothing changes locally when the message could not be queued. A refusal is
// one sentence in the chat log (the banker's on the status line).
//
// Slots: 0..21 worn, 22..29 general, 30 the cursor, 251..330 bags in the general slots,
// 331..340 the cursor's bag, 2000..2015 bank (bags 2031..2190), 2500..2501 shared bank (bags
// 2531..2550), 3000..3007 the player's trade offer, 4000..4009 the open world container.
#pragma once

#include <array>
#include <cstdint>

#include "actions/host.hpp"

namespace ov::entity {
struct World;
}
namespace ov::stack_quantity {
struct Request;
}

namespace ov::inventory_actions {

inline constexpr std::uint16_t kMoveItemOpcode = 0x420f;

/// What the item actions read of the application besides the parts.
struct Context {
    /// The player's position as the server counts it (the model origin raised by its offset).
    std::array<float, 3> position{};
    /// Where a banker's reach is measured from: the player's position raised by the origin
    /// offset of the profile's race (race 1 without a profile) at the player model's scale.
    std::array<float, 3> banker_position{};
};

/// A living NPC banker (class 40) within 200 units of `banker_position` (squared distance at
/// most 40000, in three dimensions).
bool near_banker(const entity::World& actors, const std::array<float, 3>& banker_position);

/// The bank and shared-bank slots with their bags' sub-slots (2000..2190, 2500..2550).
bool bank_area(std::uint32_t slot);

/// A left click on `slot`: picks up, puts down, merges, swaps, or opens the quantity prompt on a
/// stack (Control takes one, Shift the whole stack at once). Silent unless the player is in
/// world, placed and alive with no prompt open and no combine pending.
void inventory_click(actions::Parts& p, const Context& c, std::uint32_t slot);

/// Takes the prompt's typed quantity from its stack onto the cursor.
void commit_stack(actions::Parts& p, const Context& c, stack_quantity::Request request);

/// When the cursor is empty, the next batch the server sent for it is stored.
void reveal_cursor_queue(actions::Parts& p);

/// The sentences of the item moves.
inline constexpr const char* kCancelTradeFirst = "Cancel the trade to return offered items and coins.";
inline constexpr const char* kNeedBanker = "You must be near a banker to move bank items.";
inline constexpr const char* kNoDropTrade = "NO DROP items cannot be offered to another player.";
inline constexpr const char* kContainerPlacement = "A container must remain in a general, cursor, or bank slot.";
inline constexpr const char* kDoesNotFit = "That item does not fit in this container.";
inline constexpr const char* kSlotRefuses = "That slot cannot accept this item or stack; no move was sent.";
inline constexpr const char* kMoveNotQueued = "Item move could not be queued for the server.";
inline constexpr const char* kStackAccessChanged = "Stack pickup cancelled: inventory access changed.";
inline constexpr const char* kStackChanged = "Stack pickup cancelled: the item, quantity or cursor changed.";
inline constexpr const char* kStackNotQueued = "Stack pickup could not be queued; inventory is unchanged.";

}  // namespace ov::inventory_actions
