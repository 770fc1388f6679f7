// The server events of the pet: its buffs and charm changes.
#pragma once

#include <cstdint>

#include "game/pet.hpp"
#include "net/event.hpp"

namespace ov::pet {

void apply(State& pet, const connect::Event::PetBuffs& e);
/// The charmed actor's owner changes in the actor table; the player's own charm starts or ends
/// the pet.
void apply(State& pet, entity::World& actors, const connect::Event::PetCharm& e, std::uint16_t own_id);

}  // namespace ov::pet
