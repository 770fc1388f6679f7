// The Item Details rows: the masks and sizes spelled out, the rows of an item with few or many
// server fields, the flags, counts, container and spell effect rows, and the click timing.
#include "game/item_details_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ov {
namespace {

using item_details::Row;

/// An item whose server details have `count` fields, all absent but those given.
net::InvItem item_with(std::size_t count, const std::map<std::size_t, std::int64_t>& set) {
    net::InvItem i;
    i.item_id = 1052;
    i.name = "Ember Wand";
    item_details::Details d;
    d.fields.resize(count);
    for (const auto& [n, v] : set) d.fields.at(n) = v;
    i.details = d;
    return i;
}

std::optional<std::string> spells(std::uint32_t id) {
    if (id == 201) return "Spark";
    return std::nullopt;
}

/// The value of the first row with that label, or "(none)".
std::string value_of(const std::vector<Row>& rows, std::string_view label) {
    for (const auto& [l, v] : rows)
        if (l == label) return v;
    return "(none)";
}

TEST(ItemDetailsRows, MasksAndSizesAreSpelledOut) {
    using item_details::mask;
    EXPECT_EQ(mask(std::nullopt, item_details::kSlotNames), "Unavailable");
    EXPECT_EQ(mask(0, item_details::kSlotNames), "None");
    EXPECT_EQ(mask(24576, item_details::kSlotNames), "Primary Secondary");
    EXPECT_EQ(mask(1u << 21 | 1u << 22, item_details::kSlotNames), "Ammo Unknown bits 0x400000");
    EXPECT_EQ(mask(0x10001, item_details::kClassCodes), "WAR Unknown bits 0x10000");
    EXPECT_EQ(mask(0x8009, item_details::kRaceCodes), "HUM ELF WSP");

    const std::pair<std::optional<std::uint32_t>, std::string> sizes[] = {
        {std::nullopt, "Unavailable"}, {0, "Tiny"}, {2, "Medium"}, {4, "Giant"}, {5, "Size 5"}};
    for (const auto& [code, text] : sizes) EXPECT_EQ(item_details::size(code), text);
}

TEST(ItemDetailsRows, FewFieldsShowUnavailableAndNoneAtAllSaysSo) {
    net::InvItem bare = item_with(0, {});
    bare.details.reset();
    EXPECT_EQ(item_details::rows(bare, spells),
              (std::vector<Row>{{"Item ID", "1052"}, {"Details", "No server item details were supplied."}}));

    // Five fields, none of them read: every row unavailable, the five flag notes as one.
    const auto rows = item_details::rows(item_with(5, {}), spells);
    ASSERT_EQ(rows.size(), 38u);
    EXPECT_EQ(rows[0], (Row{"Item ID", "1052"}));
    EXPECT_EQ(rows[1], (Row{"Flags", "Some flags unavailable"}));
    EXPECT_EQ(rows[2], (Row{"Slots", "Unavailable"}));
    EXPECT_EQ(rows[5], (Row{"Weight / Size", "Unavailable / Unavailable"}));
    EXPECT_EQ(rows[6], (Row{"AC", "Unavailable"}));
    EXPECT_EQ(rows[32], (Row{"Damage shield", "Unavailable"}));
    EXPECT_EQ(rows[33], (Row{"Click effect", "Unavailable"}));
    EXPECT_EQ(rows[37], (Row{"Scroll spell", "Unavailable"}));
    for (const auto& [label, value] : rows) EXPECT_NE(label, "Charges");
}

TEST(ItemDetailsRows, AFullItemShowsItsFlagsStatisticsEffectsAndTiming) {
    // MAGIC and NO DROP; a flag between two missing fields keeps both notes.
    EXPECT_EQ(
        value_of(item_details::rows(item_with(159, {{38, 1}, {105, 0}, {7, 0}, {6, 1}, {132, 0}}), spells), "Flags"),
        "MAGIC | NO DROP");
    EXPECT_EQ(value_of(item_details::rows(item_with(159, {{105, 1}, {6, 1}, {132, 0}}), spells), "Flags"),
              "Some flags unavailable | LORE | Some flags unavailable");
    EXPECT_EQ(
        value_of(item_details::rows(item_with(159, {{38, 0}, {105, 0}, {7, 1}, {6, 1}, {132, 0}}), spells), "Flags"),
        "(none)");

    // A wand: slots from a negative field, weight in tenths, signed and plain values, unlimited
    // charges, a named click effect with its metadata and timing, and an unknown worn effect.
    net::InvItem wand =
        item_with(159, {{9, -1},    {52, 8},   {53, 0},  {5, 25},    {8, 1},       {21, 7},   {22, -3},   {23, 0},
                        {44, 30},   {50, 0},   {55, 1},  {134, 201}, {135, 4},     {137, 12}, {39, 3000}, {119, 10},
                        {144, 777}, {145, -1}, {146, 2}, {147, 3},   {139, 65535}, {149, -1}, {154, 0}});
    wand.count = -1;
    const auto rows = item_details::rows(wand, spells);
    EXPECT_EQ(value_of(rows, "Slots"), "Unavailable");
    EXPECT_EQ(value_of(rows, "Classes"), "RNG");
    EXPECT_EQ(value_of(rows, "Race"), "None");
    EXPECT_EQ(value_of(rows, "Weight / Size"), "2.5 / Small");
    EXPECT_EQ(value_of(rows, "STR"), "+7");
    EXPECT_EQ(value_of(rows, "STA"), "-3");
    EXPECT_EQ(value_of(rows, "AGI"), "(none)");
    EXPECT_EQ(value_of(rows, "Delay"), "30");
    EXPECT_EQ(value_of(rows, "Damage"), "(none)");
    EXPECT_EQ(value_of(rows, "Charges"), "Unlimited");
    EXPECT_EQ(value_of(rows, "Container"), "(none)");
    const auto click = std::find(rows.begin(), rows.end(), Row{"Click effect", "Spark (ID 201)"});
    ASSERT_NE(click, rows.end());
    EXPECT_EQ(click[1], (Row{"Effect metadata", "Level 12; secondary level ?; type 4"}));
    EXPECT_EQ(click[2], (Row{"Worn effect", "Spell #777 (ID 777)"}));
    EXPECT_EQ(click[3], (Row{"Effect metadata", "Level 3; secondary level 2; type ?"}));
    EXPECT_EQ(click[4], (Row{"Base cast time", "3.000 seconds"}));
    EXPECT_EQ(click[5], (Row{"Base recast", "10 seconds"}));
    EXPECT_EQ(click + 6, rows.end()) << "proc 65535, focus -1 and scroll 0 name no effect";

    // A click effect of 65535 has no row and no timing; -2 is unavailable, still without timing.
    for (const std::int64_t id : {65535, -2}) {
        const auto r = item_details::rows(item_with(159, {{134, id}, {39, 3000}, {119, 10}}), spells);
        EXPECT_EQ(value_of(r, "Click effect"), id == -2 ? "Unavailable" : "(none)");
        EXPECT_EQ(value_of(r, "Base cast time"), "(none)");
    }
}

TEST(ItemDetailsRows, StacksAndContainersHaveRowsOfTheirOwn) {
    net::InvItem rations = item_with(159, {{55, 1}});
    rations.stackable = true;
    rations.count = 20;
    const auto r = item_details::rows(rations, nullptr);
    EXPECT_EQ(value_of(r, "Stack count"), "20");
    EXPECT_EQ(value_of(r, "Charges"), "(none)");

    net::InvItem bag = item_with(159, {{97, 4}, {98, 2}});
    bag.item_class = 1;
    const auto b = item_details::rows(bag, nullptr);
    EXPECT_EQ(value_of(b, "Container"), "4 slots; maximum item size Medium");
    EXPECT_EQ(value_of(b, "Weight reduction"), "Unavailable");
}

}  // namespace
}  // namespace ov
