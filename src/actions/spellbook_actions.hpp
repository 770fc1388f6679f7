// The spell book window's clicks: a left click scribes the scroll on the cursor into an empty
// slot or picks a learned spell for a gem; a right click selects a learned spell and a second one
// swaps it with (or moves it to) another slot; a confirmed delete removes the selected spell.
//
// The book changes only when the server confirms: each swap (0x2126) and delete (0x4f37) is one
// request, at most one awaits its reply, and a reply overdue by 15 s locks further edits until a
// matching reply, a new profile or a zone clear. The request is never sent again.
#pragma once

#include <cstdint>

#include "actions/host.hpp"
#include "actions/spell_actions.hpp"

namespace ov::spellbook {
struct Operation;
}

namespace ov::spellbook_actions {

inline constexpr std::uint16_t kSwapOpcode = 0x2126;
inline constexpr std::uint16_t kDeleteOpcode = 0x4f37;

/// A left click on book slot `slot`: with a scroll alone on the cursor, scribing it into the
/// empty slot begins; with an empty cursor, the learned spell there is picked for the next gem
/// click.
void spellbook_click(actions::Parts& p, const spell_actions::Context& c, std::uint64_t slot);

/// The use of a spell scroll in inventory slot `slot`: it is picked up onto the cursor and the
/// spell book opens for scribing.
void open_scroll(actions::Parts& p, std::uint32_t slot);

/// A right click on book slot `slot`: selects the learned spell there, or swaps the selection
/// with the slot (a move when it is empty), or deselects it when it is the selected slot.
void arrange_spell(actions::Parts& p, const spell_actions::Context& c, std::uint64_t slot);

/// Sends one swap or delete and remembers it as the request awaiting the reply.
void send_book_operation(actions::Parts& p, const spell_actions::Context& c, const spellbook::Operation& operation);

/// The chat lines of the book's clicks.
inline constexpr const char* kWaitingForReply = "Waiting for the server's spellbook reply.";
inline constexpr const char* kChooseGem = "Choose a spell gem to memorize the selected spell.";
inline constexpr const char* kNotAScroll = "The item on your cursor is not a spell scroll.";
inline constexpr const char* kChooseEmptySlot = "Choose an empty spellbook slot.";
inline constexpr const char* kAlreadyInBook = "That spell is already in your spellbook.";
inline constexpr const char* kSeparateStack = "Separate stacked scrolls before scribing.";
inline constexpr const char* kPutDownFirst = "Put down the item on your cursor first.";
inline constexpr const char* kScribeThisScroll = "Choose an empty spellbook slot to scribe this scroll.";
inline constexpr const char* kCursorBusy = "Put down the item on your cursor before arranging spells.";
inline constexpr const char* kInvalidSlot = "Invalid spellbook slot.";
inline constexpr const char* kSelectionChanged = "The selected spell changed. Select it again.";
inline constexpr const char* kSelectFirst = "Select a learned spell first.";
inline constexpr const char* kNotQueued = "Spellbook request could not be queued for the server.";

}  // namespace ov::spellbook_actions
