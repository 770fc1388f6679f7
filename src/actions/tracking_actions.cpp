/*
 * Drives the tracking window: request_tracking opens it and asks for a fresh list, start_tracking
 * sends the chosen actor, stop_tracking ends tracking and set_tracking_options changes the
 * filters. All work on the session's tracking state, whose shown rows depend on the actors, the
 * player's level and the group; notices become chat text through notice_text.
 */
#include "actions/tracking_actions.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/bytes.hpp"
#include "common/decimal.hpp"
#include "common/log.hpp"
#include "game/db.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"

namespace ov::tracking_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

/// The direction reports whose second argument names a side. A side that does not read as a
/// number is the right; without game data only the left's id reads "left".
bool names_a_side(std::uint32_t id) { return id == 12677 || id == 12678 || id == 12679; }

std::uint8_t player_level(const game::Session& s) {
    const auto& profile = s.character.profile;
    // A missing profile counts as level 1 for the row filter.
    return profile ? profile->level : 1;
}

std::vector<tracking::Row> rows(const game::Session& s) {
    return s.tracking.display_rows(s.actors, player_level(s), s.social.group_members);
}

std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ' ';
        out += args[i];
    }
    return out;
}

}  // namespace

void request_tracking(actions::Parts& p) {
    game::Session& s = p.session;
    tracking::Tracking& t = s.tracking;
    p.interface.open_window = kTrackingWindow;
    t.apply_options(p.settings.tracking_options, s.character.class_id(), s.actors);
    // Short-circuits in order, so a dead player or a lost connection never reaches the send, whose
    // payload is empty.
    const bool queued = p.door.in_world() && !s.player.dead && p.door.connected_in_world() &&
                        p.door.connection->send_raw(kListOpcode, {});
    // The old list and selection are cleared either way; the status tells the window whether a
    // reply is expected.
    t.entries.clear();
    t.order.clear();
    t.page = 0;
    t.selected.reset();
    t.status = queued ? tracking::kStatusRequested : tracking::kStatusNotSent;
    app_log().info("tracking list requested: queued={}", queued);
}

void start_tracking(actions::Parts& p, const db::Db* db, std::uint64_t now_ms) {
    game::Session& s = p.session;
    tracking::Tracking& t = s.tracking;
    if (!p.door.in_world() || s.player.dead || !t.selected) return;
    const std::uint16_t id = *t.selected;
    const auto shown = rows(s);
    // The selection must be among the rows shown now, so an actor hidden by the filters or gone
    // from the table cannot be started.
    if (std::none_of(shown.begin(), shown.end(), [&](const tracking::Row& r) { return r.spawn_id == id; })) return;
    const auto packet = t.selected_packet(s.actors);
    if (!packet || !p.door.connected_in_world() || !p.door.connection->send_raw(kTargetOpcode, *packet)) return;
    app_log().info("tracking target requested: id={}", id);
    if (auto notice = t.begin(s.actors, now_ms)) tracking_notice(p, db, *notice);
    p.interface.open_window = 0;
}

void stop_tracking(actions::Parts& p) {
    // tracked is cleared regardless; a four-byte zero payload goes out on the target opcode only
    // when something was tracked and a connection exists, and its result is ignored.
    const bool was_tracking = std::exchange(p.session.tracking.tracked, std::nullopt).has_value();
    if (was_tracking && p.door.connection) (void)p.door.connection->send_raw(kTargetOpcode, Bytes(4, 0));
    p.interface.open_window = 0;
}

void set_tracking_options(actions::Parts& p, const tracking::Options& options, FunctionRef<Result<void>()> save) {
    game::Session& s = p.session;
    tracking::Tracking& t = s.tracking;
    t.apply_options(options, s.character.class_id(), s.actors);
    // The settings keep what is in force, so another class saves no sort or colour filter.
    p.settings.tracking_options = t.options;
    // A failed save is reported, but the new options stay in force and in the settings.
    if (auto saved = save(); !saved) s.chat.push("Could not save tracking options: " + saved.error());
    if (app_log().should_log(spdlog::level::info))
        app_log().info("tracking options: {}; visible={}", tracking::to_string(t.options), rows(s).size());
}

std::string notice_text(const db::Db* db, const tracking::Notice& notice) {
    std::vector<std::string> args = notice.args;
    // A side that is not a number reads as the right: args {"x", "abc"} without game data become
    // {"x", "right"}.
    if (names_a_side(notice.id) && args.size() >= 2) {
        const std::uint32_t side = parse_decimal<std::uint32_t>(args[1]).value_or(tracking::kSideRight);
        if (db)
            args[1] = db->format_ov_string(side, {});
        else
            args[1] = side == tracking::kSideLeft ? "left" : "right";
    }
    if (db) return db->format_ov_string(notice.id, args);
    // Without game data, id 5 with {"a", "b"} gives "[OV string 5] a b".
    return "[OV string " + std::to_string(notice.id) + "] " + joined(args);
}

void tracking_notice(actions::Parts& p, const db::Db* db, const tracking::Notice& notice) {
    std::string text = notice_text(db, notice);
    app_log().info("tracking: {}", text);
    p.session.chat.push(std::move(text));
}

}  // namespace ov::tracking_actions
