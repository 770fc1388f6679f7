/*
 * These tests cover how the endurance maximum is worked out. `base` turns a level and four
 * attributes into a base value. `slot_value` evaluates one effect formula. `maximum` adds up the
 * profile, worn items, the first food and drink, buffs scaled by their casters, worn effects and
 * carried weight. It returns nullopt whenever any of these inputs cannot be modelled. The fixture
 * builds a level-20 profile and compares each result with `base(20, attrs)` plus a bonus.
 */
#include "game/endurance.hpp"

#include <gtest/gtest.h>

#include "game/spell_tables.hpp"

namespace ov::endurance {
namespace {

// Each attribute is clamped to 1..255 before it counts, so all zeros at level 1 still give 15, and
// 900 gives the same as 255.
TEST(EnduranceBase, AttributeSumsAndTheirSteps) {
    EXPECT_EQ(base(1, {0, 0, 0, 0}), 15u) << "each attribute counts as at least 1";
    EXPECT_EQ(base(50, {75, 75, 75, 75}), 1031u);
    EXPECT_EQ(base(50, {255, 255, 255, 255}), 2313u);
    EXPECT_EQ(base(50, {900, 900, 900, 900}), 2313u) << "each attribute counts as at most 255";
}

// The second argument limits the result: 25 stays at 12, and the decreasing formula's -30 is
// raised to 8. An unknown formula (106) or a result beyond 32 bits gives nullopt.
TEST(EnduranceSlotValue, Formulas) {
    EXPECT_EQ(slot_value(10, 0, 101, 51), 35);
    EXPECT_EQ(slot_value(-10, 0, 0, 51), -10);
    EXPECT_EQ(slot_value(5, 0, 103, 10), 25);
    EXPECT_EQ(slot_value(5, 12, 103, 10), 12) << "limited";
    EXPECT_EQ(slot_value(20, 8, 102, 10), 8) << "decreasing: (20 + 10) x -1, then at least 8";
    EXPECT_EQ(slot_value(5, 0, 106, 10), std::nullopt);
    EXPECT_EQ(slot_value(2'000'000'000, 0, 105, 200'000'000), std::nullopt) << "beyond 32 bits";
}

// Builds an item whose endurance record holds the four attributes, bonus and weight. Its breath
// record holds only `attrs[1]` (stamina) and the required and recommended levels. Tests reset
// either record to model an item that lacks it.
net::InvItem item(std::uint32_t slot, Attributes attrs, std::int32_t bonus = 0, std::uint32_t required = 0,
                  std::uint32_t recommended = 0, std::uint32_t weight = 0) {
    net::InvItem it;
    it.slot = slot;
    it.endurance = ItemStats{attrs[0], attrs[1], attrs[2], attrs[3], bonus, weight, 0};
    it.breath = breath::ItemStats{attrs[1], required, recommended, 0, 0, 0, 0};
    return it;
}

struct EnduranceMaximum : ::testing::Test {
    profile::Profile p;
    inventory::State inv;
    std::vector<character::Buff> buffs;
    std::map<std::uint32_t, character::BuffLevel> casters;
    breath::SpellEffects table;

    void SetUp() override {
        p.level = 20;
        p.stats = {60, 60, 50, 60, 70, 60, 80};  // STR STA CHA DEX INT AGI WIS
    }
    // The table is passed by address, so spells added after SetUp are seen.
    std::optional<std::uint32_t> max() const { return maximum(p, inv, buffs, casters, &table); }
    // The sum is done in 64 bits and floored at 0, so a negative bonus cannot wrap the unsigned
    // result.
    std::uint32_t expected(Attributes a, std::int32_t bonus = 0) const {
        return static_cast<std::uint32_t>(std::max<std::int64_t>(std::int64_t{base(20, a)} + bonus, 0));
    }
    // Only effect slot 0 is filled; the other slots stay zeroed.
    void add_spell(std::uint32_t id, std::int32_t type, std::int32_t value) {
        breath::EffectSlots slots{};
        slots[0] = {type, value, 0, 0};
        table.by_spell[id] = slots;
    }
};

// The profile's STR, STA, DEX and AGI are all 60, so the plain result is `base` of four 60s.
// Levels 0 and 61, or any endurance block, give nullopt.
TEST_F(EnduranceMaximum, LevelBlockAndPlainProfile) {
    EXPECT_EQ(max(), expected({60, 60, 60, 60}));
    for (const std::uint8_t level : {0, 61}) {
        p.level = level;
        EXPECT_EQ(max(), std::nullopt) << int(level);
    }
    p.level = 20;
    p.endurance_block = 1;
    EXPECT_EQ(max(), std::nullopt);
}

// The worn item at slot 1 is scaled by 20/40: its bonus of 8 counts as 4.
TEST_F(EnduranceMaximum, WornItemsCountByLevel) {
    // Recommended level 40 at level 20: +10 gives 5, +3 gives 2 (1.5 rounds up), -3 gives -2.
    inv.items[1] = item(1, {3, 10, -3, 0}, 8, 0, 40);
    EXPECT_EQ(max(), expected({62, 65, 58, 60}, 4));
    // Required level above the player's: nothing, but no refusal either.
    inv.items[2] = item(2, {50, 50, 50, 50}, 0, 30);
    EXPECT_EQ(max(), expected({62, 65, 58, 60}, 4));
    // The required-level item still needs its breath record even though it adds nothing.
    inv.items[2].breath.reset();
    EXPECT_EQ(max(), std::nullopt) << "a worn item without its records";
    inv.items.erase(2);
    EXPECT_EQ(max(), expected({62, 65, 58, 60}, 4));
}

// Item types 14 and 15 mark food and drink. Only the first of each by slot counts: 4 + 2 stamina
// gives 66.
TEST_F(EnduranceMaximum, OnlyTheFirstFoodAndDrinkCount) {
    auto food = [](std::uint32_t slot, std::int32_t sta, std::uint32_t type) {
        net::InvItem it = item(slot, {0, sta, 0, 0});
        it.breath->item_type = type;
        return it;
    };
    inv.items[23] = food(23, 4, 14);
    inv.items[25] = food(25, 9, 14);    // a second food: skipped
    inv.items[251] = food(251, 2, 15);  // the drink, found in a bag
    inv.items[252] = food(252, 7, 15);
    EXPECT_EQ(max(), expected({60, 66, 60, 60}));
    inv.items[22] = item(22, {});
    inv.items[22].breath.reset();
    EXPECT_EQ(max(), std::nullopt) << "a carried item without its breath record";
}

// Spell 500 adds 12 stamina and 501 adds 5 to all four, giving 60 + 12 + 5 = 77 and 65 for the
// others. The worn effect 502 adds 40 to the bonus. Each buff's level comes from `casters`, keyed
// by buff slot.
TEST_F(EnduranceMaximum, BuffsAndWornEffects) {
    add_spell(500, 7, 12);    // stamina
    add_spell(501, 159, 5);   // all four
    add_spell(502, 190, 40);  // endurance bonus
    add_spell(503, 262, 1);   // not modelled
    buffs = {{0, 500, 10}, {3, 501, 10}};
    casters[0] = {30, 10};
    casters[3] = {30, 10};
    inv.items[5] = item(5, {});
    inv.items[5].breath->worn_effect = 502;
    inv.items[5].breath->worn_effect_type = 2;
    EXPECT_EQ(max(), expected({65, 77, 65, 65}, 40));

    casters[3].modifier = 11;  // an instrument-scaled song of a relevant effect
    EXPECT_EQ(max(), std::nullopt);
    casters[3].modifier = 10;
    casters.erase(0);
    EXPECT_EQ(max(), std::nullopt) << "a buff without its caster";
    casters[0] = {30, 10};
    inv.items[5].breath->worn_effect = 503;
    EXPECT_EQ(max(), std::nullopt) << "an effect not modelled";
    inv.items[5].breath->worn_effect = 999;
    EXPECT_EQ(max(), std::nullopt) << "an effect the table lacks";
    EXPECT_EQ(maximum(p, inv, {}, casters, nullptr), std::nullopt) << "effects without a table";
}

// Item weight 500 plus 400 coins at a quarter tenth each is exactly 600, which is allowed. Four
// more coins make 601 and overflow. Slot 400 is the bank and is skipped, while slot 300 is
// carried.
TEST_F(EnduranceMaximum, TooMuchWeight) {
    // Strength 60 carries 600 tenths; coins weigh a quarter tenth each.
    inv.items[22] = item(22, {}, 0, 0, 0, 500);
    p.coins = {100, 100, 100, 100};
    EXPECT_EQ(max(), expected({60, 60, 60, 60}));
    p.coins = {104, 100, 100, 100};
    EXPECT_EQ(max(), std::nullopt);
    p.coins = {};
    inv.items[400] = item(400, {}, 0, 0, 0, 5000);  // the bank is not carried
    EXPECT_EQ(max(), expected({60, 60, 60, 60}));
    inv.items[300] = item(300, {});
    inv.items[300].endurance.reset();
    EXPECT_EQ(max(), std::nullopt) << "a carried item without its weight";
}

}  // namespace
}  // namespace ov::endurance
