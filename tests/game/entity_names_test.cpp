/*
 * Exercises the name and appearance helpers: turning raw actor names into display names, class and
 * race name tables, consider colours by level gap, race model codes and their fallbacks,
 * appearance keys, origin offsets, and World's name lookups. Each test builds its inputs directly,
 * either plain values or Entity objects written straight into a fresh World's actors map, and
 * compares the returned strings, optionals, colour triples or spawn ids with literal expectations.
 * No World or other state is shared between tests.
 */
#include "game/entity_names.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/appearance_origin.hpp"

namespace ov::entity {
namespace {

TEST(ActorNames, CleanName) {
    // Trailing digits are dropped and underscores become spaces: "a_rat023" loses "023", and
    // "a_rat" becomes "a rat".
    EXPECT_EQ(clean_name("a_rat023"), "a rat");
    // The last character is an underscore, not a digit, so nothing is dropped; digits inside the
    // name stay and both underscores become spaces.
    EXPECT_EQ(clean_name("Guard_01_"), "Guard 01 ");
    // A name made only of digits cleans to an empty string.
    EXPECT_EQ(clean_name("123"), "");
    EXPECT_EQ(clean_name(" Bob__7 "), " Bob  7 ");  // a trailing space stops the dropping
    // The literal is split so that "\xA9" and "9" stay two characters; written together they would
    // form one hex escape. Only the trailing "9" goes, and the multibyte sequence survives whole.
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
    // A set counts distinct names, so any two ids 1 through 16 sharing a name would leave fewer
    // than 16; ids 0 and 17 fall outside and get the default.
    std::set<std::string_view> names;
    for (int c = 1; c <= 16; ++c) names.insert(class_name(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(names.size(), 16u);
}

TEST(ActorNames, RaceNames) {
    std::set<std::string_view> names;
    // The named ids are 1 to 12 plus three outside that run (128, 130, 330).
    for (std::uint32_t race : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 128u, 130u, 330u}) {
        EXPECT_NE(race_name(race), "Unknown") << race;
        names.insert(race_name(race));
    }
    // Fifteen distinct names for fifteen ids means no two listed races share a name.
    EXPECT_EQ(names.size(), 15u);
    // Each of these sits just outside a named range.
    for (std::uint32_t other : {0u, 13u, 129u, 331u}) EXPECT_EQ(race_name(other), "Unknown") << other;
}

TEST(ConsiderColour, AcrossLevels) {
    const std::array<float, 3> grey{0.6f, 0.6f, 0.6f}, light_blue{0.45f, 0.8f, 1.0f}, blue{0.25f, 0.45f, 1.0f},
        yellow{1.0f, 0.92f, 0.0f}, red{0.9f, 0.13f, 0.13f}, even{0.95f, 0.95f, 0.95f}, unknown{0.8f, 0.8f, 0.8f};
    struct Case {
        std::uint8_t player, target;
        std::array<float, 3> colour;
    };
    // Each case is player level, target level, expected colour, placed on both sides of the colour
    // steps. At level 9, target 3 is grey, 4 light blue and 6 blue; at level 50 the steps fall at
    // 31, 35 and 36. A target of level 0 is unknown for any player level. At level 5, target 7 is
    // yellow and 8 is red.
    const Case cases[] = {
        {9, 4, light_blue}, {9, 3, grey},         {9, 6, blue},           {50, 31, grey},         {50, 35, light_blue},
        {50, 36, blue},     {8, 5, blue},         {8, 4, grey},           {5, 0, unknown},        {5, 7, yellow},
        {5, 8, red},        {5, 5, even},         {0, 0, unknown},        {0, 1, yellow},         {1, 255, red},
        {255, 1, grey},     {255, 234, grey},     {255, 235, light_blue}, {255, 239, light_blue}, {255, 240, blue},
        {10, 3, grey},      {10, 5, light_blue},  {10, 6, blue},          {31, 19, grey},         {31, 22, light_blue},
        {54, 34, grey},     {54, 39, light_blue}, {54, 40, blue},         {56, 35, grey},         {16, 8, grey},
    };
    // Levels are cast to int so a failing uint8_t prints as a number, not a character.
    for (const Case& c : cases)
        EXPECT_EQ(con_color(c.player, c.target), c.colour) << int{c.player} << " vs " << int{c.target};
}

TEST(RaceModel, TableFirstThenTheRaceUnderAnotherGender) {
    EXPECT_EQ(race_model(71, 1), "huf");  // even though the table has a row for (71, 1)
    EXPECT_EQ(race_model(71, 0), "qcm");
    EXPECT_EQ(race_model(71, 2), "qcf");
    EXPECT_EQ(race_model(71, 7), "qcm");  // no row: race 71's male code
    EXPECT_EQ(race_model(1, 0), "hum");
    EXPECT_EQ(race_model(1, 1), "huf");
    EXPECT_EQ(race_model(1, 2), "hum");  // no row for (1, 2): the male code
    EXPECT_EQ(race_model(13, 2), "avi");
    EXPECT_EQ(race_model(13, 0), "avi");   // one model for every gender
    EXPECT_EQ(race_model(240, 0), "tpn");  // the fixed code, not the table's (240, 0)
    EXPECT_EQ(race_model(240, 1), "tpn");
    EXPECT_EQ(race_model(240, 2), "tpn");  // the table's row
    // Race 240 answers genders 0 to 2 but has nothing for gender 3.
    EXPECT_EQ(race_model(240, 3), std::nullopt);
    EXPECT_EQ(race_model(0, 0), std::nullopt);
    // Race ids 0 and 400 fall outside every table row and fallback.
    EXPECT_EQ(race_model(400, 0), std::nullopt);
    EXPECT_EQ(race_model(32, 5), std::nullopt);  // neither a row nor a fallback
    // For each of these races, gender 3 has no row and yields the male code, while gender 1 yields
    // the same code ending in 'f'.
    const std::pair<std::uint32_t, std::string_view> given[] = {{2, "bam"},  {4, "elm"}, {5, "him"}, {6, "dam"},
                                                                {7, "ham"},  {8, "dwm"}, {9, "trm"}, {10, "ogm"},
                                                                {11, "hom"}, {12, "gnm"}};
    for (auto [race, male] : given) {
        EXPECT_EQ(race_model(race, 3), male);
        std::string female(male);
        // The female code is the male one with its last letter swapped, e.g. "bam" becomes "baf".
        female.back() = 'f';
        EXPECT_EQ(race_model(race, 1), female);
    }
}

TEST(RaceModel, FallbackRowsCoverTheListedRaces) {
    // Gender 9 has no table row for any race, so every answer below is the fallback's.
    int with_row = 0, none = 0;
    std::set<std::string> codes;
    for (std::uint32_t race = 1; race <= 367; ++race) {
        if (race == 71 || race == 240) continue;  // their own rules
        if (auto m = race_model(race, 9)) {
            ++with_row;
            codes.insert(*m);
            EXPECT_EQ(m->size(), 3u) << race;
        } else {
            ++none;
        }
    }
    // Counting race 71 gives 167 races with a model and, counting race 240, 200 without; 167 + 200
    // = 367, the whole range walked.
    EXPECT_EQ(with_row + 1, 25 + 142);  // with race 71
    EXPECT_EQ(none + 1, 200);           // with race 240
    // The 166 codes found give 163 distinct strings, so three pairs of races share a code, as the
    // three equalities below show.
    EXPECT_EQ(codes.size(), 24u + 139u);
    // These races fall inside the walked range but have no fallback.
    for (std::uint32_t race : {29u, 32u, 35u, 58u, 62u}) EXPECT_EQ(race_model(race, 9), std::nullopt) << race;
    EXPECT_EQ(race_model(15, 9), "brm");
    EXPECT_EQ(race_model(15, 1), "brf");
    EXPECT_EQ(race_model(21, 9), race_model(30, 9));
    EXPECT_EQ(race_model(34, 9), race_model(260, 9));
    EXPECT_EQ(race_model(60, 9), race_model(367, 9));
}

TEST(AppearanceKey, VariantsByRace) {
    Entity e;
    e.race = 2;
    e.equipment[0] = 150;
    EXPECT_EQ(e.appearance_key(), "bam");  // head material 100 or more: no head number
    e.equipment[0] = 4;
    e.face = 3;
    e.texture = 7;  // ignored for player races
    e.equipment[1] = 16;
    // The key appends face after '~', equipment[0] after '^' and equipment[1] after '!'.
    EXPECT_EQ(e.appearance_key(), "bam~3^4!16");
    e.equipment[1] = 17;
    // With equipment[1] at 17 the '!' part disappears, while 16 kept it.
    EXPECT_EQ(e.appearance_key(), "bam~3^4");

    Entity beast;
    beast.race = 13;
    beast.gender = 2;
    beast.texture = 2;
    beast.helm = 5;
    beast.equipment[0] = 9;  // not read for other races
    // For this race the key appends texture after '@' and helm after '^'.
    EXPECT_EQ(beast.appearance_key(), "avi@2^5");
    beast.texture = 100;
    beast.helm = 120;
    // Texture 100 and helm 120 both drop out, leaving only the model code.
    EXPECT_EQ(beast.appearance_key(), "avi");

    Entity unknown;
    unknown.race = 32;
    unknown.gender = 5;  // no model: drawn as a human
    unknown.tints[0] = 0xFF123456;
    // Tints follow '$' as eight lowercase hex digits each: nine tints give 72 digits, "ff123456"
    // plus 64 zeros.
    EXPECT_EQ(unknown.appearance_key(), "hum$ff123456" + std::string(64, '0'));
}

TEST(OriginOffset, ByRaceAndSize) {
    auto r1 = appearance::server_origin_offset(1, 6.0f);
    // For race 1 at size 6 the offset is 6 × 0.625 = 3.75.
    EXPECT_FLOAT_EQ(r1.offset, 3.75f);
    EXPECT_FLOAT_EQ(r1.factor, 3.125f);
    auto r8 = appearance::server_origin_offset(8, 4.0f);
    EXPECT_FLOAT_EQ(r8.offset, 0.56f);
    EXPECT_FLOAT_EQ(r8.factor, 0.7f);
    // Race 8 falls back to size 4 when the given size is zero, too large or NaN; 999 is kept as
    // given.
    EXPECT_EQ(appearance::usable_size(8, 0.0f), 4.0f);
    EXPECT_EQ(appearance::usable_size(8, 2000.0f), 4.0f);
    EXPECT_EQ(appearance::usable_size(8, std::nanf("")), 4.0f);
    EXPECT_EQ(appearance::usable_size(8, 999.0f), 999.0f);
    // Size 1000 is already too large; the default depends on the race, here 5 for race 330 and 6
    // for race 500.
    EXPECT_EQ(appearance::usable_size(330, 1000.0f), 5.0f);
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
    // Lookup trims the query and ignores case, so " Bob " finds "bob".
    ASSERT_NE(w.by_name(" Bob "), nullptr);
    EXPECT_EQ(w.by_name(" Bob ")->spawn_id, 1);
    // A query longer than a stored name does not match it.
    EXPECT_EQ(w.by_name("bobb"), nullptr);
    EXPECT_EQ(w.by_name("ORC_PAWN01")->spawn_id, 2);
    // living_player_by_name skips the NPC and the dead actor that by_name would return.
    EXPECT_EQ(w.living_player_by_name("orc_pawn01"), nullptr);
    EXPECT_EQ(w.living_player_by_name("carla"), nullptr);
    EXPECT_EQ(w.living_player_by_name("BOB")->spawn_id, 1);

    EXPECT_EQ(w.rename(" Bob ", "x"), std::nullopt);  // the old name is not trimmed
    EXPECT_EQ(w.find(1)->name, "bob");
    // The rename returns the spawn id of the renamed actor.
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
    // Queries compare against cleaned names, so "a_rat023" reads "a rat" and "pirate01" reads
    // "pirate". From the origin, 7 is 3 away, 6 is 5 away and 5 is 10 away.
    EXPECT_EQ(w.nearest_named("rat", 0, 0, 0), 7);  // exact match, nearest
    // From (0, 0, 10), actor 7 is 7 away, actor 6 about 11.2 and actor 5 about 14.1.
    EXPECT_EQ(w.nearest_named(" RAT ", 0, 0, 10), 7);
    // From (0, 6, 0), actor 6 is 1 away and actor 7 about 6.7.
    EXPECT_EQ(w.nearest_named("rat", 0, 6, 0), 6);  // 'pirate' holds it too
    EXPECT_EQ(w.nearest_named("a rat", 0, 0, 0), 5);
    EXPECT_EQ(w.nearest_named("a_rat", 0, 0, 0), std::nullopt);  // display names have spaces
    EXPECT_EQ(w.nearest_named("   ", 0, 0, 0), std::nullopt);
    // A NaN origin makes every distance NaN, so nothing is chosen.
    EXPECT_EQ(w.nearest_named("rat", std::nanf(""), 0, 0), std::nullopt);
    EXPECT_EQ(w.nearest_named("rats", 0, 0, 0), std::nullopt);  // longer than 'rat': must be equal

    add(9, "rat", 0, 0, -3);  // same distance as 7: the lower id wins
    add(4, "rat", 3, 0, 0);
    // Actors 4, 7 and 9 are each 3 from the origin; the tie goes to the lowest id, 4.
    EXPECT_EQ(w.nearest_named("rat", 0, 0, 0), 4);
    add(3, "rat", 1e30f, 0, 0);  // a score that overflows is skipped
    w.actors.erase(4);
    w.actors.erase(7);
    w.actors.erase(9);
    // With 4, 7 and 9 gone and 3 skipped, actor 6 at distance 5 beats actor 5 at distance 10.
    EXPECT_EQ(w.nearest_named("rat", 0, 0, 0), 6);
}

}  // namespace
}  // namespace ov::entity
