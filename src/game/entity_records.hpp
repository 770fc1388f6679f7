// The two wire records of actors: the 385-byte spawn record (alone, or as a run of records in
// the bulk spawn list) and the server position update. Pure functions of the bytes: a short or
// malformed record gives nothing, and nothing is logged. The builders write the same layouts;
// the scripted test servers use them to send actors that walk.
//
// Integers are little-endian. A packed field of n bits at bits b..b+n-1 of the word at offset o
// comes from the u32 at o; signed fields are two's complement of their own width. Scales:
// positions × 0.125, velocities ÷ 64, heading × 0.25 (512 per turn), delta heading ÷ 20.
//
// Spawn record (exactly 385 bytes; other bytes are not read):
//   [6]   u8 face                   [7] name[64]: up to the first NUL, UTF-8 (repaired), trimmed
//   [75]  f32 size (kept when finite, > 0 and < 1000, else 0)
//   [83]  u8 spawn type: 0 player, 1 NPC, 2 player corpse, 3 NPC corpse
//   [86]  u8 hit points in percent (at most 100; 0 for a corpse)
//   [94]  bits 0-9 delta heading (s10), bits 10-28 x (s19)
//   [98]  bits 0-18 y (s19), bits 19-28 animation (s10)
//   [102] bits 0-18 z (s19), bits 19-31 y velocity (s13)
//   [106] bits 0-12 x velocity (s13), bits 13-24 heading (u12)
//   [110] bits 0-12 z velocity (s13)
//   [151] u8 level    [152] u32 state flags    [189] u32 owner's spawn id
//   [197] 9 × u32 equipment materials    [233] f32 run speed    [275] u8 head variant
//   [284] u32 race    [324] f32 walk speed    [330] u8 light    [331] u8 class
//   [333] u8 fly mode    [334] u8 gender    [339] u8 skin variant    [340] u16 spawn id
//   [348] 9 × u32 tints
//
// Position update (at least 14 bytes; bytes past the 22nd are ignored):
//   [0]  u16 spawn id
//   [2]  as the spawn record's word at 94    [6]  as 98    [10] as 102
//   [14] as 106 (only with 18 bytes or more)  [18] as 110 (only with 22 bytes or more)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/entity.hpp"

namespace ov::entity {

inline constexpr std::size_t kSpawnRecordSize = 385;
inline constexpr std::size_t kPosShortSize = 14;    ///< spawn id, position, animation, y velocity
inline constexpr std::size_t kPosHeadingSize = 18;  ///< adds x velocity and heading
inline constexpr std::size_t kPosFullSize = 22;     ///< adds z velocity

/// The actor of the 385 bytes at `offset` (later bytes ignored); nothing when they run past the
/// payload or the name is empty.
std::optional<Entity> parse_spawn(std::span<const std::uint8_t> payload, std::size_t offset);

/// The actors of consecutive records, in payload order, records without a name skipped. Empty
/// unless `record_size` is 385 and the payload is a non-zero whole number of records.
std::vector<Entity> parse_bulk(std::span<const std::uint8_t> payload, std::size_t record_size);

/// The position update, or nothing below 14 bytes.
std::optional<ServerPos> parse_server_pos(std::span<const std::uint8_t> payload);

/// The spawn record of an actor (the spawn type from its NPC and corpse flags). Values beyond a
/// packed field's range are limited to it; a name is cut to 64 bytes.
std::vector<std::uint8_t> build_spawn(const Entity& actor);

/// The 22-byte position update of `pos` (heading 0 when absent); shorter forms are its prefixes.
std::vector<std::uint8_t> build_server_pos(const ServerPos& pos);

}  // namespace ov::entity
