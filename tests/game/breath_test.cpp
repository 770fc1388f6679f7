/*
 * Checks the breath rules: how stamina, a capacity bonus and the race give a maximum, the bytes of
 * a drowning packet, and how effective_with_types sums base stamina, worn items, food, drink,
 * buffs and worn effects into an Effective. Any input it cannot model yields an error string
 * instead of a value. The fixture fills a spell effect table once, and each failing case changes a
 * copy of the passing inputs.
 */
#include "game/breath.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ov::breath {
namespace {

TEST(BreathMaximum, StaminaCapacityAndRace) {
    const struct {
        std::int32_t stamina, capacity;
        std::uint32_t race, want;
    } cases[] = {
        {100, 0, 1, 70},    {255, 0, 1, 100},   {40, 0, 1, 10},    {35, 0, 1, 10},
        {255, 200, 1, 200}, {255, 0, 128, 127}, {10, 0, 330, 256}, {255, -50, 1, 100},
    };
    // The rows pin the result at 10 for low stamina, 200 with a capacity of 200, and 100 with a
    // negative capacity just as with none.
    for (const auto& c : cases)
        EXPECT_EQ((Effective{c.stamina, c.capacity, false}.maximum(c.race)), c.want) << c.stamina << " " << c.race;
}

TEST(BreathDrowning, PacketBytes) {
    // 31 bytes: 5 at offset 0 and 12 at offset 6, with the other bytes fixed.
    const Bytes want{5, 0, 0, 0, 0, 0, 12,   0, 0, 0, 0, 0,    0,    0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0xFB, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(drowning_packet(5, 12), want);
}

/// The inputs of the breath rules, copyable so that each case can change its own.
struct Inputs {
    profile::Profile p;
    inventory::State inv;
    std::vector<character::Buff> buffs;
    std::map<std::uint32_t, character::BuffLevel> casters;
    std::map<std::uint32_t, std::uint8_t> kinds;
    SpellEffects table;

    // Every field is passed through, so a copy of Inputs runs on its own state.
    Result<Effective> run() const { return effective_with_types(p, inv, buffs, casters, kinds, table); }
};

struct BreathInputs : ::testing::Test, Inputs {
    void SetUp() override {
        // stats[1] is the base stamina, and the level 20 is compared against item level
        // requirements.
        p.level = 20;
        p.stats[1] = 100;
        spell(900, {{7, 20, 0, 0}});     // stamina
        spell(901, {{14, 1, 0, 0}});     // water breathing
        spell(902, {{246, 200, 0, 0}});  // capacity
        spell(903, {{246, -50, 0, 0}});  // a negative capacity
        spell(904, {{0, 5, 0, 0}});      // nothing breath-related
        spell(905, {{7, 5, 0, 107}});    // a formula not modelled
    }
    // Fills effect slots from slot 0 in order and leaves the rest zeroed.
    void spell(std::uint32_t id, std::initializer_list<Effect> effects) {
        EffectSlots slots{};
        std::size_t i = 0;
        for (const Effect& e : effects) slots[i++] = e;
        table.by_spell[id] = slots;
    }
    static net::InvItem item(std::uint32_t slot, std::int32_t stamina, std::uint32_t type = 0,
                             std::uint32_t required = 0, std::uint32_t recommended = 0) {
        net::InvItem it;
        it.slot = slot;
        it.breath = ItemStats{stamina, required, recommended, type, 0, 0, 0};
        return it;
    }
};

TEST_F(BreathInputs, ItemsFoodAndDrink) {
    // Stamina 10 at recommended level 40 gives 5 at level 20.
    inv.items[3] = item(3, 10, 0, 0, 40);  // half its stamina at half its level
    inv.items[4] = item(4, 50, 0, 30);     // required level 30: nothing
    inv.items[24] = item(24, 7, 14);
    inv.items[26] = item(26, 9, 14);    // a second food: skipped
    inv.items[251] = item(251, 3, 15);  // the drink, from a bag
    auto r = run();
    ASSERT_TRUE(r) << r.error();
    // 100 base + 5 from item 3 + 7 food + 3 drink = 115; item 4 and the second food add nothing.
    EXPECT_EQ(*r, (Effective{100 + 5 + 7 + 3, 0, false}));

    // Removing the breath stats of an item is an error, and so is an item in slot 22 without them.
    inv.items[4].breath.reset();
    r = run();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "incomplete item stat fields");
    inv.items.erase(4);
    inv.items[22] = net::InvItem{};
    r = run();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "incomplete carried item stat fields");
}

TEST_F(BreathInputs, BuffsByKindCasterAndInstrument) {
    // Buffs are {slot, spell, ...}; spell 900 adds 20 stamina, 901 gives water breathing and 902 a
    // capacity of 200.
    buffs = {{0, 900, 0}, {1, 901, 0}, {2, 902, 0}, {3, 904, 0}, {4, 65535, 0}, {5, 903, 0}};
    for (std::uint32_t k = 0; k <= 5; ++k) {
        kinds[k] = 2;
        casters[k] = {30, 10};
    }
    kinds.erase(3);  // no breath effect: needs no kind and no caster
    casters.erase(3);
    auto r = run();
    ASSERT_TRUE(r) << r.error();
    // The capacity stays 200 even with the -50 buff in slot 5.
    EXPECT_EQ(*r, (Effective{120, 200, true}));

    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
        const char* reason;
    } cases[] = {
        {"kind 1", [](Inputs& t) { t.kinds[0] = 1; }, "breath-related buff type requires original comparison"},
        {"no caster", [](Inputs& t) { t.casters.erase(1); }, "missing buff caster metadata"},
        {"instrument", [](Inputs& t) { t.casters[2].modifier = 12; },
         "breath-related instrument scaling requires original comparison"},
        {"unknown spell",
         [](Inputs& t) {
             t.buffs.push_back({6, 999, 0});
         },
         "active spell missing from source table"},
        {"formula",
         [](Inputs& t) {
             t.buffs.push_back({0, 905, 0});
         },
         "unsupported breath-related spell formula"},
        {"negative stamina", [](Inputs& t) { t.p.stats[1] = 0x80000000u; }, "invalid base stamina"},
    };
    for (const auto& c : cases) {
        // Slicing copies only the Inputs part, so each case starts from the passing inputs above.
        Inputs copy = static_cast<const Inputs&>(*this);
        c.change(copy);
        const auto failed = copy.run();
        ASSERT_FALSE(failed) << c.what;
        EXPECT_EQ(failed.error(), c.reason) << c.what;
    }
    // With kind 0 the stamina buff no longer counts, so only the base 100 is left.
    kinds[0] = 0;  // kind 0 is left out whatever it holds
    r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->stamina, 100);
}

TEST_F(BreathInputs, WornEffectsAndBardScaling) {
    inv.items[1] = item(1, 0);
    // A worn effect of type 2 adds its spell's effects, here water breathing.
    inv.items[1].breath->worn_effect = 901;
    inv.items[1].breath->worn_effect_type = 2;
    auto r = run();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->water_breathing);
    Accumulator acc;
    // A modifier of 11 on a stamina spell is reported as bard scaling; spell 0 adds nothing and
    // gives no error.
    EXPECT_EQ(add_effects(table, 900, 1, 11, acc), "bard stat scaling requires original comparison");
    EXPECT_EQ(add_effects(table, 0, 1, 10, acc), std::nullopt);
}

}  // namespace
}  // namespace ov::breath
