/*
 * Classifies presses on inventory items and builds the cast request for an item's click effect.
 * Press and LeftPress keep where and when a press began, and each poll compares the current
 * pointer, time and release with them; Press latches once it has answered. cast_request reads the
 * click effect, its type and level, the class mask and the charge capacity through detail. It
 * checks them in a fixed order, so the first rule that fails picks the player's message, and only
 * then builds the request.
 */
#include "game/item_use.hpp"

#include <limits>

#include "net/builders.hpp"

namespace ov::item_use {
namespace {

// Indexes of the item's server details.
constexpr std::size_t kClickEffect = 134;
constexpr std::size_t kClickType = 135;
constexpr std::size_t kClickLevel = 136;
constexpr std::size_t kClassMask = 52;
constexpr std::size_t kChargeCapacity = 55;

// Click types: 1 anywhere, 3 from the inventory, 4 only when worn, 5 anywhere with the class test.
constexpr std::uint32_t kMustEquip = 4;
// Slots from 22 up are not worn slots; a type-4 effect fails when the item sits there.
constexpr std::uint32_t kFirstGeneralSlot = 22;

// Compares squared distances, so no square root is needed: a move of (3, 5) gives 34, under 36,
// and stays a press; (6, 0) gives 36 and counts as moved.
bool moved(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    return dx * dx + dy * dy >= kDragPixels * kDragPixels;
}

// A detail read as a u32: present when the list is long enough and the entry is a number
// within 0..4294967295.
std::optional<std::uint32_t> detail(const item_details::Details& d, std::size_t index) {
    // A list too short, a negative entry or one above the u32 range gives nothing, and each caller
    // turns that into its own failure message.
    auto v = d.get(index);
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// A spell id of 0, 65535 or 0xFFFFFFFF counts as no effect.
bool click_effect(std::optional<std::uint32_t> spell) {
    return spell && *spell != 0 && *spell != 65535 && *spell != 0xFFFFFFFFu;
}

}  // namespace

Gesture Press::poll(std::optional<Source> hovered, bool released, float px, float py, double now) {
    // Once resolved, every later poll answers Waiting, so each press yields a single gesture.
    if (resolved) return Gesture::Waiting;
    Gesture g = Gesture::Waiting;
    const double lasted = now - started;
    if (!hovered || *hovered != source || moved(x, y, px, py)) {
        g = Gesture::Cancelled;
    } else if (lasted >= kLongPressSeconds || released) {
        g = lasted >= kLongPressSeconds ? Gesture::Held : Gesture::Click;
    }
    if (g != Gesture::Waiting) resolved = true;
    return g;
}

Gesture LeftPress::poll(bool still_valid, bool released, float px, float py, double now) const {
    if (!still_valid) return Gesture::Cancelled;
    const double lasted = now - started;
    if (lasted >= kHoldSeconds || released) return lasted >= kHoldSeconds ? Gesture::Held : Gesture::Click;
    // Unlike Press, travel before the hold time ends the press as a Click, not a cancel.
    if (moved(x, y, px, py)) return Gesture::Click;
    return Gesture::Waiting;
}

bool has_click(const net::InvItem& item) { return item.details && click_effect(detail(*item.details, kClickEffect)); }

Result<Bytes> cast_request(const net::InvItem& item, std::uint8_t player_level, std::uint32_t player_class,
                           std::uint16_t target) {
    // Slots from the cursor slot up are inside bags, so such items are refused first.
    if (item.slot >= net::kCursorSlot) {
        return fail("Move the item out of its bag into a main inventory slot before using it.");
    }
    if (item.item_class != 0) return fail("This item is not a click-cast item.");
    if (!item.details) return fail("Server item details are unavailable.");
    const item_details::Details& d = *item.details;
    const auto spell = detail(d, kClickEffect);
    if (!click_effect(spell)) return fail("This item has no click effect.");
    const auto type = detail(d, kClickType);
    if (!type) return fail("Click-effect type is unavailable.");
    if (*type != 1 && *type != 3 && *type != 4 && *type != 5)
        return fail("This effect cannot be activated by clicking.");
    const auto level = detail(d, kClickLevel);
    if (!level) return fail("Click-effect level is unavailable.");
    if (player_level < *level) return fail("Your level is too low to use this item.");
    if (*type == kMustEquip && item.slot >= kFirstGeneralSlot) {
        return fail("You must equip this item before using its effect.");
    }
    // Types 4 and 5 also test the class mask: class 3 tests bit 2, and a class outside 1..16
    // always fails.
    if (*type == 4 || *type == 5) {
        const auto mask = detail(d, kClassMask);
        if (!mask) return fail("Item class restrictions are unavailable.");
        // Bit n allows class n + 1.
        if (player_class < 1 || player_class > 16 || ((*mask >> (player_class - 1)) & 1u) == 0) {
            return fail("Your class cannot activate this item.");
        }
    }
    // Capacity is read with get, not detail, so any number is accepted; a capacity of 0 lets a
    // count of 0 pass, while a count below -1 always fails.
    const auto capacity = d.get(kChargeCapacity);
    if (!capacity) return fail("Item charge information is unavailable.");
    if (*capacity != 0 && item.count == 0) return fail("This item has no charges remaining.");
    if (item.count < -1) return fail("Item charge information is invalid.");
    return net::build_cast_spell(kItemClickSlot, *spell, item.slot, target);
}

}  // namespace ov::item_use
