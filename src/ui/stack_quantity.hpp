// The quantity prompt for taking part of a stack onto the cursor, the move-item request it
// produces, and how many items a plain click moves between two stacks. Nothing is sent here:
// the stack commit sends the move (0x420f) and installs the cursor item and the remainder.
//
// It lives beside the line editor it types into; the quantity window draws it.
//
// Stack prompt rules: only a valid stack (stackable, item class 0, an item id, count 1..32767
// not above its stack limit) in slots 0..29, 251..330, 2000..2015, 2031..2190, 2500..2501 or
// 2531..2550; the typed quantity is digits only, at most 10, and counts only within 1..maximum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.hpp"
#include "net/inventory_item.hpp"
#include "platform/keys.hpp"
#include "ui/text_edit.hpp"

namespace ov::stack_quantity {

inline constexpr std::uint16_t kMoveItemOpcode = 0x420f;
/// The typed quantity holds at most this many digits.
inline constexpr std::size_t kMaxDigits = 10;

/// Whether an item is a valid stack, and its count.
std::pair<bool, std::int32_t> available(const net::InvItem& item);

/// What a committed prompt does: the 12-byte move (from slot, 30, count), the item that goes
/// onto the cursor and what stays behind (none when the whole stack moves).
struct Plan {
    Bytes move;
    net::InvItem cursor;
    std::optional<net::InvItem> remainder;
};

struct Request {
    text_edit::Line line;  ///< the typed quantity
    std::string name;      ///< the item's name when the prompt opened
    std::uint32_t slot = 0;
    std::uint32_t item = 0;
    std::uint32_t maximum = 1;  ///< the stack's count when the prompt opened
    bool slider_held = false;
    std::uint8_t origin_window = 0;  ///< the open-window code when the prompt opened

    /// A prompt prefilled with the whole stack, or nothing when the item may not be split here.
    static std::optional<Request> open(const net::InvItem& stack, std::uint8_t open_window);

    /// The typed text becomes `value` clamped to 1..maximum.
    void set(std::uint32_t value);
    /// round(fraction × (maximum − 1)) + 1; a fraction that is not finite changes nothing.
    void slider(float fraction);
    /// One frame's editing key and typed text; only digits reach the line.
    void input(std::optional<keys::Code> key, std::optional<std::string_view> typed, std::uint32_t modifiers);
    /// The typed number when it lies in 1..maximum.
    std::optional<std::uint32_t> quantity() const;
    /// The item is still the stack the prompt opened on.
    bool matches(const net::InvItem& stack) const;
    /// The move for the typed quantity, while the cursor is empty and the stack unchanged.
    std::optional<Plan> plan(const net::InvItem& stack, bool cursor_empty) const;
};

/// How many items a click moves from one slot to another: none when refused, 0 when the whole
/// item moves (or the two swap), n when n items go onto a stack.
std::optional<std::uint32_t> move_count(std::uint32_t from, std::uint32_t to, const net::InvItem& source,
                                        const net::InvItem* target);

}  // namespace ov::stack_quantity
