/*
 * Decides whether a tradeskill combine may be sent, and tracks the world container session.
 * WorldState moves from a pending open, through the server's reply, to an open container with a
 * stored position. A close request and the server's clear then end the session. Both kinds of
 * combine run the same checks: the container type, the class or race requirement, the cursor, then
 * the contents. The contents step gathers the items found and passes them to settle, which refuses
 * or returns the request.
 */
#include "game/crafting.hpp"

#include <algorithm>
#include <vector>

namespace ov::crafting {
namespace {

// Refusal strings of the numbered client strings.
constexpr std::uint32_t kNoReason = 0;
// These three ids lead the list from refusal_strings, ahead of the ids drawn from the requirement
// table.
constexpr std::uint32_t kStacked = 8504;      // a stack of more than one in the container
constexpr std::uint32_t kCursorBusy = 12024;  // an item on the cursor
constexpr std::uint32_t kNothingInside = 12025;
constexpr std::uint32_t kWrongClass = 12010;

// Container types from 9 up are tradeskill containers, except these two.
constexpr bool combinable_type(std::uint32_t type) { return type >= 9 && type != 51 && type != 53; }

// One row of the requirement table. `id` is compared with the player's race when by_race is set,
// otherwise with the player's class.
struct Requirement {
    std::uint32_t type;
    bool by_race;  // else by class
    std::uint32_t id;
    std::uint32_t refusal;
};

// Containers that only a class or a race may use.
constexpr Requirement kRequirements[] = {
    {24, false, 12, kWrongClass}, {25, false, 13, kWrongClass}, {26, false, 11, kWrongClass},
    {27, false, 14, kWrongClass}, {31, true, 5, 12011},         {32, true, 6, 12012},
    {33, true, 10, 12013},        {34, true, 8, 12014},         {35, true, 12, 12015},
    {36, true, 2, 12016},         {38, true, 128, 12017},       {39, true, 1, 12018},
    {40, true, 1, 12018},         {41, true, 11, 12021},        {42, true, 3, 12020},
    {43, true, 4, 12022},         {44, true, 4, 12023},         {45, true, 128, 12019},
};

// The first row whose type matches decides the result. A type with no row has no requirement.
std::optional<Refusal> requirement(std::uint32_t type, std::uint32_t player_class, std::uint32_t player_race) {
    for (const Requirement& r : kRequirements) {
        if (r.type != type) continue;
        const std::uint32_t have = r.by_race ? player_race : player_class;
        if (have != r.id) return Refusal{r.refusal};
        return std::nullopt;
    }
    return std::nullopt;
}

// What a container holds, by the content rules: a bag inside, an empty record or a stack of
// more than one refuses; single items and single-count stacks are contents.
std::variant<std::size_t, Refusal> contents(const std::vector<const net::InvItem*>& found) {
    // Counts items only after every check has passed. An empty `found` gives 0, which settle turns
    // into kNothingInside.
    std::size_t count = 0;
    for (const net::InvItem* item : found) {
        if (item->item_id == 0 || item->item_class == 1) return Refusal{kNoReason};
        if (item->stackable) {
            if (item->count > 1) return Refusal{kStacked};
            if (item->count <= 0) return Refusal{kNoReason};
        }
        ++count;
    }
    return count;
}

// A refusal from the contents wins. A container holding nothing refuses; otherwise the request
// built by the caller passes through unchanged.
std::variant<Request, Refusal> settle(const std::vector<const net::InvItem*>& found, Request request) {
    auto counted = contents(found);
    if (auto* refusal = std::get_if<Refusal>(&counted)) return *refusal;
    if (std::get<std::size_t>(counted) == 0) return Refusal{kNothingInside};
    return request;
}

}  // namespace

// Duplicate ids in the table are added once. For example, kWrongClass appears in four rows, and
// 12018 in two.
std::vector<std::uint32_t> refusal_strings() {
    std::vector<std::uint32_t> ids{kStacked, kCursorBusy, kNothingInside};
    for (const Requirement& r : kRequirements)
        if (std::find(ids.begin(), ids.end(), r.refusal) == ids.end()) ids.push_back(r.refusal);
    return ids;
}

bool WorldState::reply(Station station, std::uint16_t own_id) {
    // A reply that fails any of these checks leaves the pending open in place and is reported as
    // not handled.
    if (station.player != own_id || !pending_open || open || pending_open->drop_id != station.drop_id) return false;
    const PendingOpen clicked = std::move(*pending_open);
    pending_open.reset();
    // A busy reply consumes the pending open but opens nothing. The stored position comes from the
    // clicked object, not from the reply.
    if (station.open) {
        open = std::move(station);
        location = std::array<float, 3>{clicked.x, clicked.y, clicked.z};
        close_requested = false;
    }
    return true;
}

// Clears the state only when the player had asked to close. An unrequested clear keeps the
// container open.
void WorldState::cleared() {
    if (close_requested) clear();
}

void WorldState::clear() {
    pending_open.reset();
    open.reset();
    location.reset();
    close_requested = false;
}

bool WorldState::in_range(float x, float y, float z) const {
    if (!location) return false;
    const float dx = x - (*location)[0], dy = y - (*location)[1], dz = z - (*location)[2];
    // Squared distance, so no square root is needed. For example, dx 60, dy 80 and dz 0 give 3600
    // + 6400 = 10000, which is still within reach.
    return dx * dx + dy * dy + dz * dz <= kReachSquared;
}

std::optional<net::InvItem> world_item(net::InvItem item) {
    if (item.slot >= kWorldSlots) return std::nullopt;
    // For example, container slot 3 becomes inventory slot 4003.
    item.slot += kFirstWorldSlot;
    return item;
}

void clear_slots(inventory::Items& inventory) {
    // Inventory keys are ordered by slot, so the half-open range [4000, 4010) removes exactly the
    // world container's slots.
    inventory.erase(inventory.lower_bound(kFirstWorldSlot), inventory.lower_bound(kFirstWorldSlot + kWorldSlots));
}

std::variant<Request, Refusal> Request::bag(const net::InvItem& bag, const inventory::Items& inventory,
                                            bool cursor_busy, std::uint32_t player_class, std::uint32_t player_race) {
    // The item must be a container (class 1) with 1..10 slots and a combinable type, and it must
    // sit in general slot 22..29.
    if (bag.item_id == 0 || bag.item_class != 1 || bag.bag_slots < 1 || bag.bag_slots > 10 || !bag.bag_type ||
        !combinable_type(*bag.bag_type) || bag.slot < 22 || bag.slot > 29) {
        return Refusal{kNoReason};
    }
    if (auto refusal = requirement(*bag.bag_type, player_class, player_race)) return *refusal;
    if (cursor_busy) return Refusal{kCursorBusy};
    if (inventory.empty()) return Refusal{kNothingInside};
    std::vector<const net::InvItem*> found;
    for (std::uint32_t j = 0; j < 10; ++j) {
        // The bag's contents sit at slot × 10 + 31 onward. For example, a bag in slot 22 uses
        // slots 251..260, and one in slot 29 uses 321..330.
        auto it = inventory.find(bag.slot * 10 + 31 + j);
        if (it == inventory.end()) continue;
        // Something beyond the bag's own slots means the client's picture of the bag is wrong.
        if (j >= bag.bag_slots) return Refusal{kNoReason};
        found.push_back(&it->second);
    }
    return settle(found, Request{bag.slot, bag.item_id});
}

std::variant<Request, Refusal> Request::world(const Station& station, const inventory::Items& inventory,
                                              bool cursor_busy, std::uint32_t player_class, std::uint32_t player_race) {
    if (!combinable_type(station.object_type)) return Refusal{kNoReason};
    if (auto refusal = requirement(station.object_type, player_class, player_race)) return *refusal;
    if (cursor_busy) return Refusal{kCursorBusy};
    if (inventory.empty()) return Refusal{kNothingInside};
    std::vector<const net::InvItem*> found;
    // Every item in slots 4000..4009 counts, because world container slots have no per-bag limit.
    for (auto it = inventory.lower_bound(kFirstWorldSlot);
         it != inventory.end() && it->first < kFirstWorldSlot + kWorldSlots; ++it) {
        found.push_back(&it->second);
    }
    // The item id is 0 because the world container is not an inventory item.
    return settle(found, Request{kWorldContainer, 0});
}

}  // namespace ov::crafting
