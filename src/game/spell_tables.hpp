// The two tables read from the spell data file "spells_us.txt" (one spell per line, fields
// separated by "^"): per-spell cast timings for the spell gems and disciplines, and per-spell
// effect slots for the breath, endurance and vision computations. Each table loads completely
// or not at all; the first bad line rejects it with a text naming the line, spell or field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.hpp"

namespace ov::spell_tables {

/// Files above this size are refused without being read.
inline constexpr std::uint64_t kMaxFileBytes = 32u * 1024 * 1024;

}  // namespace ov::spell_tables

namespace ov::spell_ready {

struct Timing {
    std::uint32_t recovery_ms = 0;  ///< global recovery after a cast (field 14)
    std::uint32_t recast_ms = 0;    ///< the gem's own recast (field 15)

    bool operator==(const Timing&) const = default;
};

struct Timings {
    std::unordered_map<std::uint32_t, Timing> by_spell;
    std::unordered_map<std::uint32_t, std::uint8_t> timer_groups;  ///< spell id -> 1..19
    std::unordered_map<std::uint32_t, std::uint8_t> reuse_groups;  ///< spell id -> 0..19

    static Result<Timings> load(const std::string& path);
    static Result<Timings> parse(std::string_view text);
};

}  // namespace ov::spell_ready

namespace ov::breath {

struct Effect {
    std::int32_t effect_id = 0;  ///< field 86 + slot
    // The values below are read only for the kinds some computation needs (see spell_tables.cpp)
    // and stay 0 for every other kind.
    std::int32_t base = 0;     ///< field 20 + slot
    std::int32_t max = 0;      ///< field 44 + slot
    std::int32_t formula = 0;  ///< field 70 + slot, never negative

    bool operator==(const Effect&) const = default;
};

inline constexpr std::size_t kEffectSlots = 12;
using EffectSlots = std::array<Effect, kEffectSlots>;

struct SpellEffects {
    std::unordered_map<std::uint32_t, EffectSlots> by_spell;

    static Result<SpellEffects> load(const std::string& path);
    static Result<SpellEffects> parse(std::string_view text);
};

}  // namespace ov::breath
