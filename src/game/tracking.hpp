// Tracking: the spawns the zone server says the player can track, listed with the server's
// distances, one of them chosen and then reported in the chat every two seconds by direction
// until it is gone, dies or six minutes have passed. `Tracking` is the client's whole state of
// it; the options (sort order, listed players, hidden consider colours) and their command words
// are in settings/tracking_options.hpp and here (`command`).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/tracking_records.hpp"
#include "settings/tracking_options.hpp"

namespace ov::entity {
struct World;
}  // namespace ov::entity

namespace ov::tracking {

/// Only the first entries of a list are kept; the window pages through them.
inline constexpr std::size_t kMaxEntries = 1000;
/// A direction report at most this often, and tracking for at most this long.
inline constexpr std::uint64_t kReportIntervalMs = 2000;
inline constexpr std::uint64_t kMaxTrackingMs = 360000;

/// Numbered client strings of the notices.
inline constexpr std::uint32_t kNoticeBegin = 12040;    ///< (display name)
inline constexpr std::uint32_t kNoticeLost = 12499;     ///< the tracked spawn is gone, dead or a corpse
inline constexpr std::uint32_t kNoticeExpired = 12681;  ///< tracking ran out of time
/// Second argument of a direction report: the side the spawn is on (the client string table's
/// words; facing game +y, game +x lies to the left).
inline constexpr std::uint32_t kSideRight = 12674;
inline constexpr std::uint32_t kSideLeft = 12675;
inline constexpr std::uint32_t kReportAhead = 12676;  ///< 12676..12680 by the angle off the heading
inline constexpr std::uint32_t kReportBehind = 12680;

/// List status: nothing requested, requested with no list yet, list received, request not sent.
inline constexpr std::uint8_t kStatusNone = 0;
inline constexpr std::uint8_t kStatusRequested = 1;
inline constexpr std::uint8_t kStatusReceived = 2;
inline constexpr std::uint8_t kStatusNotSent = 3;

/// The character class that gets sort orders and colour filters.
inline constexpr std::uint32_t kRangerClass = 4;

struct Color {
    float r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};

/// One line of the tracking window.
struct Row {
    std::string name;  ///< display name, ":" first for a player's pet
    float distance = 0;
    Color color;
    std::uint16_t spawn_id = 0;
    std::uint8_t level = 0;
    bool operator==(const Row&) const = default;
};

/// A chat line to be: a numbered client string and its arguments.
struct Notice {
    std::uint32_t id = 0;
    std::vector<std::string> args;
    bool operator==(const Notice&) const = default;
};

struct Tracked {
    std::uint16_t spawn_id = 0;
    std::uint64_t started_ms = 0;
    std::uint64_t last_report_ms = 0;
    bool operator==(const Tracked&) const = default;
};

struct Tracking {
    std::optional<Tracked> tracked;
    std::vector<Entry> entries;        ///< the last list, in display order
    std::vector<std::uint16_t> order;  ///< the spawn ids of `entries` in the server's order
    std::uint64_t page = 0;            ///< 0 after every new list, options change or request
    std::optional<std::uint16_t> selected;
    bool advanced = false;  ///< the character is a Ranger: sort orders and colour filters apply
    Options options;        ///< in force
    std::uint8_t status = kStatusNone;

    /// Takes a decoded list (its first kMaxEntries entries); the selection survives only when
    /// its spawn is still listed. The caller sorts right after.
    void update(std::vector<Entry> list);
    /// Puts the entries in the display order of the sort in force.
    void sort_entries(const entity::World& actors);
    void reset();
    /// The window's rows: living listed actors, filtered by the options and coloured by
    /// consider category or group membership. `player_level` is 1 while no profile is loaded.
    std::vector<Row> display_rows(const entity::World& actors, std::uint8_t player_level,
                                  std::span<const std::string> group_members) const;
    /// Selects a listed living spawn; false keeps the selection.
    bool select(std::uint16_t spawn_id, const entity::World& actors);
    /// The track-target payload (the selected spawn id as a little-endian u32) while the
    /// selection is a listed living spawn.
    std::optional<std::array<std::uint8_t, 4>> selected_packet(const entity::World& actors) const;
    /// Starts tracking the selection; its notice, or nothing when it cannot be tracked.
    std::optional<Notice> begin(const entity::World& actors, std::uint64_t now_ms);
    /// The notices of this frame: a direction report every kReportIntervalMs, the end after
    /// kMaxTrackingMs, or the loss of the tracked spawn.
    std::vector<Notice> tick(const entity::World& actors, float player_x, float player_y, std::uint64_t now_ms,
                             float player_heading);
    /// A spawn left the zone or died; the loss notice when it was the tracked one.
    std::optional<Notice> removed(std::uint16_t spawn_id);
    /// Makes `wanted` the options in force, with the class restriction (only the low byte of
    /// the class is compared); the settings should then store `options`.
    void apply_options(const Options& wanted, std::uint32_t class_id, const entity::World& actors);
};

/// The direction report (12676..12680) and side (12674 or 12675) of a target seen from a player
/// with a heading in 512ths of a turn; nothing when an input is not finite.
std::optional<std::pair<std::uint32_t, std::uint32_t>> direction(float player_x, float player_y, float target_x,
                                                                 float target_y, float heading);

/// Consider category of an NPC of `npc_level` for a player of `player_level`: 0 green, 1 blue,
/// 2 white, 3 yellow, 4 red, 5 light blue; its bit in the hidden colours is 1 << category.
std::uint8_t consider_category(std::uint8_t npc_level, std::uint8_t player_level);
Color category_color(std::uint8_t category);

/// What a tracking command answers: the new options (none when refused) and the notice.
struct CommandReply {
    std::optional<Options> options;
    Notice notice;
    bool operator==(const CommandReply&) const = default;
};

/// Every client string a notice can name, the side words of the direction reports included.
std::vector<std::uint32_t> notice_strings();

/// The chat commands "trackplayers", "tracksort" and "trackfilter" (the word without its slash,
/// lower-cased) with their argument, for a character of `class_id`.
CommandReply command(const Options& current, std::string_view word, std::string_view argument, std::uint32_t class_id);

}  // namespace ov::tracking
