/*
 * Passes the pet's buff and charm events to the pet state, giving the charm the actor table and
 * the player's own spawn id.
 */
#include "game/pet_events.hpp"

namespace ov::pet {

void apply(State& pet, const connect::Event::PetBuffs& e) { pet.update(e.buffs); }

void apply(State& pet, entity::World& actors, const connect::Event::PetCharm& e, std::uint16_t own_id) {
    pet.charm(actors, e.charm, own_id);
}

}  // namespace ov::pet
