// Four read-only displays of the world view: the chat box at the lower left with the line being
// typed, the compass strip at the top centre, the "Nearby" radar at the upper right and the zone
// map window of the Map button. None takes a click; the frame prepares their inputs each frame.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "game/chat_log.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

/// One actor on the radar or the map: its offset from the centre on the display's scale (-1..1
/// is drawn; east to the right, north up) and whether it is an NPC.
struct Dot {
    float dx = 0, dy = 0;
    bool npc = false;
};

/// The chat box: the 10 newest log lines (9 while typing) folded to the box, and the typed line
/// `input` (the visible part of the line editor) under them while typing.
void chat_window(ui::UiRenderer& ui, const chat_log::Log& log, std::optional<std::string_view> input, float w, float h);

/// "> " and the input, losing characters from the left while wider than 460 pixels at sans 13.
std::string chat_input_text(const ui::UiRenderer& ui, std::string_view input);

/// The compass strip for a heading in degrees (N 0, E 90, S 180, W 270).
void compass(ui::UiRenderer& ui, float heading_deg, float w);

/// Where the compass draws a mark of `angle` for a heading: the x offset from the strip's centre,
/// or nothing when the mark lies more than 90 degrees off.
std::optional<float> compass_offset(float angle, float heading_deg);

/// The "Nearby" radar window; `shown` is the count in its "{} nearby" line.
void radar(ui::UiRenderer& ui, std::span<const Dot> dots, std::size_t shown, float w);

/// Where the map draws the player's facing tick for a heading in radians, as an offset in pixels
/// from the map's centre, 11 pixels along the facing; nothing for a heading that is not finite.
/// The world's +x lies west and +y north, so the facing (sin a, cos a) points at (-sin a, -cos a)
/// on the screen.
std::optional<std::array<float, 2>> map_facing_tick(float facing);

/// The zone map window "Map — {zone}" with the actors, the player at the centre facing `facing`
/// radians, and "{total} entities in zone".
void map_window(ui::UiRenderer& ui, std::string_view zone, std::span<const Dot> dots, std::size_t total, float facing,
                float w, float h);

}  // namespace ov::screens
