// Looting a corpse: the loot session, the corpse's items as the server announces them, the
// corpse's coins, and the one item the player asked to take. The loot events are in
// loot_events.hpp; the loot actions fill `pending` when they send the request.
//
// A request is complete once both its echo (accepted) and the item itself (stage Arrived) have
// come, in either order; `finish_pending` then takes the slot off the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ov::loot {

/// The open-window code of the loot window.
inline constexpr std::uint8_t kLootWindow = 5;
/// A corpse holds a few dozen items; the server's announcements are bounded by this.
inline constexpr std::size_t kMaxLootEntries = 1000;

enum class Stage : std::uint8_t { Requested = 0, Arrived = 1, Idle = 2 };

/// The answer of `PendingLoot::echo`.
enum class Echo : std::uint8_t { Refused = 0, Accepted = 1, NotThisRequest = 2 };

struct PendingLoot {
    std::uint32_t corpse = 0;  ///< spawn id of the corpse
    std::uint32_t looter = 0;  ///< the player's spawn id
    std::uint32_t item = 0;    ///< the item id the loot list shows for the slot
    std::uint16_t slot = 0;    ///< the corpse slot asked for
    bool accepted = false;     ///< the server's echo accepted the request
    Stage stage = Stage::Idle;

    bool waiting() const { return stage != Stage::Idle; }
    /// Matches the server's echo of the request: NotThisRequest (nothing changes) when corpse,
    /// looter or slot differ; else accepted = (status >= 0).
    Echo echo(std::uint32_t corpse_id, std::uint32_t looter_id, std::uint16_t slot_asked, std::int32_t status);
};

struct LootItem {
    std::uint32_t slot = 0;
    std::uint32_t item_id = 0;
    bool operator==(const LootItem&) const = default;
};

struct State {
    std::uint32_t session = 0;   ///< 0 none; else the corpse whose loot was requested or is open
    std::vector<LootItem> list;  ///< the corpse's items in arrival order
    std::uint64_t coins = 0;     ///< copper received from the corpse
    PendingLoot pending;

    /// Appends an announced item; false (and a log line) when the list is full.
    bool announce(LootItem item);
    /// Once the request is both accepted and arrived: its slot leaves the list, the request ends.
    void finish_pending();
    /// No session, no list, no request (the coins stay for the window's last view).
    void end();
};

}  // namespace ov::loot
