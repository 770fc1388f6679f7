// The zone-line test of the per-frame step: after the player has moved, whether it stands in a
// zone line. A line into another zone asks the server for that zone; a line back into the same
// zone moves the player to its arrival point with a same-zone transport reported as a position
// history. A zone whose terrain has BSP data carries its own zone lines; one without uses the
// zone points file's circles. After a request or a transport the test rests for 3 s.
//
// The connection is reached through the two call-backs of `Links`; what the player and the
// status line become is returned for the caller to apply.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/function_ref.hpp"
#include "net/local_transport.hpp"
#include "net/records.hpp"
#include "world/zone_bsp.hpp"
#include "world/zone_points.hpp"

namespace ov::zone {
class ZoneMesh;
}

namespace ov::zone_lines {

/// Seconds the test rests after a zone request or a same-zone transport.
inline constexpr float kCooldown = 3.0f;

inline constexpr std::string_view kNoArrival = "Local teleport has no valid same-instance arrival.";
inline constexpr std::string_view kTeleportUnsent = "Local teleport could not be sent; position unchanged.";
inline constexpr std::string_view kTeleported = "Entered original local teleport.";

/// What the player's profile says of where it is.
struct Profile {
    std::uint16_t zone_id = 0;
    std::uint16_t instance = 0;
    std::uint32_t race = 0;
};

struct Input {
    const zone::ZoneMesh* terrain = nullptr;
    std::string_view zone_name;
    const zone_points::Table* zone_points = nullptr;
    std::span<const net::ZonePointInfo> server_zone_points;
    std::array<float, 3> position{};  ///< the server position: game axes, origin offset added to z
    float origin_offset = 0.0f;
    std::optional<Profile> profile;
    std::optional<std::uint8_t> own_pose;  ///< the own actor's pose when it is in the actor table
    bool dead = false;
    bool observing = false;  ///< an observed target or a fleet file is set
    std::uint32_t session_ms = 0;
};

/// A zone line the player stands in, with what was found on the way.
struct Crossing {
    std::uint16_t target = 0;
    std::optional<zone::ZoneLine> line;                   ///< the BSP zone line, when there is one
    std::optional<local_transport::Departure> departure;  ///< a standing human's departure pair
};

/// The zone line at the player's position (or at its departure point when that one leads back
/// into this zone) and its target; nothing outside every zone line or when the line has no target.
std::optional<Crossing> find_crossing(const Input& in);

/// The connection as the test uses it. Without a connection neither call-back is made.
struct Links {
    bool connected = false;
    FunctionRef<bool(std::uint16_t target, const std::array<float, 3>& position)> request_zone;
    FunctionRef<bool(ByteSpan history)> send_history;
};

/// What the caller applies after the test.
struct Outcome {
    std::optional<std::string> status;                    ///< the new status line
    std::optional<local_transport::Destination> arrival;  ///< the player moves here
};

/// One run of the test: the cool-down counts down by `raw_dt` first and holds the test while it
/// is above 0.
Outcome run(float& cooldown, float raw_dt, const Input& in, const Links& links);

/// The zone line at a game position: the terrain's query at the render-space point (y, z, x).
std::optional<zone::ZoneLine> line_at(const zone::ZoneMesh& terrain, const std::array<float, 3>& game);

}  // namespace ov::zone_lines
