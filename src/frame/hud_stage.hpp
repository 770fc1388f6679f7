// The in-world layer of the interface stage: the HUD drawn in its fixed order from the game
// state, with what the player clicked handed back for the application to apply. Nothing here
// changes game state: `draw_hud` reads its inputs and returns requests; the pure rules that
// prepare the panels' values and decide what a click means are separate so they can be tested
// without drawing.
//
// Order of drawing (later panels lie over earlier ones and take clicks first only when they are
// windows): `draw_hud` draws the player panel and zone box, breath meter and its warning, hot
// bar, discipline art, buffs, spell gems, window buttons, cast bar, group, chat, status line,
// RUN/WALK, compass and radar; the frame then picks the world click and draws the name plates,
// then `draw_target_frame` (so a target picked this frame shows at once), then the open window
// (the zone map of window 9 is `draw_map`). While observing, the spectator header, the group's
// party panel and the story box take the place of everything before the compass; the compass
// follows the observed character, the radar centres on it and the target frame shows the
// group's target.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/environment_stage.hpp"
#include "game/session.hpp"
#include "settings/character_actions.hpp"
#include "ui/hud_actions.hpp"
#include "ui/hud_panels.hpp"
#include "ui/hud_world.hpp"

namespace ov::db {
struct Db;
}
namespace ov::ui {
class UiRenderer;
}

