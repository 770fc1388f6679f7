// The server events of the guild roster: the member list and one member's presence.
#pragma once

#include "game/guild.hpp"
#include "net/event.hpp"

namespace ov::guild {

void apply(State& guild, const connect::Event::GuildRoster& e);
void apply(State& guild, const connect::Event::GuildPresence& e);

}  // namespace ov::guild
