// The reply to the track request: the list of trackable spawns, taken and sorted for display.
#pragma once

#include "game/tracking.hpp"
#include "net/event.hpp"

namespace ov::tracking {

void apply(Tracking& tracking, const connect::Event::TrackingList& e, const entity::World& actors);

}  // namespace ov::tracking
