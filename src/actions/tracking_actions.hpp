// Tracking as the player asks for it: the list of trackable spawns requested from the server
// (the tracking window opens at once and shows the request's state), the tracking options
// applied and saved, the window's selection tracked, and every tracking notice written to the
// chat log. The list itself, the sort orders, the filters and the direction reports are the
// tracking state's (game/tracking.hpp); the options' command words are tracking::command.
#pragma once

#include <cstdint>
#include <string>

#include "actions/host.hpp"
#include "common/function_ref.hpp"
#include "common/result.hpp"

namespace ov::db {
struct Db;
}
namespace ov::tracking {
struct Notice;
struct Options;
}  // namespace ov::tracking

namespace ov::tracking_actions {

/// The track list request (empty) and the track-target message (u32 spawn id; 0 stops).
inline constexpr std::uint16_t kListOpcode = 0x5d11;
inline constexpr std::uint16_t kTargetOpcode = 0x7085;
/// The tracking window's code.
inline constexpr std::uint8_t kTrackingWindow = 16;

/// Opens the tracking window, re-applies the saved options for the character's class and asks
/// the server for a new list when the player is in world and alive. The old list, its page and
/// the selection are dropped either way; the request status says whether the request went.
void request_tracking(actions::Parts& p);

/// Starts tracking the window's selection while it is a displayed row: the track-target message
/// first, then (once it was queued) tracking begins with its notice and the window closes.
/// Nothing is said when it cannot be done. `now_ms` is the client clock.
void start_tracking(actions::Parts& p, const db::Db* db, std::uint64_t now_ms);

/// Stops tracking (the window's Cancel): the server is told only when something was tracked;
/// the window closes.
void stop_tracking(actions::Parts& p);

/// Makes `options` the ones in force (another class than the Ranger keeps only the players
/// filter) and stores what is in force in the settings, saved at once with `save`; a failed
/// save is one chat line and the options stay applied.
void set_tracking_options(actions::Parts& p, const tracking::Options& options, FunctionRef<Result<void>()> save);

/// The chat text of a notice: a direction report's side (its second argument, a client string
/// id in decimal) is replaced by its word first; without game data the bracketed fallback.
std::string notice_text(const db::Db* db, const tracking::Notice& notice);

/// Logs the notice's text and appends it to the chat log.
void tracking_notice(actions::Parts& p, const db::Db* db, const tracking::Notice& notice);

}  // namespace ov::tracking_actions
