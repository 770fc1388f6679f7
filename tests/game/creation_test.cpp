// The creation catalogue's shape, the draft's arithmetic, how deity and city follow the
// catalogue, the refusals, and the display names of deities, cities and zones.
#include "game/creation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/zone_names.hpp"

namespace {

using namespace ov;
using creation::Attributes;
using creation::Draft;

TEST(CreationDraft, BaseAttributesAndFreePoints) {
    // base(race, class) gives seven attributes; race 2 with class 1 is checked against a literal
    // row.
    EXPECT_EQ(creation::base(2, 1), (Attributes{113, 105, 87, 70, 70, 60, 55}));
    EXPECT_EQ(creation::free_points(1), 25u);
    EXPECT_EQ(creation::base(1, 0), creation::base(1, 1)) << "class 0 reads class 1's row";
    // Beyond the fourteen classes nothing is free and the row's points go to Strength.
    EXPECT_EQ(creation::free_points(15), 0u);
    // Class 15 has no free points, so its 20 go into Strength: 75 + 0 + 20.
    EXPECT_EQ(creation::base(1, 15), (Attributes{75 + 0 + 20, 85, 80, 75, 85, 75, 80}));
    // Class 99 reads the same row as class 16.
    EXPECT_EQ(creation::base(1, 99), creation::base(1, 16));
    // Race 200 is unknown and starts Strength at 75, and class 2 adds 5.
    EXPECT_EQ(creation::base(200, 2)[0], 75u + 5u) << "an unknown race starts at 75";
}

TEST(CreationDraft, PointsAreSpentWithinTheClassAllowance) {
    Draft d = Draft::make_default();
    // Thirty increments stop at 25, the free points of class 1.
    for (int i = 0; i < 30; ++i) d.adjust(0, true);
    EXPECT_EQ(d.points[0], 25u);
    d.adjust(1, true);
    EXPECT_EQ(d.points[1], 0u) << "all free points spent";
    d.adjust(1, false);
    EXPECT_EQ(d.points[1], 0u) << "nothing below 0";
    // Index 7 lies past the seven attributes, and Strength still reads base plus 25 afterwards.
    d.adjust(7, true);
    d.adjust(7, false);
    EXPECT_EQ(d.stats()[0], creation::base(1, 1)[0] + 25);

    // With race and class unchanged, only the gender moves and the spent points stay.
    d.set_identity(1, 1, true);
    EXPECT_EQ(d.points[0], 25u) << "only the gender changed";
    EXPECT_EQ(d.gender, 1u);
    d.set_identity(1, 2, true);
    // A class change resets every spent point.
    EXPECT_EQ(d.points, Attributes{}) << "a new class spends nothing";
}

TEST(CreationDraft, CyclingWraps) {
    const std::vector<std::uint32_t> list{3, 5, 9};
    // Going backward from the first entry, 3, wraps to the last, 9.
    EXPECT_EQ(creation::cycle(list, 3, false), 9u);
    EXPECT_EQ(creation::cycle(list, 4, true), 5u) << "not in the list: counts as the first";
    // An empty list returns the current value unchanged; a one-entry list gives its entry.
    EXPECT_EQ(creation::cycle({}, 4, true), 4u);
    EXPECT_EQ(creation::cycle(std::vector<std::uint32_t>{7}, 2, true), 7u);
}

TEST(CreationDraft, RefusalsInOrder) {
    Draft d = Draft::make_default();
    EXPECT_EQ(d.validate("Jo", 0), "Use a name of 4-15 letters.");
    EXPECT_EQ(d.validate("Abcdefghijklmnop", 0), "Use a name of 4-15 letters.");
    // The apostrophe is not a letter, so the name is refused although its length fits.
    EXPECT_EQ(d.validate("O'neil", 0), "Use a name of 4-15 letters.");
    d.race = 128;
    // Race 128 with a second argument of 0 is locked.
    EXPECT_EQ(d.validate("Brannoc", 0), "This race or class is locked in the current era.");
    d.race = 1;
    d.class_id = 15;
    // Class 15 stays locked even with a second argument of 1, unlike race 128 below.
    EXPECT_EQ(d.validate("Brannoc", 1), "This race or class is locked in the current era.");
}

TEST(CreationCatalogue, EmbeddedRowsHaveTheirShape) {
    const std::string_view text = creation::catalogue_text();
    // The embedded text is pinned by exact size and trailing newline, so any edit to the catalogue
    // must update these counts.
    EXPECT_EQ(text.size(), 3823u);
    EXPECT_EQ(text.back(), '\n');
    const auto rows = creation::catalogue();
    ASSERT_EQ(rows.size(), 304u) << "the text parses";
    // greater_equal finds the first pair that does not strictly rise; finding none proves the rows
    // are sorted and unique.
    EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) == rows.end())
        << "sorted, without duplicates";
    std::set<std::uint32_t> races, classes, deities, cities;
    for (const auto& r : rows) {
        races.insert(r[0]);
        classes.insert(r[1]);
        deities.insert(r[2]);
        cities.insert(r[3]);
    }
    // The expected sets are races 1 to 12 and 128, classes 1 to 14, deities 201 to 216 and 396,
    // and cities 0 to 12.
    std::set<std::uint32_t> want_races{128}, want_classes, want_deities{396}, want_cities;
    for (std::uint32_t i = 1; i <= 12; ++i) want_races.insert(i);
    for (std::uint32_t i = 1; i <= 14; ++i) want_classes.insert(i);
    for (std::uint32_t i = 201; i <= 216; ++i) want_deities.insert(i);
    for (std::uint32_t i = 0; i <= 12; ++i) want_cities.insert(i);
    EXPECT_EQ(races, want_races);
    EXPECT_EQ(classes, want_classes);
    EXPECT_EQ(deities, want_deities);
    EXPECT_EQ(cities, want_cities);
    EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), creation::Row{1, 1, 396, 1}));
    // Every race of the creation list offers a class, every offered class a deity and a city.
    for (std::uint32_t race : creation::kRaceIds) {
        SCOPED_TRACE(race);
        const auto offered = creation::classes(race);
        ASSERT_FALSE(offered.empty());
        // Each class offered to a race must have choices when no deity is fixed.
        for (std::uint32_t c : offered) EXPECT_FALSE(creation::choices(race, c, std::nullopt, 2).empty());
    }
}

