// The subject of the Item Details view: an item known by name only, or a snapshot of a carried
// item, and the page of its rows being shown. The player actions open it (an inspect request of a
// window, a long press or Alt-click on a slot); the view shows it over every window until it is
// closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "net/inventory_item.hpp"

namespace ov::item_details {

struct Inspection {
    std::string name;                  ///< the item's display name
    std::optional<net::InvItem> item;  ///< absent for an inspection by name only
    std::uint64_t page = 0;

    /// An inspection of a carried item: its name, the item itself, page 0.
    static Inspection of_item(net::InvItem item) {
        Inspection i;
        i.name = item.name;
        i.item = std::move(item);
        return i;
    }
    /// An inspection by name only.
    static Inspection named(std::string name) {
        Inspection i;
        i.name = std::move(name);
        return i;
    }

    bool operator==(const Inspection&) const = default;
};

}  // namespace ov::item_details
