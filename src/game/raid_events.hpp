// The server's raid messages, applied whole to the raid state.
#pragma once

#include "game/raid.hpp"
#include "net/event.hpp"

namespace ov::raid {

inline void apply(State& raid, const connect::Event::Raid& e) { raid.apply(e.raid); }

}  // namespace ov::raid
