/*
 * Works out the maximum endurance from the profile's level and attributes, the worn items, one
 * food and one drink, and the spell effects of worn items and buffs. maximum gathers everything
 * into a Sum. count_item adds each item's attribute and bonus values, scaled down below the
 * recommended level, and records its worn effect; count_consumables picks the food and drink; each
 * buff adds its spell with its caster level and instrument modifier. apply_effects then adds each
 * effect's slot values from the spell effects table, the carried weight is checked against
 * strength, and base turns level and attributes into the figure the bonus is added to. Any step
 * that returns none or false makes the whole result none.
 */
#include "game/endurance.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "game/spell_tables.hpp"

namespace ov::endurance {
namespace {

constexpr std::uint32_t kMaxLevel = 60;
// Item types read from the item's breath record to tell a food from a drink.
constexpr std::uint32_t kFood = 14, kDrink = 15;
constexpr std::uint8_t kPlainInstrument = 10;
// The effect ids that feed the four attributes or the endurance bonus; apply_effects maps each one
// to its place.
constexpr std::int32_t kStrength = 4, kDexterity = 5, kAgility = 6, kStamina = 7, kAllAttributes = 159,
                       kEnduranceBonus = 190;
/// Effects that change endurance in ways this rule does not model.
constexpr std::int32_t kUnmodelledA = 262, kUnmodelledB = 382;

// Clamps to the 32-bit range, so adding many large item or effect values stops at the limit
// instead of overflowing.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
void add(std::int32_t& to, std::int64_t v) { to = saturate(std::int64_t{to} + v); }

// An effect to apply: its spell, the level its slot values are worked at, and the instrument
// modifier (0 for worn items).
struct Effect {
    std::uint32_t spell = 0;
    std::uint32_t level = 0;
    std::uint8_t instrument = 0;
};

/// What the items and effects add up to.
struct Sum {
    Attributes attributes{};
    std::int32_t bonus = 0;
    std::vector<Effect> effects;
};

/// `value` scaled by level / recommended level, rounded to the nearest, halves away from zero.
std::int64_t scaled(std::int32_t value, std::int64_t k) {
    // k is the level fraction in ten-thousandths. For example, value 7 with k 5000 gives n 35000
    // and q (35000+5000)/10000 = 4, and value -7 gives -4.
    const std::int64_t n = std::int64_t{value} * k;
    const std::int64_t q = (std::llabs(n) + 5000) / 10000;
    return n < 0 ? -q : q;
}

enum class ItemResult : std::uint8_t { Counted, Rejected };

/// Adds one worn item, food or drink; rejected when its stat records are missing.
ItemResult count_item(const net::InvItem& item, std::uint32_t level, Sum& sum) {
    // Items of any other class add nothing and are not rejected.
    if (item.item_class != 0) return ItemResult::Counted;
    // Both records are required even for an item that would add nothing, so one missing record
    // makes the whole maximum none.
    if (!item.breath || !item.endurance) return ItemResult::Rejected;
    const breath::ItemStats& b = *item.breath;
    const ItemStats& e = *item.endurance;
    // Below the required level the item adds nothing at all, not even its worn effect.
    if (level < b.required_level) return ItemResult::Counted;
    // The order matches Attributes, so the first four values index sum.attributes directly and the
    // fifth goes to the bonus.
    const std::int32_t values[5] = {e.strength, e.stamina, e.dexterity, e.agility, e.endurance};
    const bool full = level >= b.recommended_level;
    // For example, level 25 with recommended level 50 gives k 5000. At or above the recommended
    // level the full values are used and k is never computed, so a recommended level of 0 is never
    // divided by.
    const std::int64_t k = full ? 0 : std::int64_t{level} * 10000 / b.recommended_level;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int64_t v = full ? values[i] : scaled(values[i], k);
        add(i < 4 ? sum.attributes[i] : sum.bonus, v);
    }
    // Only worn effect type 2 is applied as a spell effect, at the item's effect level and with no
    // instrument.
    if (b.worn_effect_type == 2 && b.worn_effect > 0)
        sum.effects.push_back({static_cast<std::uint32_t>(b.worn_effect), b.worn_effect_level, 0});
    return ItemResult::Counted;
}

const net::InvItem* item_at(const inventory::State& inv, std::uint32_t slot) {
    // The cursor slot is served from the separately held cursor item when there is one; otherwise
    // it is looked up like any other slot.
    if (slot == net::kCursorSlot && inv.cursor) return &*inv.cursor;
    const auto it = inv.items.find(slot);
    return it == inv.items.end() ? nullptr : &it->second;
}

/// The first food and the first drink of the general slots, then of the bags.
bool count_consumables(const inventory::State& inv, std::uint32_t level, Sum& sum) {
    bool food = false, drink = false;
    auto visit = [&](std::uint32_t slot) {
        const net::InvItem* item = item_at(inv, slot);
        if (!item || item->item_class != 0) return true;
        // An ordinary item without a breath record stops the whole count, because its type cannot
        // be told.
        if (!item->breath) return false;
        const std::uint32_t type = item->breath->item_type;
        // taken names the food flag for a food and the drink flag otherwise; for any other type,
        // the next check returns before taken is used.
        bool& taken = type == kFood ? food : drink;
        if ((type != kFood && type != kDrink) || taken) return true;
        // Marked before counting, so every later item of the same type is skipped.
        taken = true;
        return count_item(*item, level, sum) == ItemResult::Counted;
    };
    // General slots 22..29 are searched before bag slots 251..330, and both loops stop once a food
    // and a drink have been found.
    for (std::uint32_t slot = 22; slot <= 29 && !(food && drink); ++slot)
        if (!visit(slot)) return false;
    for (std::uint32_t slot = 251; slot <= 330 && !(food && drink); ++slot)
        if (!visit(slot)) return false;
    return true;
}

bool apply_effects(const Sum& in, Attributes& attributes, std::int32_t& bonus, const breath::SpellEffects* table) {
    if (in.effects.empty()) return true;
    // Effects with no table, or an empty one, cannot be valued, so the result is none.
    if (!table || table->by_spell.empty()) return false;
    for (const Effect& e : in.effects) {
        const auto it = table->by_spell.find(e.spell);
        if (it == table->by_spell.end()) return false;
        for (const breath::Effect& slot : it->second) {
            const std::int32_t type = slot.effect_id;
            const bool relevant = type == kStrength || type == kDexterity || type == kAgility || type == kStamina ||
                                  type == kAllAttributes || type == kEnduranceBonus;
            // These ids make the result none even when modelled ids appear in the same spell.
            if (type == kUnmodelledA || type == kUnmodelledB) return false;
            if (!relevant) continue;
            // Instrument-scaled songs change these attributes in ways not modelled here.
            if (e.instrument > kPlainInstrument) return false;
            const auto v = slot_value(slot.base, slot.max, slot.formula, e.level);
            if (!v) return false;
            // The attribute indexes follow Attributes (strength, stamina, dexterity, agility), not
            // the effect id order. Only kEnduranceBonus reaches the default branch, because
            // relevant has already filtered the other ids.
            switch (type) {
                case kStrength:
                    add(attributes[0], *v);
                    break;
                case kStamina:
                    add(attributes[1], *v);
                    break;
                case kDexterity:
                    add(attributes[2], *v);
                    break;
                case kAgility:
                    add(attributes[3], *v);
                    break;
                case kAllAttributes:
                    for (std::int32_t& a : attributes) add(a, *v);
                    break;
                default:
                    add(bonus, *v);
                    break;
            }
        }
    }
    return true;
}

/// The carried weight in tenths, or none when an item lacks its record.
std::optional<std::uint64_t> carried_weight(const profile::Profile& profile, const inventory::State& inv) {
    std::uint64_t coins = 0;
    for (const std::uint32_t c : profile.coins) coins += c;
    // Coins of every kind weigh a quarter tenth each, truncated: 10 coins in total add 2.
    std::uint64_t total = coins / 4;
    // Only slots 0..30 and 251..340 add weight; other entries of the item map are ignored.
    auto in_range = [](std::uint32_t slot) { return slot <= 30 || (slot >= 251 && slot <= 340); };
    for (const auto& [slot, item] : inv.items) {
        if (!in_range(slot)) continue;
        if (!item.endurance) return std::nullopt;
        total += item.endurance->weight;
    }
    // The cursor item is added only when the item map lacks the cursor slot, so it is never
    // counted twice.
    if (inv.cursor && !inv.items.contains(net::kCursorSlot)) {
        if (!inv.cursor->endurance) return std::nullopt;
        total += inv.cursor->endurance->weight;
    }
    return total;
}

}  // namespace

