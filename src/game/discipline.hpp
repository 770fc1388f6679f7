// Disciplines: the combat abilities the server teaches from combat skill tomes and lists for the
// player (the profile's 100 discipline ids). This module names a discipline from what the player
// typed, tells a combat skill tome from a spell scroll, and reads a discipline's reuse group and
// remaining reuse; using one is the discipline action's (actions/discipline_actions).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "game/discipline_reuse.hpp"

namespace ov::db {
struct Db;
}
namespace ov::net {
struct InvItem;
}

namespace ov::discipline {

inline constexpr std::size_t kLearned = 100;
using Learned = std::array<std::uint32_t, kLearned>;

inline constexpr const char* kUsage = "Usage: /discipline <learned name or spell ID>; /combatabilities opens the list.";
inline constexpr const char* kNotLearned = "That discipline is not in your server-supplied learned list.";
inline constexpr const char* kAmbiguous = "More than one learned discipline matches; use the full name or spell ID.";
inline constexpr const char* kNoMatch = "No learned discipline matches that name.";

/// An id that names a discipline: not 0, 0xFFFF or 0xFFFFFFFF (the list's empty marks).
constexpr bool usable(std::uint32_t id) { return id != 0 && id != 0xFFFF && id != 0xFFFFFFFFu; }

/// Whether `id` is a usable id of the learned list.
bool learned(const Learned& list, std::uint32_t id);

/// The discipline the player means by `text`: a learned spell id (decimal, an optional leading
/// "+"), else the learned discipline whose spell name equals the text or, failing that, the only
/// one whose name begins with it (ASCII case ignored). The error is the sentence for the chat log.
Result<std::uint32_t> resolve(const Learned& list, const db::Db* db, std::string_view text);

/// A combat skill tome: an ordinary item whose server detail field 56 is 20, named "Tome of ..."
/// or "Skill: ...". The spell learning refuses it as a scroll.
bool is_tome(const net::InvItem& item);

/// The reuse group 0..19 the spell timings give the discipline; none without timings or group.
std::optional<std::size_t> reuse_group(const db::Db* db, std::uint32_t id);

/// Milliseconds until the discipline's group is ready at `now_ms` (0 when ready); none when it
/// has no known group, so the client never holds it back.
std::optional<std::uint64_t> remaining_ms(const Reuse& reuse, const db::Db* db, std::uint32_t id, std::uint64_t now_ms);

/// Remaining milliseconds as whole seconds, rounded up (1001 ms is 2 s).
constexpr std::uint64_t whole_seconds(std::uint64_t ms) { return ms / 1000 + (ms % 1000 != 0); }

}  // namespace ov::discipline
