// What one press on an inventory item means, without sending anything: a right-button press is
// a click (use the item) or a long press (show its details), a left-button press a click (the
// inventory click) or a three-second hold (drag it to the hot bar); and an item's click effect
// with the cast request it makes, or the reason it cannot be used.
//
// Press timing, per poll (t: time since the press, d: pointer travel):
//   right (Press)    other source → 2 | d ≥ 6 px → 2 | t ≥ 0.5 s → 1 | released → 0 | else 255;
//                    once it reported 0, 1 or 2 it reports 255.
//   left (LeftPress) not valid → 2 | t ≥ 3 s → 1 | released → 0 | d ≥ 6 px → 0 | else 255.
#pragma once

#include <cstdint>
#include <optional>

#include "common/bytes.hpp"
#include "common/result.hpp"
#include "net/inventory_item.hpp"

namespace ov::item_use {

inline constexpr std::uint16_t kCastOpcode = 0x304b;
/// The cast request's gem slot that stands for an item click.
inline constexpr std::uint32_t kItemClickSlot = 10;

inline constexpr double kLongPressSeconds = 0.5;
inline constexpr double kHoldSeconds = 3.0;
/// A pointer that travels this far turns a press into a drag.
inline constexpr float kDragPixels = 6.0f;

enum class Gesture : std::uint8_t { Click = 0, Held = 1, Cancelled = 2, Waiting = 255 };

/// An item source: a slot and the item id it held (0 for an empty slot).
struct Source {
    std::uint32_t slot = 0;
    std::uint32_t item = 0;
    bool operator==(const Source&) const = default;
};

/// A right-button press on an inventory item.
struct Press {
    Source source;
    float x = 0, y = 0;  ///< pointer position at the press, pixels
    double started = 0;  ///< seconds since the client started
    bool resolved = false;

    Gesture poll(std::optional<Source> hovered, bool released, float px, float py, double now);
};

/// A left-button press on an inventory item.
struct LeftPress {
    Source source;
    float x = 0, y = 0;
    double started = 0;

    /// `still_valid`: the inventory window is open and the slot still holds the pressed item.
    Gesture poll(bool still_valid, bool released, float px, float py, double now) const;
};

/// The item's server details name a click effect.
bool has_click(const net::InvItem& item);

/// The 20-byte cast request of the item's click effect (0x304b):
///   [0] u32 10  [4] u32 spell id  [8] u32 the item's slot  [12] u32 target  [16] u32 0
/// or the sentence that says why the item cannot be used. `target` is the current target, or
/// the player's own spawn id when nothing is targeted.
Result<Bytes> cast_request(const net::InvItem& item, std::uint8_t player_level, std::uint32_t player_class,
                           std::uint16_t target);

}  // namespace ov::item_use