namespace ov::frame {

/// The zone label while no zone name is known.
inline constexpr std::string_view kDefaultZoneLabel = "Dunmere";
/// Radar range: actors farther than this along either horizontal axis are left out.
inline constexpr float kRadarRange = 700.0f;
/// Map range: the map's half-width in world units.
inline constexpr float kMapRange = 2000.0f;
inline constexpr std::uint16_t kBuffRemoveOpcode = 0x6a53;
/// The width the chat line's visible part is cut to (the box shows 460 pixels of "> " and it).
inline constexpr float kChatInputWidth = 445.0f;
inline constexpr std::uint8_t kSpellbookWindow = 2;
inline constexpr std::uint8_t kMapWindow = 9;
inline constexpr std::uint8_t kInspectWindow = 15;
inline constexpr std::uint8_t kTrackingWindow = 16;

/// What the frame passes to the HUD each frame.
struct HudInputs {
    const game::Session& session;
    const hotbar::CharacterActions& actions;  ///< the current character's record
    const db::Db* db = nullptr;               ///< none without game data
    float w = 1, h = 1;
    std::string_view character_name{};
    std::string_view zone_label{};  ///< the zone's display name; empty while none is known
    std::optional<float> world_clock{};
    std::optional<std::uint32_t> weather{};
    std::optional<std::uint32_t> endurance_max{};          ///< the maximum endurance, when it can be worked out
    std::optional<BreathMeter> breath{};                   ///< while the breath meter is shown
    std::optional<std::string_view> breath_unavailable{};  ///< with the classic breath rules on
    double now_s = 0;                                      ///< seconds since the client started
    std::uint64_t now_ms = 0;                              ///< milliseconds on the same clock
    std::uint8_t open_window = 0;
    bool show_radar = true;
    bool run_mode = true;
    std::optional<std::string_view> chat_input{};  ///< the visible part of the line being typed
    std::string_view status_line{};
    float heading = 0;                               ///< radians, the character the camera follows
    std::optional<std::array<float, 2>> position{};  ///< the player's horizontal position; none: its actor's
    std::optional<std::uint64_t> held_slot{};
    std::optional<std::uint64_t> dragged_slot{};
    bool social_running = false;
    /// The observed character while observing (the group comes from `session.observer`).
    std::optional<std::string_view> spectate_target{};
};

/// What the player clicked on the HUD this frame, for the application to apply.
struct HudResults {
    std::optional<std::uint64_t> hotbar_page;     ///< the hot bar's new page
    std::optional<character::Buff> buff_removal;  ///< the buff record to ask the server to remove
    std::optional<screens::GemClick> gem;         ///< a spell gem's click
    std::optional<std::uint8_t> window_button;    ///< the window button pressed
};

/// Draws the in-world HUD up to the radar (the caller skips it while the interface is hidden).
HudResults draw_hud(ui::UiRenderer& ui, const HudInputs& in);

/// The target frame: the player's target, or while observing (`spectate_target`) the group's.
/// False when the player's target has left the actor table: the caller clears it.
bool draw_target_frame(ui::UiRenderer& ui, const game::Session& session, float w,
                       std::optional<std::string_view> spectate_target);

/// The zone map window (open-window code 9): every other actor around `player` (a horizontal
/// position), the actor count and the player's `heading` in radians.
void draw_map(ui::UiRenderer& ui, const game::Session& session, std::string_view zone_label,
              std::array<float, 2> player, float heading, float w, float h);

// ---- Rules of the panels' values --------------------------------------------------------------

/// current / maximum, or 1 when the maximum is below 1.
float fraction_or_full(std::int64_t current, std::int64_t maximum);

/// The name line: the name, " " and the surname when known, "  (hungry)" below 20 food and
/// "  (thirsty)" below 20 water.
std::string name_line(std::string_view name, const character::State& character);

/// The player panel's level and class: the profile's, else the own actor's, else 0 and none.
struct LevelClass {
    std::uint8_t level = 0;
    std::uint8_t class_id = 0;
};
LevelClass level_and_class(const game::Session& session);

/// The cast bar's fraction at `now_s`: elapsed over duration within 0..1, 1 without a duration.
float cast_fraction(const casting::Bar& bar, double now_s);

/// The compass heading in degrees 0..360 of a heading in radians.
float compass_degrees(float heading_rad);

/// Radar dots of every actor other than `centre_id` within kRadarRange of `centre` on both axes.
std::vector<screens::Dot> radar_dots(const entity::World& actors, std::uint16_t centre_id, std::array<float, 2> centre);

/// Map dots of every actor other than `player_id`, unfiltered.
std::vector<screens::Dot> map_dots(const entity::World& actors, std::uint16_t player_id, std::array<float, 2> player);

/// The gems' icons (none for an empty gem or without game data) and cooldowns.
struct GemData {
    std::array<std::optional<std::uint32_t>, screens::kSpellGems> icons{};
    std::array<std::uint64_t, screens::kSpellGems> cooldowns{};
};
GemData gem_data(const game::Session& session, const db::Db* db, std::uint64_t now_ms);

/// The spectator header's character: the group member of the observed name (letters compared
/// without case), else the living player actor of that name, else the name itself at level 0,
/// full health and "Adventurer"; "Mentor" without a name.
struct SpectatorHeader {
    std::string name;
    std::uint8_t level = 0;
    float health = 1.0f;
    std::string class_name;
    bool operator==(const SpectatorHeader&) const = default;
};
SpectatorHeader spectator_header(const game::Session& session, std::string_view target);

/// The actor the observed group fights: the group target's spawn id when that actor exists, else
/// the actor (lowest spawn id first) whose cleaned name is the target's name, letters compared
/// without case; none without a group target.
const entity::Entity* group_target_actor(const game::Session& session);

// ---- What a click means -----------------------------------------------------------------------

/// A window button press: the window to show next, and the request that opens it.
struct WindowChange {
    enum class Request : std::uint8_t { None, Tracking, Inspection };
    std::uint8_t open = 0;
    Request request = Request::None;
    bool operator==(const WindowChange&) const = default;
};
WindowChange press_window_button(std::uint8_t open, std::uint8_t code);

/// A spell gem click: cast it, memorize the spell held for memorizing into it, forget its spell,
/// or open the spell book.
struct GemAction {
    enum class Kind : std::uint8_t { Cast, Memorize, Forget, OpenSpellbook };
    Kind kind = Kind::Cast;
    std::size_t gem = 0;
    std::uint32_t spell = 0;  ///< Memorize: the held spell; Forget: the gem's spell
    bool operator==(const GemAction&) const = default;
};
GemAction gem_action(const screens::GemClick& click, const game::Session& session);

}  // namespace ov::frame
