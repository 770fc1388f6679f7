// The display names of zones by zone id, for places the client names without the zone's own
// message at hand (a character's last location at character select). Pure lookup, no state.
#pragma once

#include <cstdint>
#include <string>

namespace ov::zone_names {

/// The zone's display name; "Zone {}" with the id for an id the table does not know.
std::string display_name(std::uint32_t zone);

}  // namespace ov::zone_names
