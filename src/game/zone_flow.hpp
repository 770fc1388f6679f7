// The zone the client is in, as the server describes it: its names, the environment the server
// sends with it (fog table, clip distance, time-of-day behaviour), the server's zone points, the
// weather, and the delay during which the zone-line test rests after a zone change.
//
// The zone-line test reads `server_zone_points` to resolve a crossed BSP zone line that names a
// zone point; the environment stage reads the fog table and the far clip; the sky reads the time
// type. The meshes, renderers and scenes of the zone are the zone world's, not this module's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/chat_log.hpp"
#include "net/event.hpp"
#include "net/records.hpp"

namespace ov::zone_flow {

/// One of the zone's four fog entries.
struct Fog {
    std::array<std::uint8_t, 3> color{92, 143, 214};
    float start = 1000.0f;
    float end = 4800.0f;
    bool operator==(const Fog&) const = default;
};

/// The far clip distance when the server's is unusable (not finite, or 10 or less).
inline constexpr float kDefaultFarClip = 4800.0f;
/// Seconds the zone-line test rests after an approved zone change.
inline constexpr float kZoneChangeDelay = 5.0f;

struct State {
    std::string short_name;    ///< the zone being entered, as the server names it
    std::string display_name;  ///< its long name, or the short name when the long one is empty
    std::string loaded_name;   ///< the zone whose files the zone load cycle loaded
    std::vector<net::ZonePointInfo> server_zone_points;  ///< the zone's arrival points, server order
    std::array<Fog, 4> fog{};
    float far_clip = kDefaultFarClip;
    std::uint8_t time_type = 0;            ///< the zone's time-of-day behaviour
    std::optional<std::uint32_t> weather;  ///< the last weather kind the server sent
    float zone_line_delay = 0.0f;          ///< seconds left before the zone-line test runs again
};

/// What the sky is told about the zone: the name to look its colours up by, and whether it is
/// drawn.
struct SkyZone {
    std::string name;
    bool enabled = false;
    bool operator==(const SkyZone&) const = default;
};

/// The zone's own steps of a new zone: logged, the short and display names taken, the time
/// type back to 0. (The zone load, and what other modules forget, are the application's.)
void on_new_zone(State& zone, const std::string& short_name, const std::string& long_name);
/// Time type, fog table and far clip; logged. Returns what the sky is told (when there is one).
SkyZone apply(State& zone, const connect::Event::ZoneEnvironment& e);
/// The server's zone points replace the stored ones; logged.
void apply(State& zone, const connect::Event::ZonePoints& e);
/// The world clock (minutes of the game day) from the server's hour and minute; logged.
void apply(std::optional<float>& world_clock, const connect::Event::TimeOfDay& e);
/// The weather kind, logged, and its sentence in the chat.
void apply(State& zone, chat_log::Log& chat, const connect::Event::Weather& e);

/// The sentence for a weather kind.
std::string weather_sentence(std::uint32_t kind);

}  // namespace ov::zone_flow