TEST(CreationCatalogue, TextsThatAreNotRowsAreRefused) {
    struct Case {
        const char* text;
        const char* error_part;
    };
    // Each malformed text must fail with an error containing the listed fragment.
    const Case cases[] = {
        {"{}", "not an array"},
        {"[[1,1,201]]", "row 0 is not four numbers"},
        {"[[1,1,201,0],[1,-1,201,0]]", "row 1 holds a value"},
        {"[[1,1,201,4294967296]]", "row 0 holds a value"},
        {"[[1,1,201,0],", "invalid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = creation::parse_catalogue(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
    }
    // Rows out of order or repeated are put in order once.
    const auto parsed = creation::parse_catalogue("[[2,1,201,0],[1,1,201,0],[2,1,201,0]]");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (std::vector<creation::Row>{{1, 1, 201, 0}, {2, 1, 201, 0}}));
}

TEST(CreationDraft, DeityAndCityFollowTheCatalogue) {
    const Draft fresh = Draft::make_default();
    EXPECT_EQ(fresh.race, 1u);
    EXPECT_EQ(fresh.class_id, 1u);
    // A fresh draft is race 1, class 1, deity 396 and city 1.
    EXPECT_EQ(fresh.deity, 396u);
    EXPECT_EQ(fresh.city, 1u);

    Draft d = fresh;
    d.cycle_deity(true);
    EXPECT_EQ(d.deity, 201u) << "396 is last in the list: forward wraps to the first";
    d.set_identity(1, 3, false);
    EXPECT_EQ(d.deity, 201u) << "still allowed for the new class";
    d.deity = 211;
    d.set_identity(1, 3, false);
    // When the deity is no longer allowed, 396 is taken if allowed, otherwise the lowest allowed
    // id.
    EXPECT_EQ(d.deity, 201u) << "not allowed and 396 neither: the lowest allowed";
    d.set_identity(1, 12, false);
    EXPECT_EQ(d.deity, 396u) << "not allowed, 396 is";

    // A race whose rogues start in one of two cities.
    d.set_identity(2, 9, false);
    d.deity = 203;
    // For race 2, class 9 and deity 203, the allowed cities are 2 and 10, and normalizing picks 2.
    d.normalize_city();
    EXPECT_EQ(d.city, 2u);
    d.cycle_city(false);
    EXPECT_EQ(d.city, 10u) << "backward from the first gives the last";
    d.cycle_city(true);
    EXPECT_EQ(d.city, 2u);
    d.city = 7;
    d.cycle_city(true);
    // City 7 is not allowed and counts as the first, 2, so forward gives 10.
    EXPECT_EQ(d.city, 10u) << "a city not in the list counts as the first";
}

