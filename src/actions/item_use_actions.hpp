// Presses on the inventory's item cells and the use of an item. A right-button press on an item
// is a click (use the item) when let go within half a second, a long press (inspect it) when held,
// and nothing when the pointer moves 6 pixels or leaves the cell. A left-button press with an
// empty cursor is a slot click when let go or dragged 6 pixels (so a drag picks the item up at
// once), and a three-second hold carries the item onto the hot bar. Alt with the left button
// inspects the item. A press the presses do not take reaches the windows as an ordinary click.
//
// Using an item, first match wins: a bag opens beside the inventory; a book is asked of the server
// (one request at a time); an item on the cursor must be put away first; a scroll is scribed; an
// item without a click effect is inspected; a click item casts its effect at the target (or the
// player).
#pragma once

#include <cstdint>
#include <optional>

#include "actions/host.hpp"
#include "actions/inventory_actions.hpp"
#include "game/item_use.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::item_details {
struct Inspection;
}

namespace ov::item_use_actions {

inline constexpr std::uint16_t kReadBookOpcode = 0x1496;

/// What the item presses read of the application besides the parts.
struct Context {
    double now_s = 0.0;                    ///< client-clock seconds
    const ui::UiRenderer* ui = nullptr;    ///< the sources registered last frame; none: no source
    inventory_actions::Context inventory;  ///< the player's position, for the slot clicks
};

/// The item source under the pointer that a press may use: only with the inventory window open
/// and nothing above it taking the pointer, the player in world and alive, and only while the
/// inventory still holds what the cell showed (the item id at its slot, or nothing for id 0).
std::optional<item_use::Source> source_at_pointer(const actions::Parts& p, const Context& c);

/// A left button going down: Alt on a filled cell inspects its item. True when it did.
bool alt_inspect(actions::Parts& p, const Context& c);
/// A left button going down with an empty cursor over a source starts the slot press; a right
/// button going down over a source starts the item press. Transient input and the pending
/// clicks are dropped. True when a press started.
bool start_left_press(actions::Parts& p, const Context& c);
bool start_right_press(actions::Parts& p, const Context& c);

/// Polls the right-button press: a click uses the item, a long press inspects it. `released`:
/// the button was let go, which ends the press whatever the poll said.
void tick_item_press(actions::Parts& p, const Context& c, bool released);
/// Polls the left-button press: a click (or a 6-pixel drag) is a slot click, a 3-second hold
/// carries an item button to the hot bar.
void tick_item_left_press(actions::Parts& p, const Context& c, bool released);

/// Opens the Item Details view on a subject: transient input cancelled, the book reader closed,
/// the subject replacing any other.
void inspect_item_details(actions::Parts& p, item_details::Inspection inspection);

/// Uses the item at `slot` when it is still the item `item`; otherwise nothing.
void activate_inventory_item(actions::Parts& p, const Context& c, std::uint32_t slot, std::uint32_t item);

inline constexpr const char* kBookWaiting = "Waiting for the previous book request.";
inline constexpr const char* kBookNotQueued = "Book request could not be queued for the server.";
inline constexpr const char* kNoBookReference = "The server did not supply a valid book reference.";
inline constexpr const char* kCursorFirst = "Put away the item on your cursor first.";
inline constexpr const char* kCastNotQueued = "Item cast could not be queued for the server.";

}  // namespace ov::item_use_actions
