/*
 * Passes the roster and presence events to the guild state and logs each roster's size; the
 * presence result is discarded.
 */
#include "game/guild_events.hpp"

#include "common/log.hpp"

namespace ov::guild {

void apply(State& guild, const connect::Event::GuildRoster& e) {
    log::get("ov_client").info("guild roster: {} members", e.members.size());
    guild.roster(e.members);
}

void apply(State& guild, const connect::Event::GuildPresence& e) { guild.presence(e.presence); }

}  // namespace ov::guild