TEST(CreationDraft, ACompleteDraftPassesAndRace128NeedsTheExpansion) {
    Draft d = Draft::make_default();
    EXPECT_EQ(d.validate("Brannoc", 0), "Allocate every starting attribute point before creating.");
    // Twenty-five round-robin increments spend every free point, and a mixed-case name is
    // accepted.
    for (int i = 0; i < 25; ++i) d.adjust(static_cast<std::size_t>(i % 7), true);
    EXPECT_EQ(d.validate("mIXEDcase", 0), std::nullopt);
    d.face = 8;
    // Face 8 is refused and face 7 accepted.
    EXPECT_EQ(d.validate("Brannoc", 0), "Choose a valid classic appearance.");
    d.face = 7;
    d.city = 5;
    // City 5 matches no catalogue row for this race, class and deity.
    EXPECT_EQ(d.validate("Brannoc", 0), "Choose a supported race, class, deity and starting city.");

    Draft scaled = Draft::make_default();
    scaled.set_identity(128, 1, false);
    for (int i = 0; i < 25; ++i) scaled.adjust(0, true);
    EXPECT_EQ(scaled.validate("Sssarith", 0), "This race or class is locked in the current era.");
    // The same draft passes once the second argument is 1.
    EXPECT_EQ(scaled.validate("Sssarith", 1), std::nullopt);
}

TEST(CreationNames, DeitiesCitiesAndZones) {
    EXPECT_EQ(creation::deity_name(201), "Aurun");
    EXPECT_EQ(creation::deity_name(216), "Emberlyn");
    // Any id outside 201 to 216, 396 included, reads Agnostic.
    for (std::uint32_t other : {0u, 200u, 217u, 396u}) EXPECT_EQ(creation::deity_name(other), "Agnostic") << other;
    EXPECT_EQ(creation::city_name(1), "Tirvalen");
    EXPECT_EQ(creation::city_name(12), "Starloft");
    // City 13 lies past the table and reads Unknown.
    EXPECT_EQ(creation::city_name(13), "Unknown");

    // Zones without a name fall back to "Zone" and the id.
    EXPECT_EQ(zone_names::display_name(500), "Zone 500");
    EXPECT_EQ(zone_names::display_name(0), "Zone 0");
    EXPECT_EQ(zone_names::display_name(133), "Dunmere");
    // The two zones the built-in zone routes know as "dunmere" and "dunmere2".
    EXPECT_EQ(zone_names::display_name(1), "Dunmere Meadow");
    EXPECT_EQ(zone_names::display_name(2), "Dunmere Reach");
    std::set<std::string> named;
    for (std::uint32_t id = 1; id <= 189; ++id)
        if (zone_names::display_name(id) != "Zone " + std::to_string(id)) named.insert(zone_names::display_name(id));
    // Of ids 1 to 189, 122 have names of their own, all different.
    EXPECT_EQ(named.size(), 122u) << "122 zones with distinct names";
}

}  // namespace
