// The actor table: every actor of the current zone (the player's own character, other players,
// NPCs, pets and corpses) by its 16-bit spawn id, filled from spawn records and changed by the
// server's actor events. The player's own spawn is an ordinary entry; which id is the player's
// is kept by the application, not here. Clearing the zone runtime replaces the table whole.
//
// The wire records are read in entity_records, the name rules and lookups are in entity_names,
// the event branches that drive the table are in entity_events.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ov::entity {

/// Poses the server sends.
inline constexpr std::uint8_t kPoseStanding = 100;
inline constexpr std::uint8_t kPoseSitting = 110;
inline constexpr std::uint8_t kPoseLying = 115;

/// Whether a pose is one of the living poses (standing, sitting, crouching, ...), which bring a
/// dead actor that is not a corpse back.
constexpr bool is_living_pose(std::uint8_t pose) {
    return pose == 100 || pose == 102 || pose == 105 || pose == 110 || pose == 111;
}

/// Below this sum of |dx| + |dy| + |dz| an actor counts as still.
inline constexpr float kStillVelocity = 0.03f;

/// One actor. Headings are in 512ths of a turn, positions in world units (server axes, z up).
struct Entity {
    std::string name;  ///< as received (trimmed), with the server's digits and underscores
    float x = 0, y = 0, z = 0;
    std::uint32_t race = 0;
    float size = 0;  ///< 0 when the record gave no usable size
    float run_speed = 0, walk_speed = 0;
    float heading = 0;
    float dx = 0, dy = 0, dz = 0;              ///< velocity
    float delta_heading = 0;                   ///< turning rate
    std::array<std::uint32_t, 9> equipment{};  ///< material per equipment slot 0..8
    std::array<std::uint32_t, 9> tints{};      ///< colour word per equipment slot 0..8
    std::uint32_t state_flags = 0;
    std::uint32_t owner_id = 0;  ///< spawn id of the owner (pets); 0 for none
    std::uint16_t spawn_id = 0;
    std::int16_t animation = 0;  ///< movement animation of the last position update
    bool npc = false;
    bool corpse = false;  ///< only a new spawn record clears it
    bool dead = false;
    std::uint8_t level = 0;
    std::uint8_t gender = 0;  ///< 0 male, 1 female
    std::uint8_t face = 0;
    std::uint8_t texture = 0;  ///< skin variant of non-player races
    std::uint8_t helm = 0;     ///< head variant of non-player races
    std::uint8_t class_id = 0;
    std::uint8_t light = 0;  ///< light source type
    std::uint8_t fly_mode = 0;
    std::uint8_t hp_pct = 0;  ///< 0..100
    std::uint8_t pose = kPoseStanding;

    /// Whether the velocity is below the still threshold.
    bool still() const;
    /// A standing NPC of a player-like race that is still and held on the ground.
    bool uses_ground_support() const;
    /// The key under which the renderer caches this actor's model variant.
    std::string appearance_key() const;

    bool operator==(const Entity&) const = default;
};

/// A decoded server position update.
struct ServerPos {
    std::optional<float> heading;  ///< present in updates of 18 bytes or more
    float x = 0, y = 0, z = 0;
    float dx = 0, dy = 0, dz = 0;  ///< dx is 0 below 18 bytes, dz below 22
    float delta_heading = 0;
    std::uint16_t spawn_id = 0;
    std::int16_t animation = 0;

    bool operator==(const ServerPos&) const = default;
};

/// Every operation naming a spawn id does nothing when the table has no such actor, and gives
/// its empty or false result where it has one. Nothing is logged here.
struct World {
    std::unordered_map<std::uint16_t, Entity> actors;

    Entity* find(std::uint16_t spawn_id);
    const Entity* find(std::uint16_t spawn_id) const;
    std::size_t size() const { return actors.size(); }

    /// Inserts every actor of a bulk spawn list (replacing actors with the same id); the number
    /// of actors decoded, 0 for a payload of the wrong length.
    std::size_t ingest_spawns(std::span<const std::uint8_t> payload);
    /// Inserts the one spawn record at offset 0 (replacing); its spawn id, or nothing when the
    /// record does not decode.
    std::optional<std::uint16_t> ingest_new_spawn(std::span<const std::uint8_t> payload);
    /// Applies a position update; true when an actor was updated.
    bool ingest_pos(std::span<const std::uint8_t> payload);
    /// As ingest_pos, with the update already decoded.
    bool apply_pos(const ServerPos& pos);
    /// Removes the actor whose id is the payload's first u16; fewer than 2 bytes do nothing.
    void remove_spawn(std::span<const std::uint8_t> payload);

    void set_hp_pct(std::uint16_t spawn_id, std::uint8_t percent);
    /// The new percentage: 0 for a maximum of 0 or less, else max(current, 0) × 100 ÷ maximum
    /// (whole percent, at most 100); nothing when the actor is absent.
    std::optional<std::uint8_t> set_hp_exact(std::uint16_t spawn_id, std::int32_t current, std::int32_t maximum);
    void set_pose(std::uint16_t spawn_id, std::uint8_t pose);
    /// Values above 255 store 255.
    void set_fly_mode(std::uint16_t spawn_id, std::uint32_t value);
    /// Values above 255 leave the light as it was.
    void set_light(std::uint16_t spawn_id, std::uint32_t value);
    /// Sets (`set`) or clears the bits of `mask` in the state flags.
    void update_player_state(std::uint16_t spawn_id, std::uint32_t mask, bool set);
    /// Dead, lying, 0 hit points, no animation or velocity; heading and position are kept.
    void mark_dead(std::uint16_t spawn_id);

    /// Inserts a test actor (replacing) for the test modes of the shell.
    void add_test(std::uint16_t spawn_id, std::string name, bool npc, std::uint32_t race, float x, float y, float z,
                  std::uint8_t gender);

    // Name look-ups (entity_names.cpp).

    /// An actor whose trimmed name equals the trimmed `name` ignoring ASCII case.
    const Entity* by_name(std::string_view name) const;
    /// As by_name, among actors that are neither NPCs, corpses nor dead.
    const Entity* living_player_by_name(std::string_view name) const;
    /// Gives the first actor whose name equals `old_name` (untrimmed, ASCII case ignored) an exact
    /// copy of `new_name`; its spawn id, or nothing when no actor matched.
    std::optional<std::uint16_t> rename(std::string_view old_name, std::string_view new_name);
    /// The nearest actor whose display name holds `text` (trimmed, ASCII case ignored) to the
    /// point; equal distances go to the lower spawn id.
    std::optional<std::uint16_t> nearest_named(std::string_view text, float x, float y, float z) const;
};

}  // namespace ov::entity
