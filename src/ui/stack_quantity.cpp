/*
 * Checks whether an item is a splittable stack, keeps the quantity typed into the split prompt,
 * and turns a committed quantity into a move request plus the cursor and remainder items;
 * move_count separately decides how many items a click moves. Request::open snapshots the stack's
 * slot, item id, name and count. set, slider and input then change the typed line, and quantity
 * reads it back. plan rechecks the live stack against the snapshot through matches before building
 * the move, so a stack that changed while the prompt was open yields no plan.
 */
#include "ui/stack_quantity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/convert.hpp"
#include "common/decimal.hpp"
#include "net/builders.hpp"

namespace ov::stack_quantity {
namespace {

constexpr std::int32_t kMaxStackCount = 32767;
// Caps a trade-slot target's stack limit at the int32 maximum before the room is worked out.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

bool prompt_slot(std::uint32_t s) {
    return s <= 29 || (s >= 251 && s <= 330) || (s >= 2000 && s <= 2015) || (s >= 2031 && s <= 2190) ||
           (s >= 2500 && s <= 2501) || (s >= 2531 && s <= 2550);
}

bool trade_slot(std::uint32_t s) { return s >= 3000 && s <= 3007; }

// Computed in 64 bits: none when the target is at or over the limit, else the smaller of the room
// left and the source count; limit 20, target count 15 and source 8 give 5.
std::optional<std::uint32_t> onto_stack(std::int64_t limit, const net::InvItem& target, std::int32_t source_count) {
    const std::int64_t room = limit - target.count;
    if (room <= 0) return std::nullopt;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(room, source_count));
}

}  // namespace

// Every condition must hold for the flag, but the count is returned even when the flag is false.
std::pair<bool, std::int32_t> available(const net::InvItem& item) {
    const bool valid = item.stackable && item.item_class == 0 && item.item_id != 0 && item.count >= 1 &&
                       item.count <= kMaxStackCount && static_cast<std::uint32_t>(item.count) <= item.stack_size;
    return {valid, item.count};
}

std::optional<Request> Request::open(const net::InvItem& stack, std::uint8_t open_window) {
    // Both the stack checks and the slot ranges must pass; the prompt then starts with the whole
    // count typed.
    if (!available(stack).first || !prompt_slot(stack.slot)) return std::nullopt;
    Request r;
    r.name = stack.name;
    r.slot = stack.slot;
    r.item = stack.item_id;
    r.maximum = static_cast<std::uint32_t>(stack.count);
    r.origin_window = open_window;
    r.set(r.maximum);
    return r;
}

void Request::set(std::uint32_t value) {
    // The upper bound is raised to at least 1 so clamp never gets a high bound below its low one;
    // with maximum 7, value 0 becomes "1" and 50 becomes "7". The caret goes to the end and any
    // selection is dropped.
    line.text = std::to_string(std::clamp<std::uint32_t>(value, 1, std::max<std::uint32_t>(maximum, 1)));
    line.cursor = line.text.size();
    line.anchor.reset();
}

void Request::slider(float fraction) {
    if (!std::isfinite(fraction)) return;
    const float span = static_cast<float>(maximum > 0 ? maximum - 1 : 0);
    // The fraction is clamped to 0..1 first, so out-of-range values pin to 1 or maximum; with
    // maximum 11, fraction 0.5 rounds to 5 and types 6.
    const std::uint32_t step = saturate_round<std::uint32_t>(std::clamp(fraction, 0.0f, 1.0f) * span);
    set(step == std::numeric_limits<std::uint32_t>::max() ? step : step + 1);
}

void Request::input(std::optional<keys::Code> key, std::optional<std::string_view> typed, std::uint32_t modifiers) {
    // Non-digits are filtered out before the line sees them, so typing "1a2" adds "12"; the key
    // itself still reaches the line.
    std::string digits;
    if (typed)
        std::copy_if(typed->begin(), typed->end(), std::back_inserter(digits),
                     [](char c) { return c >= '0' && c <= '9'; });
    line.input(key, digits, modifiers, kMaxDigits);
}

std::optional<std::uint32_t> Request::quantity() const {
    auto v = parse_decimal<std::uint32_t>(line.text);
    // Fails when parsing fails, and for 0 or anything above the stack's count at opening.
    if (!v || *v < 1 || *v > maximum) return std::nullopt;
    return v;
}

bool Request::matches(const net::InvItem& stack) const {
    // Slot, item id, name and count must all equal the snapshot, and the stack must still be
    // valid.
    return stack.slot == slot && stack.item_id == item && stack.name == name && available(stack).first &&
           static_cast<std::uint32_t>(stack.count) == maximum;
}

std::optional<Plan> Request::plan(const net::InvItem& stack, bool cursor_empty) const {
    if (!cursor_empty || !matches(stack)) return std::nullopt;
    auto n = quantity();
    if (!n) return std::nullopt;
    // With maximum 20 and 7 typed, the move takes 7 from the slot to the cursor slot, the cursor
    // item is a copy with count 7 and the remainder keeps 13; with 20 typed there is no remainder.
    Plan p{net::build_move_item(slot, net::kCursorSlot, *n), stack, std::nullopt};
    p.cursor.slot = net::kCursorSlot;
    p.cursor.count = static_cast<std::int32_t>(*n);
    if (*n < maximum) {
        p.remainder = stack;
        p.remainder->count = static_cast<std::int32_t>(maximum - *n);
    }
    return p;
}

std::optional<std::uint32_t> move_count(std::uint32_t from, std::uint32_t to, const net::InvItem& source,
                                        const net::InvItem* target) {
    // Onto a trade slot only from the cursor: a non-stackable source moves whole into an empty
    // slot and is refused onto an occupied one, a stackable source moves whole into an empty slot,
    // and onto the same item's stack it moves what fits.
    if (trade_slot(to)) {
        if (from != net::kCursorSlot) return std::nullopt;
        if (!source.stackable) return target ? std::nullopt : std::optional<std::uint32_t>(0);
        if (source.count <= 0) return std::nullopt;
        if (!target) return 0;
        if (target->stackable && target->item_id == source.item_id && target->count >= 0 &&
            target->stack_size >= static_cast<std::uint32_t>(target->count)) {
            return onto_stack(std::min<std::int64_t>(target->stack_size, kMaxCount), *target, source.count);
        }
        return std::nullopt;
    }
    // Elsewhere a non-stackable source moves whole, an invalid stack is refused, an empty target
    // takes the full count, a different or non-stackable target swaps (0), and a same-item target
    // takes what fits under its own limit.
    if (!source.stackable) return 0;
    if (!available(source).first) return std::nullopt;
    if (!target) return static_cast<std::uint32_t>(source.count);
    if (!target->stackable || target->item_id != source.item_id) return 0;
    if (!available(*target).first) return std::nullopt;
    return onto_stack(target->stack_size, *target, source.count);
}

}  // namespace ov::stack_quantity
