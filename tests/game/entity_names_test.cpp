#include "game/entity_names.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/appearance.hpp"

namespace ov::entity {
namespace {

TEST(ActorNames, CleanName) {
    EXPECT_EQ(clean_name("a_rat023"), "a rat");
    EXPECT_EQ(clean_name("Guard_01_"), "Guard 01 ");
    EXPECT_EQ(clean_name("123"), "");
    EXPECT_EQ(clean_name(" Bob__7 "), " Bob  7 ");  // a trailing space stops the dropping
    EXPECT_EQ(clean_name("Caf\xC3\xA9"
                         "9"),
              "Caf\xC3\xA9");
    EXPECT_EQ(clean_name(""), "");
}

TEST(ActorNames, ClassNames) {
    EXPECT_EQ(class_name(1), "Warrior");
    EXPECT_EQ(class_name(12), "Wizard");
    EXPECT_EQ(class_name(16), "Berserker");
    EXPECT_EQ(class_name(0), "Adventurer");
    EXPECT_EQ(class_name(17), "Adventurer");
    std::set<std::string_view> names;
    for (int c = 1; c <= 16; ++c) names.insert(class_name(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(names.size(), 16u);
}

TEST(ConsiderColour, AcrossLevels) {
    const std::array<float, 3> grey{0.6f, 0.6f, 0.6f}, light_blue{0.45f, 0.8f, 1.0f}, blue{0.25f, 0.45f, 1.0f},
        yellow{1.0f, 0.92f, 0.0f}, red{0.9f, 0.13f, 0.13f}, even{0.95f, 0.95f, 0.95f}, unknown{0.8f, 0.8f, 0.8f};
    struct Case {
        std::uint8_t player, target;
        std::array<float, 3> colour;
    };
    const Case cases[] = {
        {9, 4, light_blue}, {9, 3, grey},         {9, 6, blue},           {50, 31, grey},         {50, 35, light_blue},
        {50, 36, blue},     {8, 5, blue},         {8, 4, grey},           {5, 0, unknown},        {5, 7, yellow},
        {5, 8, red},        {5, 5, even},         {0, 0, unknown},        {0, 1, yellow},         {1, 255, red},
        {255, 1, grey},     {255, 234, grey},     {255, 235, light_blue}, {255, 239, light_blue}, {255, 240, blue},
        {10, 3, grey},      {10, 5, light_blue},  {10, 6, blue},          {31, 19, grey},         {31, 22, light_blue},
        {54, 34, grey},     {54, 39, light_blue}, {54, 40, blue},         {56, 35, grey},         {16, 8, grey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(con_color(c.player, c.target), c.colour) << int{c.player} << " vs " << int{c.target};
}

TEST(RaceModel, TableFirstThenBuiltInCodes) {
    const RaceTable empty;
    RaceTable table{{{71, 1}, "zzz"}, {{71, 0}, "tmm"},  {{1, 2}, "hnb"},
                    {{13, 0}, "wlf"}, {{240, 2}, "tpx"}, {{240, 0}, "ign"}};
    EXPECT_EQ(race_model(71, 1, table), "huf");  // even with a row for (71, 1)
    EXPECT_EQ(race_model(71, 0, table), "tmm");
    EXPECT_EQ(race_model(71, 0, empty), "hum");
    EXPECT_EQ(race_model(71, 7, empty), "hum");
    EXPECT_EQ(race_model(1, 2, table), "hnb");
    EXPECT_EQ(race_model(1, 2, empty), "hum");  // any gender but 1 takes the male code
    EXPECT_EQ(race_model(1, 1, empty), "huf");
    EXPECT_EQ(race_model(13, 0, table), "wlf");
    EXPECT_EQ(race_model(240, 0, table), "tpn");  // the fixed code, the table not asked
    EXPECT_EQ(race_model(240, 1, empty), "tpn");
    EXPECT_EQ(race_model(240, 2, empty), std::nullopt);
    EXPECT_EQ(race_model(240, 2, table), "tpx");
    EXPECT_EQ(race_model(0, 0, empty), std::nullopt);
    EXPECT_EQ(race_model(400, 0, empty), std::nullopt);
    EXPECT_EQ(race_model(368, 0, empty), std::nullopt);
    for (std::uint32_t race : {29u, 32u, 35u, 58u, 62u}) EXPECT_EQ(race_model(race, 0, empty), std::nullopt) << race;
    const std::pair<std::uint32_t, std::string_view> given[] = {{2, "bam"},  {4, "elm"}, {5, "him"}, {6, "dam"},
                                                                {7, "ham"},  {8, "dwm"}, {9, "trm"}, {10, "ogm"},
                                                                {11, "hom"}, {12, "gnm"}};
    for (auto [race, male] : given) {
        EXPECT_EQ(race_model(race, 0, empty), male);
        std::string female(male);
        female.back() = 'f';
        EXPECT_EQ(race_model(race, 1, empty), female);
    }
}

TEST(RaceModel, BuiltInRowsCoverTheListedRaces) {
    const RaceTable empty;
    int gendered = 0, single = 0, none = 0;
    std::set<std::string> single_codes;
    for (std::uint32_t race = 1; race <= 367; ++race) {
        auto m = race_model(race, 0, empty), f = race_model(race, 1, empty);
        if (race == 240) continue;  // fixed code, counted with the races without a row
        if (!m) {
            EXPECT_FALSE(f) << race;
            ++none;
        } else if (*m != *f) {
            ++gendered;
        } else {
            ++single;
            single_codes.insert(*m);
            EXPECT_EQ(m->size(), 3u);
        }
    }
    EXPECT_EQ(gendered, 25);
    EXPECT_EQ(single, 142);
    EXPECT_EQ(none + 1, 200);
    EXPECT_EQ(single_codes.size(), 139u);  // three pairs of races share a model
    EXPECT_EQ(race_model(21, 0, empty), race_model(30, 0, empty));
    EXPECT_EQ(race_model(34, 0, empty), race_model(260, 0, empty));
    EXPECT_EQ(race_model(60, 0, empty), race_model(367, 0, empty));
}

TEST(AppearanceKey, VariantsByRace) {
    const RaceTable races;
    Entity e;
    e.race = 2;
    e.equipment[0] = 150;
    EXPECT_EQ(e.appearance_key(races), "bam");  // head material 100 or more: no head number
    e.equipment[0] = 4;
    e.face = 3;
    e.texture = 7;  // ignored for player races
    e.equipment[1] = 16;
    EXPECT_EQ(e.appearance_key(races), "bam~3^4!16");
    e.equipment[1] = 17;
    EXPECT_EQ(e.appearance_key(races), "bam~3^4");

    Entity beast;
    beast.race = 13;
    beast.texture = 2;
    beast.helm = 5;
    beast.equipment[0] = 9;  // not read for other races
    EXPECT_EQ(beast.appearance_key(races), race_model(13, 0, races).value() + "@2^5");
    beast.texture = 100;
    beast.helm = 120;
    EXPECT_EQ(beast.appearance_key(races), race_model(13, 0, races).value());

    Entity unknown;
    unknown.race = 29;  // no model: drawn as a human
    unknown.tints[0] = 0xFF123456;
    EXPECT_EQ(unknown.appearance_key(races), "hum$ff123456" + std::string(64, '0'));
}

TEST(AppearanceKey, SkinAndTintKeys) {
    EXPECT_EQ(appearance::skin_cache_key("hum", 0, 0), "hum");
    EXPECT_EQ(appearance::skin_cache_key("hum", 3, 0), "hum~3");
    EXPECT_EQ(appearance::skin_cache_key("hum", 0, 2), "hum@2");
    EXPECT_EQ(appearance::skin_cache_key("hum", 3, 2), "hum~3@2");
    std::array<std::uint32_t, 9> tints;
    tints.fill(0xFF000000u);
    EXPECT_EQ(appearance::tint_cache_key("k", tints), "k");
    tints.fill(0x00123456u);
    EXPECT_EQ(appearance::tint_cache_key("k", tints), "k");
    tints[8] = 0x80ABCDEFu;
    EXPECT_EQ(appearance::tint_cache_key("k", tints), "k$" + std::string(64, '0') + "80abcdef");
}

TEST(OriginOffset, ByRaceAndSize) {
    auto r1 = appearance::server_origin_offset(1, 6.0f);
    EXPECT_FLOAT_EQ(r1.offset, 3.75f);
    EXPECT_FLOAT_EQ(r1.factor, 3.125f);
    auto r8 = appearance::server_origin_offset(8, 4.0f);
    EXPECT_FLOAT_EQ(r8.offset, 0.56f);
    EXPECT_FLOAT_EQ(r8.factor, 0.7f);
    EXPECT_FLOAT_EQ(appearance::server_origin_offset(49, 1.0f).factor, 9.0f);
    EXPECT_EQ(appearance::usable_size(8, 0.0f), 4.0f);
    EXPECT_EQ(appearance::usable_size(8, 2000.0f), 4.0f);
    EXPECT_EQ(appearance::usable_size(8, std::nanf("")), 4.0f);
    EXPECT_EQ(appearance::usable_size(8, 999.0f), 999.0f);
    EXPECT_EQ(appearance::usable_size(500, -1.0f), 6.0f);
}

TEST(NameLookups, ByNameAndRename) {
    World w;
    auto add = [&](std::uint16_t id, std::string name, bool npc = false, bool dead = false) {
        Entity e;
        e.spawn_id = id;
        e.name = std::move(name);
        e.npc = npc;
        e.dead = dead;
        w.actors[id] = e;
    };
    add(1, "bob");
    add(2, "Orc_pawn01", true);
    add(3, "Carla", false, true);
    ASSERT_NE(w.by_name(" Bob "), nullptr);
    EXPECT_EQ(w.by_name(" Bob ")->spawn_id, 1);
    EXPECT_EQ(w.by_name("bobb"), nullptr);
    EXPECT_EQ(w.by_name("ORC_PAWN01")->spawn_id, 2);
    EXPECT_EQ(w.living_player_by_name("orc_pawn01"), nullptr);
    EXPECT_EQ(w.living_player_by_name("carla"), nullptr);
    EXPECT_EQ(w.living_player_by_name("BOB")->spawn_id, 1);

    EXPECT_EQ(w.rename(" Bob ", "x"), std::nullopt);  // the old name is not trimmed
    EXPECT_EQ(w.find(1)->name, "bob");
    EXPECT_EQ(w.rename("BOB", " Robert_2 "), 1);
    EXPECT_EQ(w.find(1)->name, " Robert_2 ");  // an exact copy
}

TEST(NameLookups, NearestNamed) {
    World w;
    auto add = [&](std::uint16_t id, std::string name, float x, float y, float z) {
        Entity e;
        e.spawn_id = id;
        e.name = std::move(name);
        e.x = x;
        e.y = y;
        e.z = z;
        w.actors[id] = e;
    };
    add(5, "a_rat023", 10, 0, 0);
    add(6, "pirate01", 0, 5, 0);
    add(7, "Rat", 0, 0, 3);
    add(8, "123", 0, 0, 0);                         // empty display name never matches
    EXPECT_EQ(w.nearest_named("rat", 0, 0, 0), 7);  // exact match, nearest
    EXPECT_EQ(w.nearest_named(" RAT ", 0, 0, 10), 7);
    EXPECT_EQ(w.nearest_named("rat", 0, 6, 0), 6);  // 'pirate' holds it too
    EXPECT_EQ(w.nearest_named("a rat", 0, 0, 0), 5);
    EXPECT_EQ(w.nearest_named("a_rat", 0, 0, 0), std::nullopt);  // display names have spaces
    EXPECT_EQ(w.nearest_named("   ", 0, 0, 0), std::nullopt);
    EXPECT_EQ(w.nearest_named("rat", std::nanf(""), 0, 0), std::nullopt);
    EXPECT_EQ(w.nearest_named("rats", 0, 0, 0), std::nullopt);  // longer than 'rat': must be equal

    add(9, "rat", 0, 0, -3);  // same distance as 7: the lower id wins
    add(4, "rat", 3, 0, 0);
    EXPECT_EQ(w.nearest_named("rat", 0, 0, 0), 4);
    add(3, "rat", 1e30f, 0, 0);  // a score that overflows is skipped
    w.actors.erase(4);
    w.actors.erase(7);
    w.actors.erase(9);
    EXPECT_EQ(w.nearest_named("rat", 0, 0, 0), 6);
}

}  // namespace
}  // namespace ov::entity
