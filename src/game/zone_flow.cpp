/*
 * Applies the server's zone messages to the zone State. on_new_zone takes the names and clears the
 * time type, and the environment message then sets the time type, fog table and far clip and
 * returns the sky settings. The other handlers store the zone points and the weather, set the
 * world clock, and put weather text into the chat.
 */
#include "game/zone_flow.hpp"

#include <algorithm>
#include <cmath>

#include "common/log.hpp"

namespace ov::zone_flow {
namespace {

spdlog::logger& logger() { return log::get("ov_client"); }

}  // namespace

void on_new_zone(State& zone, const std::string& short_name, const std::string& long_name) {
    logger().info("entered zone: {} ({})", log::escaped(long_name), log::escaped(short_name));
    zone.short_name = short_name;
    zone.time_type = 0;
    // An empty long name falls back to the short name, so display_name is empty only when both
    // are.
    zone.display_name = long_name.empty() ? short_name : long_name;
}

SkyZone apply(State& zone, const connect::Event::ZoneEnvironment& e) {
    zone.time_type = e.time_type;
    SkyZone sky;
    // When the environment has no name of its own, the short name from on_new_zone is used. With
    // neither, the sky is disabled even if the sky byte is nonzero.
    sky.name = e.short_name ? *e.short_name : zone.short_name;
    sky.enabled = e.sky != 0 && !sky.name.empty();
    // Each of the four fog entries comes from the same index of the event's colour, near and far
    // arrays.
    for (std::size_t i = 0; i < zone.fog.size(); ++i) {
        zone.fog[i].color = e.fog_colors[i];
        zone.fog[i].start = e.fog_near[i];
        zone.fog[i].end = e.fog_far[i];
    }
    // For example, a clip_far of 10 or NaN becomes 4800, while 3000 is kept.
    zone.far_clip = std::isfinite(e.clip_far) && e.clip_far > 10.0f ? e.clip_far : kDefaultFarClip;
    const auto& c = e.fog_colors[0];
    logger().info(
        "Vantrel zone environment: fog rgb [{}, {}, {}], range {:.0f}-{:.0f}, clip {:.0f}-{:.0f}, sky {}, "
        "time type {}",
        c[0], c[1], c[2], e.fog_near[0], e.fog_far[0], e.clip_near, e.clip_far, e.sky, e.time_type);
    return sky;
}

void apply(State& zone, const connect::Event::ZonePoints& e) {
    logger().info(
        "zone_points: {} server arrival destinations for '{}'; departure triggers remain original BSP "
        "regions",
        e.points.size(), log::escaped(zone.loaded_name));
    // The points are replaced whole, in server order, for the zone-line test to look up.
    zone.server_zone_points = e.points;
}

void apply(std::optional<float>& world_clock, const connect::Event::TimeOfDay& e) {
    // Clamped to the day's last minute: 23:59 gives 1439, and hour 25 minute 0 (1500) also gives
    // 1439.
    const int minutes = std::min(static_cast<int>(e.hour) * 60 + static_cast<int>(e.minute), 1439);
    world_clock = static_cast<float>(minutes);
    logger().info("world time {:02}:{:02}", e.hour, e.minute);
}

std::string weather_sentence(std::uint32_t kind) {
    switch (kind) {
        case 2:
            return "Snow begins to fall.";
        case 49:
            return "It begins to rain.";
        // Every kind other than 2 and 49, including 0, reads as clearing weather.
        default:
            return "The weather clears.";
    }
}

void apply(State& zone, chat_log::Log& chat, const connect::Event::Weather& e) {
    zone.weather = e.weather.kind;
    logger().info("world weather kind={} mode/intensity={}", e.weather.kind, e.weather.intensity);
    // A sentence is pushed for every weather message, even when the kind did not change.
    chat.push(weather_sentence(e.weather.kind));
}

}  // namespace ov::zone_flow
