// Spell gem readiness: for each of the eight gems, when its spell may be cast again, the global
// recovery that holds every gem after a cast, the cast request awaiting the server, and the ready
// times of the spell timer groups. A cast request marks the gem and the recovery provisionally;
// the server's acknowledgements and the profile replace those times with the real ones. Times are
// client-clock milliseconds; sums saturate at the largest u64.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/spell_tables.hpp"

namespace ov::spell_ready {

inline constexpr std::size_t kGems = 8;
inline constexpr std::size_t kTimerGroups = 20;
/// How long a cast request holds its gem and the recovery before the server answers.
inline constexpr std::uint64_t kRequestHoldMs = 10000;
/// A memorised gem becomes ready one second after its recast time.
inline constexpr std::uint64_t kMemorizeExtraMs = 1000;

/// Memorise-spell message actions (server acknowledgements carry the same codes).
inline constexpr std::uint32_t kScribe = 0;
inline constexpr std::uint32_t kMemorize = 1;
inline constexpr std::uint32_t kForget = 2;
inline constexpr std::uint32_t kRefresh = 3;  ///< server to client only: the gem's spell was cast

/// 0 and 0xFFFFFFFF stand for "no spell".
constexpr bool usable(std::uint32_t spell) { return spell != 0 && spell != 0xFFFFFFFFu; }

struct Gem {
    bool active = false;
    std::uint32_t spell = 0;
    std::uint64_t ready_at = 0;
    bool operator==(const Gem&) const = default;
};

/// The last cast request not yet confirmed.
struct PendingCast {
    std::uint64_t gem = 0;  ///< 0..7
    std::uint32_t spell = 0;
    bool operator==(const PendingCast&) const = default;
};

struct Gems {
    std::array<Gem, kGems> gems{};
    std::uint64_t recovery_until = 0;  ///< no gem may be cast before it
    std::optional<PendingCast> pending;
    std::array<std::uint64_t, kTimerGroups> group_ready{};

    /// Everything back to ready: gems inactive, no request, no recovery, no group times.
    void reset();
    /// Milliseconds until `gem` may cast `spell`: the global recovery, and the gem's own time
    /// when it is active with this very spell. 0 for gem 8 and above and for spell 0.
    std::uint64_t remaining_ms(std::uint64_t gem, std::uint32_t spell, std::uint64_t now) const;
    /// Records a cast request; false (nothing changes) for a bad gem or spell or while not ready.
    bool requested(std::uint64_t gem, std::uint32_t spell, std::uint64_t now);
    /// Applies the server's memorise-spell message (action kMemorize, kForget or kRefresh) with
    /// the spell's timing when the table has it. True when a gem changed.
    bool acknowledged(std::uint32_t gem, std::uint32_t spell, std::uint32_t action, std::optional<Timing> timing,
                      bool bard, std::uint64_t now);
    /// A timer group's reuse from the server (start and end in seconds); false for group 0,
    /// groups of 20 and above and end before start.
    bool linked_update(std::uint32_t group, std::uint32_t start, std::uint32_t end, std::uint64_t now);
    /// Zone entry: gems from the profile's memorised spells and their remaining refresh times.
    /// The group times stay.
    void restore(const std::array<std::uint32_t, kGems>& spells, const std::array<std::uint32_t, kGems>& refresh_ms,
                 std::uint64_t now);
    /// Zone entry: each gem still refreshing holds its spell's timer group at least as long.
    void restore_groups(const std::array<std::uint32_t, kGems>& spells,
                        const std::array<std::uint32_t, kGems>& refresh_ms, const Timings& timings, std::uint64_t now);
};

/// a + b, the largest u64 when the sum does not fit.
constexpr std::uint64_t add_ms(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace ov::spell_ready
