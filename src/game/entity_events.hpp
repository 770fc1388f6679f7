// The server events that drive the actor table: spawns, positions and removals, hit points,
// deaths and corpses, damage and consider results, animations, appearance changes, state flags,
// renames, equipment and illusions, and the target. Each handler applies one event kind to the
// table and to the player's share of it (the player is an ordinary actor of the table, known
// by the own spawn id), and writes the event's sentences to the chat log.
//
// What these events ask of modules that are not the actor table's (the pet, tracking, the camp,
// the player's model and movement) arrives as a callback or leaves as the handler's result, so
// each handler can be driven alone with events built in a test.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/chat_log.hpp"
#include "game/entity.hpp"
#include "net/event.hpp"

namespace ov::entity {

/// What the application keeps of the player's own actor beside the table. (The character name
/// is the front door's: the handlers that read or rename it are handed it.)
struct Player {
    std::uint16_t spawn_id = 0;  ///< the own spawn id
    std::optional<std::uint16_t> target;
    std::optional<std::uint16_t> last_other_target;  ///< the newest target that was not the player
    bool dead = false;
    bool auto_attack = false;
    std::int32_t hp = 0;
    std::int32_t hp_max = -1;  ///< negative while unknown
    std::string attack_clip;   ///< the player model's best attack clip
    std::string action_clip;   ///< the clip played until action_hold
    float action_hold = 0;     ///< clock seconds
    float movement_hold = 0;   ///< clock seconds; infinite while a stun holds the player
    std::array<std::uint32_t, 9> worn_materials{};
    std::array<std::uint32_t, 9> worn_tints{};
};

/// A protocol animation playing on another actor.
struct AnimationRecord {
    std::uint8_t action = 0;
    std::uint8_t speed = 0;  ///< tenths
    float start = 0;         ///< clock seconds

    bool operator==(const AnimationRecord&) const = default;
};
/// Zone-scoped: emptied by the new-zone event.
using AnimationRecords = std::unordered_map<std::uint16_t, AnimationRecord>;

/// Steps of other modules for one spawn id: the pet and tracking forgetting an actor that left
/// or died ("actor gone"), or the pet alone letting it go.
using SpawnSteps = std::function<void(std::uint16_t spawn_id)>;

/// The player model's clip for a protocol action (the attack clip when the model has none) and
/// its duration in seconds; nothing while no player model is loaded.
struct ActionClip {
    std::string name;
    float seconds = 0;
};
using PlayerClip = std::function<std::optional<ActionClip>(std::uint8_t action, const std::string& fallback)>;

/// Bulk spawns into the table; logs "ingested {} spawns (total {})" at debug.
void apply(World& world, const connect::Event::SpawnList& e);
void apply(World& world, const connect::Event::NewSpawn& e);
void apply(World& world, const connect::Event::SpawnPosition& e);
/// The actor leaves: its animation record and the actor-gone steps (when the payload names an
/// id), then the table's removal.
void apply(World& world, AnimationRecords& animations, const connect::Event::DeleteSpawn& e,
           const SpawnSteps& actor_gone);

/// The target (0 clears it). The caller then asks the server to consider it.
void apply(Player& player, const connect::Event::TargetConfirmed& e);
void apply(World& world, const connect::Event::HpPercent& e);
/// The player's hit points too when the spawn is the player's, or a player actor named like the
/// character.
void apply(World& world, Player& player, std::string_view character, const connect::Event::HpExact& e);
/// "{} has been slain by {}!" or "{} has died." for an actor of the table.
void apply(World& world, Player& player, chat_log::Log& chat, const connect::Event::Death& e,
           const SpawnSteps& actor_gone);
/// The player's corpse position (server axes) when the corpse is the player's own: the caller
/// places the player there (lowered by the model's origin offset) and ends a jump.
std::optional<std::array<float, 3>> apply(World& world, Player& player, const connect::Event::BecomeCorpse& e,
                                          const SpawnSteps& actor_gone);
/// "{} hits {} for {}."; a hit on the player cancels a camp through `cancel_camp` first.
void apply(const World& world, const Player& player, chat_log::Log& chat, const connect::Event::Damage& e,
           const std::function<void()>& cancel_camp);
/// Hit points, and the consider sentence when the actor is the target.
void apply(World& world, const Player& player, chat_log::Log& chat, const connect::Event::ConsiderResult& e);

/// The player's attack clip for 0.45 s after the player's own melee action.
void apply(Player& player, const connect::Event::ActionAnimationHold& e, float now);
/// Another actor's animation record, or the player's action clip for the clip's duration.
void apply(Player& player, AnimationRecords& animations, const connect::Event::Animation& e, float now,
           const PlayerClip& player_clip);
/// Death, light, pose, fly mode, owner and size by appearance kind; `pet_released` lets the
/// pet module forget an actor that died or changed owner.
void apply(World& world, Player& player, const connect::Event::SpawnAppearance& e, const SpawnSteps& pet_released);
void apply(World& world, Player& player, const connect::Event::SpawnStateFlags& e, float now);
/// The character name follows a rename of the player's own actor.
void apply(World& world, const Player& player, std::string& character, const connect::Event::SpawnRename& e);
/// True when the player's worn appearance changed: the caller re-dresses the player model.
bool apply(World& world, Player& player, const connect::Event::WearChange& e);
/// True when the illusion is the player's: the caller rebuilds the player model with the
/// event's race and gender (face 0).
bool apply(World& world, const Player& player, const connect::Event::Illusion& e);

/// The consider sentence of a faction standing ("{} regards you as an ally." ...).
std::string consider_sentence(std::uint32_t faction, std::string_view name);

}  // namespace ov::entity
