// Tradeskill combines and world containers (stations and chests placed in the zone). The player
// clicks a container (the pending open), the server answers with the container record
// (net/crafting_records.hpp), the open container's contents live in inventory slots 4000..4009,
// and a combine is checked here before it is sent (0x0b40, the 4-byte container number). A
// refusal is the id of a numbered client string; 0 is a refusal without a text of its own.
// The container events are in crafting_events.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/inventory.hpp"
#include "net/crafting_records.hpp"
#include "net/inventory_item.hpp"

namespace ov::crafting {

inline constexpr std::uint16_t kCombineOpcode = 0x0b40;
inline constexpr std::uint16_t kWorldContainerOpcode = 0x6937;
/// The container number of a combine in the open world container.
inline constexpr std::uint32_t kWorldContainer = 1000;
/// The open container's contents use inventory slots 4000..4009.
inline constexpr std::uint32_t kFirstWorldSlot = 4000;
inline constexpr std::uint32_t kWorldSlots = 10;
/// The player must stand within 100 units of an open container.
inline constexpr float kReachSquared = 10000.0f;

/// The container the player clicked, copied from its ground object.
struct PendingOpen {
    std::string name;
    std::uint32_t drop_id = 0;
    float x = 0, y = 0, z = 0;
    std::uint32_t object_type = 0;
};

struct WorldState {
    std::optional<PendingOpen> pending_open;
    std::optional<Station> open;
    std::optional<std::array<float, 3>> location;  ///< where the open container stands
    bool close_requested = false;

    /// The server's answer to the pending open: accepted only when it is for the own spawn id,
    /// an open is pending, no container is open and the drop ids match; the pending open is
    /// then consumed, and an answer with the open flag opens the container at the clicked
    /// position. True for both an opened and a busy answer.
    bool reply(Station station, std::uint16_t own_id);
    /// A ground object left the zone: a pending open of it (by drop id) is dropped.
    void object_removed(std::uint32_t drop_id) {
        if (pending_open && pending_open->drop_id == drop_id) pending_open.reset();
    }
    /// The server emptied the container the player asked to close.
    void cleared();
    /// Forgets everything (zone change).
    void clear();
    /// A container is open within reach of the position.
    bool in_range(float x, float y, float z) const;
};

/// A container item of the open world container, moved to its inventory slot (4000 + slot);
/// nothing for an item whose slot is 10 or more.
std::optional<net::InvItem> world_item(net::InvItem item);
/// Removes the open world container's contents (slots 4000..4009).
void clear_slots(inventory::Items& inventory);

/// A combine refused, with the client string to show (0: no text of its own).
struct Refusal {
    std::uint32_t string_id = 0;
    bool operator==(const Refusal&) const = default;
};

/// Every client string a refusal can name (0 aside), for the string tables that must carry them.
std::vector<std::uint32_t> refusal_strings();

/// A combine that may be sent: the container number (a bag's slot, or kWorldContainer) and the
/// bag's item id (0 for the world container).
struct Request {
    std::uint32_t container = 0;
    std::uint32_t item = 0;

    /// A tradeskill bag in the general inventory (22..29) holding what it combines.
    static std::variant<Request, Refusal> bag(const net::InvItem& bag, const inventory::Items& inventory,
                                              bool cursor_busy, std::uint32_t player_class, std::uint32_t player_race);
    /// The open world container.
    static std::variant<Request, Refusal> world(const Station& station, const inventory::Items& inventory,
                                                bool cursor_busy, std::uint32_t player_class,
                                                std::uint32_t player_race);

    bool operator==(const Request&) const = default;
};

/// Whether a manual combine was sent and not yet answered, and the last one sent.
struct Combine {
    bool pending = false;
    std::optional<Request> last;  ///< kept after the answer, for the log and the windows
};

}  // namespace ov::crafting
