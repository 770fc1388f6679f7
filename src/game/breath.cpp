/*
 * Computes a character's effective stamina, breath capacity and water breathing, turns them into a
 * maximum breath, and builds the drowning damage record. effective starts an Accumulator at the
 * profile's base stamina. It then adds worn items, the first food and drink carried, and each
 * buff, through count_item and add_effects. effective_with_types screens buffs by kind before
 * calling effective. Any data the sum cannot account for ends the computation with a reason string
 * instead of a partial result.
 */
#include "game/breath.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "game/endurance.hpp"

namespace ov::breath {
namespace {

constexpr std::int32_t kStamina = 7, kWaterBreathing = 14, kAllAttributes = 159, kCapacity = 246;
constexpr std::uint32_t kFood = 14, kDrink = 15;
constexpr std::uint8_t kPlainInstrument = 10;
constexpr std::uint8_t kIgnoredKind = 0, kCountedKind = 2;
constexpr std::uint8_t kWornEffectApplies = 2;

const char* const kMissingSpell = "active spell missing from source table";
const char* const kUnsupportedFormula = "unsupported breath-related spell formula";
const char* const kMissingCaster = "missing buff caster metadata";

// Spell ids 0, 65535 and 0xFFFFFFFF all mark an empty slot and add nothing.
bool no_spell(std::uint32_t spell) { return spell == 0 || spell == 65535 || spell == 0xFFFFFFFFu; }

bool breath_related(std::int32_t type) {
    return type == kStamina || type == kWaterBreathing || type == kAllAttributes || type == kCapacity;
}

// Keeps the running stamina inside the int32 range instead of wrapping on huge item or buff
// values.
void add_saturated(std::int32_t& to, std::int64_t v) {
    to = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{to} + v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

/// `value` scaled by level / recommended level, rounded to the nearest, halves away from zero.
std::int64_t scaled(std::int32_t value, std::uint32_t level, std::uint32_t recommended) {
    // Called only when level is below the recommended level, so recommended is at least 1. For
    // example, value 10 at level 25 of 50 gives k 5000, n 50000 and (50000 + 5000) / 10000 = 5;
    // value -7 at level 1 of 2 gives -(35000 + 5000) / 10000 = -4.
    const std::int64_t k = std::int64_t{level} * 10000 / recommended;
    const std::int64_t n = std::int64_t{value} * k;
    const std::int64_t q = ((n < 0 ? -n : n) + 5000) / 10000;
    return n < 0 ? -q : q;
}

/// One worn item, food or drink; the reason when it cannot be counted.
std::optional<std::string> count_item(const net::InvItem& item, std::uint32_t level, const char* missing,
                                      const SpellEffects& table, Accumulator& acc) {
    if (item.item_class != 0) return std::nullopt;
    if (!item.breath) return std::string(missing);
    const ItemStats& s = *item.breath;
    // Below the required level the item counts for nothing, its worn effect included.
    if (level < s.required_level) return std::nullopt;
    add_saturated(acc.stamina,
                  level >= s.recommended_level ? s.stamina : scaled(s.stamina, level, s.recommended_level));
    // The worn effect goes through add_effects at its own level with instrument 0, so a missing
    // spell or unsupported formula fails the item.
    if (s.worn_effect_type == kWornEffectApplies && s.worn_effect > 0)
        return add_effects(table, static_cast<std::uint32_t>(s.worn_effect), s.worn_effect_level, 0, acc);
    return std::nullopt;
}

const net::InvItem* item_at(const inventory::State& inv, std::uint32_t slot) {
    const auto it = inv.items.find(slot);
    return it == inv.items.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::string> add_effects(const SpellEffects& table, std::uint32_t spell, std::uint32_t level,
                                       std::uint8_t instrument, Accumulator& acc) {
    if (no_spell(spell)) return std::nullopt;
    const auto it = table.by_spell.find(spell);
    if (it == table.by_spell.end()) return std::string(kMissingSpell);
    for (const Effect& e : it->second) {
        // Non-breath effects are skipped before slot_value, so their formulas never cause a
        // failure.
        if (!breath_related(e.effect_id)) continue;
        const auto v = endurance::slot_value(e.base, e.max, e.formula, level);
        if (!v) return std::string(kUnsupportedFormula);
        switch (e.effect_id) {
            case kStamina:
            case kAllAttributes:
                if (instrument > kPlainInstrument) return std::string("bard stat scaling requires original comparison");
                add_saturated(acc.stamina, *v);
                break;
            case kWaterBreathing:
                if (*v > 0) acc.water_breathing = true;
                break;
            // Reached only for capacity, which keeps the largest value from any source instead of
            // summing.
            default:
                acc.capacity = std::max(acc.capacity, *v);
                break;
        }
    }
    return std::nullopt;
}

std::uint32_t Effective::maximum(std::uint32_t race) const {
    // Races 128 and 330 have fixed maximums regardless of stamina and capacity.
    if (race == 128) return 127;
    if (race == 330) return 256;
    const std::int64_t s = std::max(stamina, 1);
    const std::int64_t p = capacity > 0 ? capacity : 100;
    // For example, stamina 75 with no capacity gives t = 100 × 45 = 4500 and a maximum of 45.
    // Stamina 40 gives exactly 1000 and so 10, stamina 200 gives 170 capped at 100, and stamina 30
    // or less falls under 1000 and gives 10.
    const std::int64_t t = p * (s - 30);
    if (t < 1000) return 10;
    return static_cast<std::uint32_t>(std::min(p, t / 100));
}

Result<Effective> effective(const profile::Profile& profile, const inventory::State& inventory,
                            std::span<const character::Buff> entries,
                            const std::map<std::uint32_t, character::BuffLevel>& casters, const SpellEffects& table) {
    const auto base = static_cast<std::int32_t>(profile.stats[1]);
    // A base stamina that reads as negative after the cast to int32 fails rather than being
    // summed.
    if (base < 0) return fail("invalid base stamina");
    Accumulator acc{base, 0, false};
    const std::uint32_t level = profile.level;

    for (std::uint32_t slot = 0; slot <= 20; ++slot)
        if (const net::InvItem* item = item_at(inventory, slot))
            if (auto why = count_item(*item, level, "incomplete item stat fields", table, acc)) return fail(*why);

    bool food = false, drink = false;
    std::vector<std::uint32_t> carried;
    // Carried food and drink are searched in slots 22 to 29, then 251 to 330, in that order.
    for (std::uint32_t slot = 22; slot <= 29; ++slot) carried.push_back(slot);
    for (std::uint32_t slot = 251; slot <= 330; ++slot) carried.push_back(slot);
    for (const std::uint32_t slot : carried) {
        if (food && drink) break;
        const net::InvItem* item = item_at(inventory, slot);
        if (!item || item->item_class != 0) continue;
        // A class-0 item without breath stats fails even when it is not food or drink, since this
        // check comes before the type test.
        if (!item->breath) return fail("incomplete carried item stat fields");
        const std::uint32_t type = item->breath->item_type;
        if (type != kFood && type != kDrink) continue;
        bool& taken = type == kFood ? food : drink;
        // Only the first food and the first drink found count; the loop stops once both are taken.
        if (taken) continue;
        taken = true;
        if (auto why = count_item(*item, level, "incomplete carried item stat fields", table, acc)) return fail(*why);
    }

    if (!entries.empty()) {
        // Every buff needs caster data for its slot; with no casters at all the result fails at
        // once.
        if (casters.empty()) return fail(kMissingCaster);
        for (const character::Buff& b : entries) {
            const auto caster = casters.find(b.slot);
            if (caster == casters.end()) return fail(kMissingCaster);
            if (auto why = add_effects(table, b.spell, caster->second.caster_level, caster->second.modifier, acc))
                return fail(*why);
        }
    }
    // The summed stamina is clamped to 1..255 only here, after every source is added.
    return Effective{std::clamp(acc.stamina, 1, 255), acc.capacity, acc.water_breathing};
}

Result<Effective> effective_with_types(const profile::Profile& profile, const inventory::State& inventory,
                                       std::span<const character::Buff> buffs,
                                       const std::map<std::uint32_t, character::BuffLevel>& casters,
                                       const std::map<std::uint32_t, std::uint8_t>& kinds, const SpellEffects& table) {
    // Empty slots, kind-0 buffs and spells without breath-related effects are dropped. A
    // breath-related buff passes only with kind 2, caster data and an instrument modifier of
    // exactly 10, and any other case fails, including a buff with no recorded kind.
    std::vector<character::Buff> accepted;
    for (const character::Buff& b : buffs) {
        if (no_spell(b.spell)) continue;
        const auto kind = kinds.find(b.slot);
        if (kind != kinds.end() && kind->second == kIgnoredKind) continue;
        const auto spell = table.by_spell.find(b.spell);
        if (spell == table.by_spell.end()) return fail(kMissingSpell);
        if (std::none_of(spell->second.begin(), spell->second.end(),
                         [](const Effect& e) { return breath_related(e.effect_id); }))
            continue;
        if (kind == kinds.end() || kind->second != kCountedKind)
            return fail("breath-related buff type requires original comparison");
        const auto caster = casters.find(b.slot);
        if (caster == casters.end()) return fail(kMissingCaster);
        if (caster->second.modifier != kPlainInstrument)
            return fail("breath-related instrument scaling requires original comparison");
        accepted.push_back(b);
    }
    return effective(profile, inventory, accepted, casters, table);
}

Bytes drowning_packet(std::uint16_t spawn_id, std::uint32_t damage) {
    constexpr std::uint8_t kDrowningDamage = 251;
    ByteWriter w(31);
    // The fields add up to 31 bytes (2 + 4 + 4 + 12 + 1 + 4 + 2 + 2), with 251 as the damage type
    // byte at offset 22.
    w.u16(spawn_id).zeros(4).u32(damage).zeros(12).u8(kDrowningDamage).zeros(4).u16(0xFFFF).u16(0);
    return w.take();
}

}  // namespace ov::breath