std::uint32_t base(std::uint32_t level, const Attributes& attributes) {
    std::int64_t s = 0;
    // Each attribute is clamped to 1..255 before summing. The sum up to 800 adds a quarter to g,
    // the part above 400 adds three-eighths more, and the part above 800 adds five-sixteenths,
    // with each division truncated. For example, four attributes of 100 at level 10 give g 100 and
    // 150 + 3000/40 = 225.
    for (const std::int32_t a : attributes) s += std::clamp(a, 1, 255);
    const std::int64_t m = std::min<std::int64_t>(s, 800);
    std::int64_t g = m / 4;
    if (s > 400) g += (m - 400) / 8 + (m - 400) / 4;
    if (s > 800) g += (s - 800) / 16 + 2 * ((s - 800) / 8);
    const std::int64_t l = level;
    return static_cast<std::uint32_t>(15 * l + (3 * l * g) / 40);
}

std::optional<std::int32_t> slot_value(std::int32_t base, std::int32_t limit, std::int32_t formula,
                                       std::uint32_t level) {
    // A nonzero limit below the base makes the slot decreasing, and the sign then makes level
    // growth push the value down. For example, base 10, formula 102 and level 20 give 10 + 20 =
    // 30; formula 103 adds twice the level.
    const bool decreasing = limit != 0 && limit < base;
    const std::int64_t sign = decreasing ? -1 : 1;
    const std::int64_t b = std::llabs(std::int64_t{base});
    std::int64_t v = 0;
    if (formula == 0 || formula == 100)
        v = b;
    else if (formula == 101)
        v = (b + level / 2) * sign;
    else if (formula >= 102 && formula <= 105)
        v = (b + std::int64_t{level} * (formula - 101)) * sign;
    else
        return std::nullopt;
    // A nonzero limit caps the value, as a floor when the slot is decreasing and a ceiling
    // otherwise: base 10, limit 25, formula 102 and level 20 give 30, capped to 25.
    if (limit != 0) v = decreasing ? std::max<std::int64_t>(v, limit) : std::min<std::int64_t>(v, limit);
    // A negative base always yields a value of zero or below, whatever the formula and limit.
    if (base < 0) v = -std::llabs(v);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<std::uint32_t> maximum(const profile::Profile& profile, const inventory::State& inventory,
                                     std::span<const character::Buff> buffs,
                                     const std::map<std::uint32_t, character::BuffLevel>& casters,
                                     const breath::SpellEffects* effects) {
    const std::uint32_t level = profile.level;
    // Outside levels 1..60, or with the endurance block set, there is no maximum.
    if (level < 1 || level > kMaxLevel || profile.endurance_block != 0) return std::nullopt;
    // The profile's attributes are STR, STA, CHA, DEX, INT, AGI, WIS.
    Sum sum;
    const auto& st = profile.stats;
    // Takes STR, STA, DEX and AGI, in Attributes order, from profile indexes 0, 1, 3 and 5.
    sum.attributes = {saturate(st[0]), saturate(st[1]), saturate(st[3]), saturate(st[5])};

    // Slots 0..20 are counted as worn; any item among them missing its records makes the maximum
    // none.
    for (std::uint32_t slot = 0; slot <= 20; ++slot)
        if (const net::InvItem* item = item_at(inventory, slot))
            if (count_item(*item, level, sum) == ItemResult::Rejected) return std::nullopt;
    if (!count_consumables(inventory, level, sum)) return std::nullopt;

    for (const character::Buff& b : buffs) {
        // Each buff's caster level and instrument modifier come from its caster record, looked up
        // by the buff's slot; a buff without one gives none.
        const auto it = casters.find(b.slot);
        if (it == casters.end()) return std::nullopt;
        sum.effects.push_back({b.spell, it->second.caster_level, it->second.modifier});
    }
    // apply_effects reads sum as const and writes into these copies, starting from the item
    // totals.
    Attributes attributes = sum.attributes;
    std::int32_t bonus = sum.bonus;
    if (!apply_effects(sum, attributes, bonus, effects)) return std::nullopt;

    const auto weight = carried_weight(profile, inventory);
    // The weight allowed, in tenths, is ten times the strength clamped to 1..255, so strength 100
    // allows 1000. A heavier load, or one that cannot be weighed, gives none.
    if (!weight || *weight > 10u * static_cast<std::uint64_t>(std::clamp(attributes[0], 1, 255))) return std::nullopt;

    const std::int64_t total = std::int64_t{base(level, attributes)} + bonus;
    // The bonus may be negative, and a total below zero is returned as 0.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(total, 0));
}

}  // namespace ov::endurance
