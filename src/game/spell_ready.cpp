/*
 * Keeps spell gem readiness in step with cast requests and server messages. requested holds the
 * gem and the global recovery for kRequestHoldMs and records the pending cast. acknowledged
 * replaces those holds with the real times from the spell's Timing, and remaining_ms reads them
 * back. restore rebuilds gems and recovery at zone entry, and restore_groups raises timer group
 * times from the same profile arrays.
 */
#include "game/spell_ready.hpp"

#include <algorithm>

namespace ov::spell_ready {

void Gems::reset() { *this = Gems{}; }

std::uint64_t Gems::remaining_ms(std::uint64_t gem, std::uint32_t spell, std::uint64_t now) const {
    if (gem >= kGems || spell == 0) return 0;
    std::uint64_t t = recovery_until;
    const Gem& g = gems[gem];
    // With recovery_until 5000, ready_at 8000 and now 6000 the result is 2000; a gem holding
    // another spell counts only the recovery.
    if (g.active && g.spell == spell) t = std::max(t, g.ready_at);
    return t > now ? t - now : 0;
}

bool Gems::requested(std::uint64_t gem, std::uint32_t spell, std::uint64_t now) {
    if (gem >= kGems || !usable(spell) || remaining_ms(gem, spell, now) != 0) return false;
    const std::uint64_t until = add_ms(now, kRequestHoldMs);
    gems[gem] = Gem{true, spell, until};
    recovery_until = until;
    // Replaces any earlier pending cast.
    pending = PendingCast{gem, spell};
    return true;
}

bool Gems::acknowledged(std::uint32_t gem, std::uint32_t spell, std::uint32_t action, std::optional<Timing> timing,
                        bool bard, std::uint64_t now) {
    if (gem >= kGems) return false;
    switch (action) {
        case kForget:
            gems[gem].active = false;
            return true;
        case kMemorize:
        case kRefresh: {
            if (!usable(spell)) return false;
            // A matching pending cast is cleared even when timing is missing and false is
            // returned.
            if (action == kRefresh && pending == PendingCast{gem, spell}) pending.reset();
            if (!timing) return false;
            const std::uint64_t recast = timing->recast_ms;
            const std::uint64_t wait = action == kMemorize ? recast + kMemorizeExtraMs : recast;
            gems[gem] = Gem{true, spell, add_ms(now, wait)};
            // The bard class has no global recovery after a song.
            if (action == kRefresh) recovery_until = bard ? now : add_ms(now, timing->recovery_ms);
            return true;
        }
        default:
            return false;
    }
}

bool Gems::linked_update(std::uint32_t group, std::uint32_t start, std::uint32_t end, std::uint64_t now) {
    if (group == 0 || group >= kTimerGroups || end < start) return false;
    // Widened to 64 bits before multiplying; start 100 and end 130 make the group ready 30000 ms
    // from now.
    group_ready[group] = add_ms(now, std::uint64_t{end - start} * 1000);
    return true;
}

void Gems::restore(const std::array<std::uint32_t, kGems>& spells, const std::array<std::uint32_t, kGems>& refresh_ms,
                   std::uint64_t now) {
    gems = {};
    recovery_until = 0;
    pending.reset();
    for (std::size_t i = 0; i < kGems; ++i) {
        // A gem with zero refresh time, or without a usable spell, is left inactive and so counts
        // as ready.
        if (usable(spells[i]) && refresh_ms[i] != 0) gems[i] = Gem{true, spells[i], add_ms(now, refresh_ms[i])};
    }
}

void Gems::restore_groups(const std::array<std::uint32_t, kGems>& spells,
                          const std::array<std::uint32_t, kGems>& refresh_ms, const Timings& timings,
                          std::uint64_t now) {
    for (std::size_t i = 0; i < kGems; ++i) {
        if (refresh_ms[i] == 0) continue;
        auto group = timings.timer_groups.find(spells[i]);
        if (group == timings.timer_groups.end() || group->second >= kTimerGroups) continue;
        auto& ready = group_ready[group->second];
        // Only raises a group's time, never shortens one set by linked_update.
        ready = std::max(ready, add_ms(now, refresh_ms[i]));
    }
}

}  // namespace ov::spell_ready
