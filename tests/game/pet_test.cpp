/*
 * Exercises the pet module: parse_command turns typed words into a pet choice, packet encodes a
 * command and target into an 8-byte record, and State tracks the player's pet. State keeps the
 * pet's spawn id and buffs plus a window page, updated from buff-list and charm messages, and
 * picks the primary pet out of a World of actors. actor and world build NPC actors keyed by spawn
 * id so each test sets only the flags it checks.
 */
#include "game/pet.hpp"

#include <gtest/gtest.h>

#include "game/entity.hpp"
#include "game/pet_events.hpp"

namespace ov::pet {
namespace {

// The player's own spawn id, used as the owner for the player's actors and as the charmer or
// releaser in charm messages.
constexpr std::uint16_t kOwn = 42;

entity::Entity actor(std::uint16_t id, std::uint32_t owner, bool dead = false, bool corpse = false) {
    entity::Entity e;
    e.spawn_id = id;
    e.owner_id = owner;
    e.npc = true;
    e.dead = dead;
    e.corpse = corpse;
    return e;
}

entity::World world(std::initializer_list<entity::Entity> actors) {
    entity::World w;
    // An actor repeated with the same spawn id replaces the earlier one.
    for (const auto& a : actors) w.actors[a.spawn_id] = a;
    return w;
}

TEST(PetCommands, Wording) {
    struct Case {
        const char* text;
        std::optional<Choice> result;
    };
    // Matching ignores case, trims the ends, and treats any run of spaces, tabs or no-break spaces
    // as one separator. A near word ("backof"), empty input or extra words ("focus now") give no
    // choice, and "Target" yields TargetPet rather than a Command.
    const Case cases[] = {
        {"back \t  OFF", Command::BackOff},
        {"backof", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Target", TargetPet{}},
        {"get lost", Command::Dismiss},
        {"As You Were", Command::AsYouWere},
        {"report health", Command::Health},
        {"guard here", Command::Guard},
        {"guard me", Command::GuardMe},
        {"kill", Command::Attack},
        {"follow me", Command::Follow},
        {" sit down ", Command::Sit},
        {"standup", Command::Stand},
        {"taunt", Command::Taunt},
        {"taunt on", Command::TauntOn},
        {"taunt off", Command::TauntOff},
        {"notaunt", Command::TauntOff},
        {"hold", Command::Hold},
        {"leader", Command::Leader},
        {"feign", Command::Feign},
        {"no\xC2\xA0"
         "cast",
         Command::NoCast},  // a no-break space separates words too
        {"focus", Command::Focus},
        {"focus now", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_command(c.text), c.result) << c.text;
}

TEST(PetCommands, RecordIsCodeThenTarget) {
    using Packet = std::array<std::uint8_t, 8>;
    // The record is the command code as a little-endian 32-bit word, then the target id as
    // another: Attack is 7, and 1234 = 0x04D2 becomes D2 04 00 00.
    EXPECT_EQ(packet(Command::Attack, 1234), (Packet{0x07, 0, 0, 0, 0xD2, 0x04, 0, 0}));
    EXPECT_EQ(packet(Command::Focus, 0xFFFF), (Packet{19, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
}

TEST(Pet, BuffMessagesKeepThePageOfTheSamePet) {
    State s;
    // A buff list received while no pet is recorded creates the record, with spawn id 7.
    apply(s, connect::Event::PetBuffs{BuffList{{{100, 5}}, 7}});
    ASSERT_TRUE(s.pet);
    EXPECT_EQ(s.pet->buffs, (std::vector<Buff>{{100, 5}}));
    s.page = 2;
    // A buff list for the recorded spawn id replaces its buffs and keeps the page, while one for
    // another id (8) records that pet and resets the page to 0.
    s.update(BuffList{{}, 7});
    EXPECT_EQ(s.page, 2u);
    EXPECT_TRUE(s.pet->buffs.empty());
    s.update(BuffList{{}, 8});
    EXPECT_EQ(s.page, 0u);
    EXPECT_EQ(s.pet->spawn_id, 8);
}

TEST(Pet, CharmMovesTheActorsOwnerAndThePlayersPet) {
    State s;
    auto w = world({actor(7, 0), actor(8, 99)});
    // Another player's charm (owner 99) sets the actor's owner_id but leaves the player's pet
    // record empty.
    apply(s, w, connect::Event::PetCharm{Charm{99, 7, true}}, kOwn);
    EXPECT_EQ(w.find(7)->owner_id, 99u);
    EXPECT_FALSE(s.pet) << "another player's pet";

    // A release by the player of an actor owned by 99 is ignored.
    s.charm(w, Charm{kOwn, 8, false}, kOwn);
    EXPECT_EQ(w.find(8)->owner_id, 99u) << "released by someone who did not own it";

    s.page = 3;
    // The player's charm takes ownership, records the pet with no buffs, and resets the page.
    s.charm(w, Charm{kOwn, 8, true}, kOwn);
    EXPECT_EQ(w.find(8)->owner_id, kOwn);
    EXPECT_EQ(s.pet, (Pet{{}, 8}));
    EXPECT_EQ(s.page, 0u);
    s.charm(w, Charm{kOwn, 9, true}, kOwn);  // no such actor: only the record changes
    EXPECT_EQ(s.pet->spawn_id, 9);
    // Releasing 8 clears its owner, but the record now names 9, so it stays. Releasing 9 then
    // clears the record even though no actor 9 exists.
    s.charm(w, Charm{kOwn, 8, false}, kOwn);
    EXPECT_EQ(w.find(8)->owner_id, 0u);
    EXPECT_TRUE(s.pet) << "8 is no longer the recorded pet";
    s.charm(w, Charm{kOwn, 9, false}, kOwn);
    EXPECT_FALSE(s.pet);
}

TEST(Pet, PrimaryIsTheRecordedPetOrTheOnlyLivingOwnedActor) {
    State s;
    // With no record, primary needs exactly one owned actor that is neither dead nor a corpse, so
    // two candidates give nullptr.
    EXPECT_EQ(s.primary(world({actor(7, kOwn), actor(8, kOwn)}), kOwn), nullptr) << "two candidates";
    auto w =
        world({actor(7, kOwn), actor(8, kOwn, /*dead=*/true), actor(9, kOwn, false, /*corpse=*/true), actor(10, 99)});
    ASSERT_NE(s.primary(w, kOwn), nullptr);
    EXPECT_EQ(s.primary(w, kOwn)->spawn_id, 7);
    // Owner 0 matches none of the actors here, so there is no primary.
    EXPECT_EQ(s.primary(w, 0), nullptr);

    // Once a pet is recorded, primary returns only that actor, and only while it is alive and
    // owned by the player. There is no fallback to other candidates.
    s.update(BuffList{{}, 8});
    EXPECT_EQ(s.primary(w, kOwn), nullptr) << "the recorded pet died; no other actor counts";
    s.update(BuffList{{}, 10});
    EXPECT_EQ(s.primary(w, kOwn), nullptr) << "not owned by the player";
    // removed() with the recorded spawn id drops the record, and primary falls back to the single
    // living candidate, 7.
    s.removed(10);
    EXPECT_FALSE(s.pet);
    EXPECT_EQ(s.primary(w, kOwn)->spawn_id, 7);
}

}  // namespace
}  // namespace ov::pet
