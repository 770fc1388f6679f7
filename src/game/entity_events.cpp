/*
 * Applies decoded server events to the actor table and to the Player record kept beside it. Each
 * apply overload reads one event kind and updates World through its setters. It then compares the
 * event's spawn id with player.spawn_id to decide whether the player's own fields change too. Work
 * owned by other modules leaves through the SpawnSteps, PlayerClip and cancel-camp callbacks,
 * which run only when set, or comes back as a return value. Chat sentences name actors by
 * clean_name, and AnimationRecords, keyed by the same spawn ids, loses its entry when a spawn is
 * deleted.
 */
#include "game/entity_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "common/ascii.hpp"
#include "common/convert.hpp"
#include "common/log.hpp"
#include "game/entity_names.hpp"

namespace ov::entity {
namespace {

spdlog::logger& events_log() { return log::get("ov_client"); }
spdlog::logger& combat_log() { return log::get("ov_client::combat"); }

// How long the attack clip is held after the player's own melee action.
constexpr float kMeleeHoldSeconds = 0.45f;
// Bounds that clamp an animation-driven action hold.
constexpr float kMinActionHold = 0.15f, kMaxActionHold = 2.0f;
/// The server's melee action type that plays no attack clip.
constexpr std::uint8_t kNoClipAction = 231;

// Appearance kinds the SpawnAppearance switch handles; every other kind is ignored.
constexpr std::uint16_t kAppearanceDeath = 0;
constexpr std::uint16_t kAppearanceLight = 5;
constexpr std::uint16_t kAppearancePose = 14;
constexpr std::uint16_t kAppearanceFlyMode = 19;
constexpr std::uint16_t kAppearanceOwner = 25;
constexpr std::uint16_t kAppearanceSize = 29;

// Either bit 0x04 or 0x08 toggles auto attack; bit 0x20 drives the stun movement hold.
constexpr std::uint32_t kAutoAttackFlags = 0x0C;
constexpr std::uint32_t kStunFlag = 0x20;

/// Wire words that carry signed values in unsigned event fields.
constexpr std::int32_t as_signed(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Empty only for an absent actor; a present actor whose name is all digits gives an empty string.
std::optional<std::string> display_name(const World& world, std::uint16_t spawn_id) {
    if (const Entity* e = world.find(spawn_id)) return clean_name(e->name);
    return std::nullopt;
}

void run(const SpawnSteps& steps, std::uint16_t spawn_id) {
    // An empty std::function is skipped, so callers may pass no steps.
    if (steps) steps(spawn_id);
}

}  // namespace

void apply(World& world, const connect::Event::SpawnList& e) {
    const std::size_t n = world.ingest_spawns(e.bytes);
    events_log().debug("ingested {} spawns (total {})", n, world.size());
}

void apply(World& world, const connect::Event::NewSpawn& e) { world.ingest_new_spawn(e.bytes); }

void apply(World& world, const connect::Event::SpawnPosition& e) { world.ingest_pos(e.bytes); }

void apply(World& world, AnimationRecords& animations, const connect::Event::DeleteSpawn& e,
           const SpawnSteps& actor_gone) {
    // This mirrors remove_spawn's length guard. The gone steps run while the actor is still in the
    // table, before the erase.
    if (e.bytes.size() >= 2) {
        const auto id = static_cast<std::uint16_t>(e.bytes[0] | e.bytes[1] << 8);
        animations.erase(id);
        run(actor_gone, id);
    }
    world.remove_spawn(e.bytes);
}

void apply(Player& player, const connect::Event::TargetConfirmed& e) {
    combat_log().debug("target confirmed: id={}", e.target_id);
    // Id 0 clears the target and keeps last_other_target.
    if (e.target_id == 0) {
        player.target.reset();
        return;
    }
    player.target = e.target_id;
    // Targeting oneself leaves last_other_target at the previous other actor.
    if (e.target_id != player.spawn_id) player.last_other_target = e.target_id;
}

void apply(World& world, const connect::Event::HpPercent& e) { world.set_hp_pct(e.spawn_id, e.percent); }

void apply(World& world, Player& player, std::string_view character, const connect::Event::HpExact& e) {
    // The wire words are read as signed, so 0xFFFFFFFF becomes -1, which set_hp_exact treats as 0
    // current hit points.
    const std::int32_t current = as_signed(e.current), maximum = as_signed(e.maximum);
    world.set_hp_exact(e.spawn_id, current, maximum);
    // The update counts as the player's by id, or failing that by a non-NPC actor whose name
    // equals the character name ignoring ASCII case.
    bool own = e.spawn_id == player.spawn_id;
    if (!own) {
        const Entity* a = world.find(e.spawn_id);
        own = a && !a->npc && ascii::iequals(a->name, character);
    }
    if (!own) return;
    // The player keeps the raw signed values, not the percentage the table stores.
    player.hp = current;
    player.hp_max = maximum;
    combat_log().debug("player hp: {}/{}", current, maximum);
}

void apply(World& world, Player& player, chat_log::Log& chat, const connect::Event::Death& e,
           const SpawnSteps& actor_gone) {
    // Actor-gone steps run before mark_dead, even when the table has no such actor.
    run(actor_gone, e.spawn_id);
    combat_log().debug("death: spawn={} killer={} player={}", e.spawn_id, e.killer_id, player.spawn_id);
    const std::optional<std::string> victim = display_name(world, e.spawn_id);
    world.mark_dead(e.spawn_id);
    // The player is marked dead by id alone, even when the table lacks the actor.
    if (e.spawn_id == player.spawn_id) player.dead = true;
    // No sentence for an actor absent from the table.
    if (!victim) return;
    // An absent killer, or one whose cleaned name is empty, gives the "has died." sentence.
    const std::string killer = display_name(world, e.killer_id).value_or("");
    chat.push(killer.empty() ? fmt::format("{} has died.", *victim)
                             : fmt::format("{} has been slain by {}!", *victim, killer));
}

std::optional<std::array<float, 3>> apply(World& world, Player& player, const connect::Event::BecomeCorpse& e,
                                          const SpawnSteps& actor_gone) {
    const net::BecomeCorpse& c = e.corpse;
    // The corpse flag is not set here. The returned position comes from the event, not from the
    // table.
    run(actor_gone, c.spawn_id);
    world.mark_dead(c.spawn_id);
    if (c.spawn_id != player.spawn_id) return std::nullopt;
    // Auto attack is cleared only when the corpse is the player's own.
    player.auto_attack = false;
    player.dead = true;
    return std::array<float, 3>{c.x, c.y, c.z};
}

void apply(const World& world, const Player& player, chat_log::Log& chat, const connect::Event::Damage& e,
           const std::function<void()>& cancel_camp) {
    const std::int32_t amount = as_signed(e.amount);
    // Zero or negative amounts, such as 0xFFFFFFFF read as -1, write nothing.
    if (amount <= 0) return;
    const bool player_hit = e.target_id == player.spawn_id;
    // A debug line is written only for hits the player gave or took.
    if (player_hit || e.source_id == player.spawn_id) {
        const Entity* source = world.find(e.source_id);
        const std::string where =
            source ? fmt::format("Some(({}, {}, {}))", source->x, source->y, source->z) : std::string("None");
        combat_log().debug("damage: source={} target={} amount={} player={} source_position={}", e.source_id,
                           e.target_id, amount, player.spawn_id, where);
        // cancel_camp runs before the chat line, and only for hits on the player.
        if (player_hit && cancel_camp) cancel_camp();
    }
    // Actors absent from the table are shown as "something".
    chat.push(fmt::format("{} hits {} for {}.", display_name(world, e.source_id).value_or("something"),
                          display_name(world, e.target_id).value_or("something"), amount));
}

std::string consider_sentence(std::uint32_t faction, std::string_view name) {
    // Standings 1 through 9 each have a sentence; any other value gives the generic one.
    switch (faction) {
        case 1:
            return fmt::format("{} regards you as an ally.", name);
        case 2:
            return fmt::format("{} looks upon you warmly.", name);
        case 3:
            return fmt::format("{} kindly considers you.", name);
        case 4:
            return fmt::format("{} judges you amiably.", name);
        case 5:
            return fmt::format("{} regards you indifferently.", name);
        case 6:
            return fmt::format("{} looks your way apprehensively.", name);
        case 7:
            return fmt::format("{} glares at you dubiously.", name);
        case 8:
            return fmt::format("{} glowers at you threateningly.", name);
        case 9:
            return fmt::format("{} scowls at you, ready to attack!", name);
        default:
            return fmt::format("{} considers you.", name);
    }
}

void apply(World& world, const Player& player, chat_log::Log& chat, const connect::Event::ConsiderResult& e) {
    // The reply carries the target's level in word3, its current hit points in word4 and their
    // maximum in word5.
    const std::int32_t current = as_signed(e.word4), maximum = e.word5;
    // Hit points change only for a positive maximum, so a reply without them leaves hp_pct as it
    // was.
    if (maximum > 0) world.set_hp_exact(e.spawn_id, current, maximum);
    // Only the current target gets a sentence; an absent actor gives an empty name in it.
    if (player.target != e.spawn_id) return;
    chat.push(consider_sentence(e.standing, display_name(world, e.spawn_id).value_or("")));
}

void apply(Player& player, const connect::Event::ActionAnimationHold& e, float now) {
    // word0 names the target and spawn_id the actor that swung.
    if (e.action == kNoClipAction || e.spawn_id != player.spawn_id) return;
    // The player's best attack clip plays until now + 0.45 s, replacing any clip still held.
    player.action_clip = player.attack_clip;
    player.action_hold = now + kMeleeHoldSeconds;
}

void apply(Player& player, AnimationRecords& animations, const connect::Event::Animation& e, float now,
           const PlayerClip& player_clip) {
    // Other actors get their record replaced, with its start at now; the player's clip is
    // untouched.
    if (e.spawn_id != player.spawn_id) {
        animations[e.spawn_id] = {e.animation, e.speed, now};
        return;
    }
    // Without a callback or a clip for this action, the player's current clip and hold stay.
    if (!player_clip) return;
    std::optional<ActionClip> clip = player_clip(e.animation, player.attack_clip);
    if (!clip) return;
    // Speed is in tenths, with 0 meaning normal pace. A 1.2 s clip at speed 20 gets factor 2.0 and
    // holds 0.6 s.
    const float factor = e.speed == 0 ? 1.0f : std::max(static_cast<float>(e.speed) / 10.0f, 0.1f);
    const float hold = clip->seconds / factor;
    // A clip without a usable duration plays for the shortest hold.
    const float limited = !(hold >= kMinActionHold) ? kMinActionHold : std::min(hold, kMaxActionHold);
    player.action_clip = std::move(clip->name);
    player.action_hold = now + limited;
}

void apply(World& world, Player& player, const connect::Event::SpawnAppearance& e, const SpawnSteps& pet_released) {
    switch (e.kind) {
        case kAppearanceDeath:
            // Unlike the Death event, this runs only the pet step and writes no chat.
            run(pet_released, e.spawn_id);
            world.mark_dead(e.spawn_id);
            if (e.spawn_id == player.spawn_id) player.dead = true;
            break;
        case kAppearanceLight:
            world.set_light(e.spawn_id, e.value);
            break;
        case kAppearancePose:
            world.set_pose(e.spawn_id, saturate_cast<std::uint8_t>(e.value));
            break;
        case kAppearanceFlyMode:
            world.set_fly_mode(e.spawn_id, e.value);
            break;
        case kAppearanceOwner:
            // The pet step runs whenever the new owner is not the player, even when the actor is
            // absent.
            if (Entity* a = world.find(e.spawn_id)) a->owner_id = e.value;
            if (e.value != player.spawn_id) run(pet_released, e.spawn_id);
            break;
        case kAppearanceSize:
            // A size of 0 is ignored; other values are stored as whole units.
            if (Entity* a = world.find(e.spawn_id); a && e.value != 0) a->size = static_cast<float>(e.value);
            break;
        default:
            break;
    }
}

void apply(World& world, Player& player, const connect::Event::SpawnStateFlags& e, float now) {
    // Flags change for any actor; the player's fields change only for the player's own id.
    world.update_player_state(e.spawn_id, e.flags, e.set);
    if (e.spawn_id != player.spawn_id) return;
    if (e.flags & kAutoAttackFlags) player.auto_attack = e.set;
    // A stun holds movement indefinitely; clearing it sets the hold to now, so it ends at once.
    if (e.flags & kStunFlag) player.movement_hold = e.set ? std::numeric_limits<float>::infinity() : now;
}

void apply(World& world, const Player& player, std::string& character, const connect::Event::SpawnRename& e) {
    // Only the first matching actor, in the map's iteration order, is renamed. The character name
    // follows only when that actor is the player's.
    const std::optional<std::uint16_t> id = world.rename(e.rename.old_name, e.rename.new_name);
    if (id && *id == player.spawn_id) character = e.rename.new_name;
}

bool apply(World& world, Player& player, const connect::Event::WearChange& e) {
    // Slots past 8 are rejected before indexing the 9-element arrays.
    if (e.slot > 8) return false;
    const std::uint32_t material = e.word2, tint = e.word4;
    if (Entity* a = world.find(e.spawn_id)) {
        a->equipment[e.slot] = material;
        a->tints[e.slot] = tint;
    }
    if (e.spawn_id != player.spawn_id) return false;
    // False when the player's slot already has this material and tint, so a repeated wear change
    // does not re-dress the model.
    if (player.worn_materials[e.slot] == material && player.worn_tints[e.slot] == tint) return false;
    player.worn_materials[e.slot] = material;
    player.worn_tints[e.slot] = tint;
    return true;
}

bool apply(World& world, const Player& player, const connect::Event::Illusion& e) {
    // The message carries the spawn id in 32 bits; an id past 65535 names no actor.
    if (e.spawn_id <= 0xFFFF) {
        // Race, gender and texture are replaced; face and helm stay, and size changes only for a
        // positive value.
        if (Entity* a = world.find(static_cast<std::uint16_t>(e.spawn_id))) {
            a->race = e.word68;
            a->gender = e.bytes72[0];
            a->texture = e.bytes72[1];
            if (e.value84 > 0.0f) a->size = e.value84;
        }
    }
    // The full 32-bit id is compared, so an id past 65535 never matches the player; the result
    // does not depend on the actor being present.
    return e.spawn_id == player.spawn_id;
}

}  // namespace ov::entity
