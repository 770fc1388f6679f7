/*
 * Stores a received tracking list and sorts it at once, because update leaves the entries in the
 * server's order.
 */
#include "game/tracking_events.hpp"

#include "common/log.hpp"

namespace ov::tracking {

void apply(Tracking& tracking, const connect::Event::TrackingList& e, const entity::World& actors) {
    log::get("ov_client").info("tracking list: {} server entries", e.entries.size());
    tracking.update(e.entries);
    tracking.sort_entries(actors);
}

}  // namespace ov::tracking
