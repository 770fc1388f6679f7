/*
 * Tests the tracking list, where Tracking keeps the server's entries, a derived order, options, a
 * selection, a page, a status and one tracked spawn. update (or apply with a TrackingList event)
 * takes the list. apply_options then reorders and filters it, and only the Ranger class may sort
 * or hide colours. display_rows turns entries into named, coloured rows using the actors in a
 * World. select, begin, tick and removed drive the tracking of one spawn and return Notices. Free
 * functions cover consider categories, colours, the direction report and the chat commands that
 * change Options.
 */
#include "game/tracking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/entity.hpp"
#include "game/tracking_events.hpp"

namespace ov::tracking {
namespace {

// npc defaults the name to "a_rat01". pc reuses it at level 20 and then clears the npc flag.
entity::Entity npc(std::uint16_t id, std::uint8_t level, std::string name = "a_rat01") {
    entity::Entity e;
    e.spawn_id = id;
    e.level = level;
    e.npc = true;
    e.name = std::move(name);
    return e;
}

entity::Entity pc(std::uint16_t id, std::string name) {
    entity::Entity e = npc(id, 20, std::move(name));
    e.npc = false;
    return e;
}

struct TrackingList : ::testing::Test {
    entity::World actors;
    Tracking t;
    std::vector<std::uint16_t> ids() const {
        std::vector<std::uint16_t> out;
        for (const auto& e : t.entries) out.push_back(e.spawn_id);
        return out;
    }
    void add(entity::Entity e) { actors.actors[e.spawn_id] = std::move(e); }
    // ranger applies a sort with all players listed, under the Ranger class, so that sorting and
    // colour hiding take effect.
    void ranger(Sort sort, std::uint8_t hidden = 0) {
        t.apply_options({sort, Players::On, hidden}, kRangerClass, actors);
    }
};

// 1200 entries are sent, but only the first 1000 are expected to be kept, in server order, so the
// last id kept is 1000. Receiving the list sets the received status and resets the page to 0.
// Selection 5 survives because it is still listed.
TEST_F(TrackingList, KeepsTheFirst1000EntriesAndAListedSelection) {
    std::vector<Entry> list;
    for (std::uint16_t id = 1; id <= 1200; ++id) list.push_back(Entry{1.0f, id});
    t.selected = 5;
    t.page = 3;
    apply(t, connect::Event::TrackingList{list}, actors);
    EXPECT_EQ(t.entries.size(), 1000u);
    EXPECT_EQ(t.order.size(), 1000u);
    EXPECT_EQ(t.order.back(), 1000);
    EXPECT_EQ(t.status, kStatusReceived);
    EXPECT_EQ(t.page, 0u);
    EXPECT_EQ(t.selected, 5);

    // Selection 1100 lies past the kept entries and is dropped. An empty list empties the entries
    // but keeps the received status.
    t.selected = 1100;
    t.update(list);
    EXPECT_FALSE(t.selected) << "beyond the kept entries";
    t.update({});
    EXPECT_TRUE(t.entries.empty());
    EXPECT_EQ(t.status, kStatusReceived);
}

TEST_F(TrackingList, DistanceOrdersAndTheServersOrder) {
    // Entries are {distance, spawn id}: id 1 at 5, id 2 at 1 and id 3 at 3. Distance sorts
    // ascending to 2, 3, 1. The reverse sort gives 1, 3, 2, and Normal restores the server's 1, 2,
    // 3.
    t.update({{5, 1}, {1, 2}, {3, 3}});
    ranger(Sort::ReverseDistance);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{1, 3, 2}));
    ranger(Sort::Distance);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{2, 3, 1}));
    ranger(Sort::Normal);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{1, 2, 3}));
    // Class 2 is not Ranger, so the requested sort is replaced by Normal and stored that way.
    t.apply_options({Sort::Distance, Players::On, 0}, 2, actors);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{1, 2, 3})) << "only a Ranger sorts";
    EXPECT_EQ(t.options.sort, Sort::Normal);
}

// Players come first in both consider orders. Consider then lists NPCs from higher to lower level
// (10 before 5), and ReverseConsider from lower to higher.
TEST_F(TrackingList, ConsiderOrdersListPlayersThenNpcsByLevel) {
    add(npc(1, 5));
    add(pc(2, "Zed"));
    add(npc(3, 10));
    t.update({{0, 1}, {0, 2}, {0, 3}});
    ranger(Sort::Consider);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{2, 3, 1}));
    ranger(Sort::ReverseConsider);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{2, 1, 3}));

    t.update({{0, 9}, {0, 1}, {0, 3}});  // 9 has no actor and stays first
    ranger(Sort::Consider);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{9, 3, 1}));
    // With an empty World, sorting by consider has nothing to compare, and the previous order
    // stands.
    entity::World none;
    t.apply_options(t.options, kRangerClass, none);
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{9, 3, 1})) << "no actors: no change";
}

TEST(TrackingConsider, CategoriesByLevelDifference) {
    struct Case {
        std::uint8_t npc, player, category;
    };
    // Each case gives NPC level, player level and expected category. At player level 20, NPCs 3 or
    // more levels above are 4, 1 to 2 above are 3, equal is 2, and 19 down to 16 are 1. Level 14
    // is 5 and level 11 is 0. The other rows check the same boundaries at other player levels.
    const Case cases[] = {
        {23, 20, 4},
        {22, 20, 3},
        {21, 20, 3},
        {20, 20, 2},
        {19, 20, 1},
        {17, 20, 1},
        {16, 20, 1},  // d = -4 but at
                      // least 3/4 of the
                      // player's level
        {14, 20, 5},  // 14 - 15 - 3 = -4
        {11, 20, 0},  // 11 - 15 - 3 = -7
        {1, 7, 0},
        {4, 8, 5},
        {3, 8, 0},
        {4, 60, 0},
        {44, 60, 5},
        {46, 61, 1},
        {45, 61, 5},
        {40, 61, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(consider_category(c.npc, c.player), c.category) << int(c.npc) << " for " << int(c.player);
    // Categories 0 to 5 map to these fixed RGB colours; category 4 is also the colour of the
    // level-23 rat seen by a level-20 player below.
    EXPECT_EQ(category_color(0), (Color{0.0f, 0.9f, 0.0f}));
    EXPECT_EQ(category_color(1), (Color{0.25f, 0.45f, 1.0f}));
    EXPECT_EQ(category_color(2), (Color{0.95f, 0.95f, 0.95f}));
    EXPECT_EQ(category_color(3), (Color{1.0f, 0.92f, 0.0f}));
    EXPECT_EQ(category_color(4), (Color{0.9f, 0.13f, 0.13f}));
    EXPECT_EQ(category_color(5), (Color{0.0f, 0.9f, 0.9f}));
}

// A row holds display name, distance, colour, spawn id and level. Dead actors (6) and spawns with
// no actor (7) give no row. "a_rat01" is shown as "a rat", and a group member matched against the
// uppercase group name gets the magenta colour. A player's pet "Gabab00" becomes ":Gabab", while
// an NPC's pet keeps its plain name.
TEST_F(TrackingList, RowsFilterPlayersColoursAndPets) {
    add(npc(1, 23, "a_rat01"));
    add(pc(2, "Ann"));
    add(pc(3, "Bob"));
    auto pet = npc(4, 5, "Gabab00");
    pet.owner_id = 2;
    add(pet);
    auto npc_pet = npc(5, 5, "Jobn");
    npc_pet.owner_id = 1;
    add(npc_pet);
    auto dead = npc(6, 5);
    dead.dead = true;
    add(dead);
    t.update({{1.5f, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
    const std::vector<std::string> group{"ANN"};

    auto rows = t.display_rows(actors, 20, group);
    ASSERT_EQ(rows.size(), 5u) << "dead and missing actors give no row";
    EXPECT_EQ(rows[0], (Row{"a rat", 1.5f, {0.9f, 0.13f, 0.13f}, 1, 23}));
    EXPECT_EQ(rows[1].color, (Color{0.8f, 0.0f, 0.8f})) << "a group member";
    EXPECT_EQ(rows[2].color, (Color{0.95f, 0.95f, 0.95f}));
    EXPECT_EQ(rows[3].name, ":Gabab") << "a player's pet";
    EXPECT_EQ(rows[4].name, "Jobn") << "an NPC's pet";

    // Players::Group keeps only players named in the group list; with no group list, no players
    // are shown and 3 NPC rows remain. Players::Off also leaves the 3 NPC rows.
    t.apply_options({Sort::Normal, Players::Group, 0}, 0, actors);
    rows = t.display_rows(actors, 20, group);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].spawn_id, 2);
    EXPECT_EQ(t.display_rows(actors, 20, {}).size(), 3u) << "no group: no players";
    t.apply_options({Sort::Normal, Players::Off, 0}, 0, actors);
    EXPECT_EQ(t.display_rows(actors, 20, group).size(), 3u);

    // kHideRed is ignored for class 0 but hides the red level-23 rat for a Ranger, leaving 4 rows.
    t.apply_options({Sort::Normal, Players::On, kHideRed}, 0, actors);
    EXPECT_EQ(t.display_rows(actors, 20, group).size(), 5u) << "colour filters need a Ranger";
    t.apply_options({Sort::Normal, Players::On, kHideRed}, kRangerClass, actors);
    EXPECT_EQ(t.display_rows(actors, 20, group).size(), 4u);
}

// select refuses a corpse and an unlisted spawn; without a selection, neither a packet nor a begin
// notice is produced. The packet is the spawn id as little-endian bytes padded to four, so 0x1234
// gives 34 12 00 00. begin names the target and stores Tracked{id, start time, 0}.
TEST_F(TrackingList, SelectionAndTheTrackTargetPayload) {
    add(npc(0x1234, 5));
    auto dead = npc(8, 5);
    dead.corpse = true;
    add(dead);
    t.update({{1, 0x1234}, {1, 8}});
    EXPECT_FALSE(t.select(8, actors)) << "a corpse";
    EXPECT_FALSE(t.select(9, actors)) << "not listed";
    EXPECT_FALSE(t.selected_packet(actors));
    EXPECT_FALSE(t.begin(actors, 100));
    ASSERT_TRUE(t.select(0x1234, actors));
    EXPECT_EQ(t.selected_packet(actors), (std::array<std::uint8_t, 4>{0x34, 0x12, 0, 0}));
    EXPECT_EQ(t.begin(actors, 100), (Notice{kNoticeBegin, {"a rat"}}));
    EXPECT_EQ(t.tracked, (Tracked{0x1234, 100, 0}));

    // Sorting keeps the selection; a change of listed players or hidden colours drops it.
    ranger(Sort::Distance);
    EXPECT_EQ(t.selected, 0x1234);
    t.page = 2;
    // Changing the listed players from On to Group drops the selection and resets the page to 0.
    t.apply_options({Sort::Distance, Players::Group, 0}, kRangerClass, actors);
    EXPECT_FALSE(t.selected);
    EXPECT_EQ(t.page, 0u);
}

// Tracking started at 1000 with a last report time of 0. A report needs more than 2000 ms since
// the last one, so 2000 is silent and 2001 reports, then 4001 is silent and 4002 reports. At
// 361001, 360000 ms have passed since the start: the report is still given, followed by the expiry
// notice, and tracking ends.
TEST_F(TrackingList, TicksReportEveryTwoSecondsAndEndAfterSixMinutes) {
    add(npc(3, 5));
    actors.actors[3].y = 1;  // straight ahead of a player at the origin facing heading 0
    t.tracked = Tracked{3, 1000, 0};
    const Notice ahead{12676, {"a rat", "12675"}};

    EXPECT_TRUE(t.tick(actors, 0, 0, 2000, 0).empty()) << "2000 ms after the start of the clock";
    EXPECT_EQ(t.tick(actors, 0, 0, 2001, 0), std::vector<Notice>{ahead});
    EXPECT_TRUE(t.tick(actors, 0, 0, 4001, 0).empty());
    EXPECT_EQ(t.tick(actors, 0, 0, 4002, 0), std::vector<Notice>{ahead});
    EXPECT_TRUE(t.tick(actors, 0, 0, 3000, 0).empty()) << "a clock that went back counts as no time";
    EXPECT_EQ(t.tick(actors, 0, 0, 361001, 0), (std::vector<Notice>{ahead, Notice{kNoticeExpired, {}}}));
    EXPECT_FALSE(t.tracked);
    EXPECT_TRUE(t.tick(actors, 0, 0, 400000, 0).empty());

    t.tracked = Tracked{3, 1000, 0};
    // A dead target, or one missing from the World (spawn 4), ends tracking at once with the lost
    // notice, whatever the time.
    actors.actors[3].dead = true;
    EXPECT_EQ(t.tick(actors, 0, 0, 1500, 0), (std::vector<Notice>{Notice{kNoticeLost, {}}}));
    EXPECT_FALSE(t.tracked);
    t.tracked = Tracked{4, 1000, 0};
    EXPECT_EQ(t.tick(actors, 0, 0, 1500, 0), (std::vector<Notice>{Notice{kNoticeLost, {}}})) << "gone";
}

// direction takes the player position, the target position and the heading, and returns a pair of
// notice ids or nothing. The cases fit a full turn of 512 heading units: 256 brings the target
// behind at (0, -1) ahead, 128 brings (1, 0) ahead, and -512 and 1024 act like 0. A NaN coordinate
// or an infinite heading yields nothing.
TEST(TrackingDirection, ReportAndSide) {
    using R = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case {
        float tx, ty, heading;
        R expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 1, 0, R{{12676, 12675}}},     // v = 0.5
        {1, 1, 0, R{{12677, 12675}}},     //
        {-1, 1, 0, R{{12677, 12674}}},    //
        {0, -1, 0, R{{12680, 12674}}},    // v = 255.75
        {0, -1, 256, R{{12676, 12675}}},  // facing it
        {1, 0, 128, R{{12676, 12675}}},   //
        {1, 0, 0, R{{12678, 12675}}},     //
        {1, -1, 0, R{{12679, 12675}}},    //
        {0, 1, -512, R{{12676, 12675}}},  // headings wrap
        {0, 1, 1024, R{{12676, 12675}}},
        {nan, 1, 0, std::nullopt},
        {0, 1, std::numeric_limits<float>::infinity(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(direction(0, 0, c.tx, c.ty, c.heading), c.expected) << c.tx << "," << c.ty << " h " << c.heading;
}

TEST_F(TrackingList, RemovedSpawnsLeaveTheListAndEndTracking) {
    // removed(3) takes spawn 3 off the list but returns no notice, because 3 is not tracked.
    // Removing the tracked spawn 2 returns the lost notice and clears both the selection and the
    // tracking.
    t.update({{1, 1}, {2, 2}, {3, 3}});
    t.selected = 2;
    t.tracked = Tracked{2, 0, 0};
    EXPECT_FALSE(t.removed(3));
    EXPECT_EQ(t.removed(2), (Notice{kNoticeLost, {}}));
    EXPECT_EQ(ids(), (std::vector<std::uint16_t>{1}));
    EXPECT_FALSE(t.selected || t.tracked);

    t.options.players = Players::Off;
    t.status = kStatusRequested;
    // reset brings back the default options, the none status and an empty order.
    t.reset();
    EXPECT_EQ(t.options, Options{});
    EXPECT_EQ(t.status, kStatusNone);
    EXPECT_TRUE(t.order.empty());
}

// Only the class's low byte is compared with kRangerClass, and hidden colours are masked to 0x3f.
// A non-Ranger keeps its players choice but gets the Normal sort and no hidden colours.
TEST(TrackingOptions, AppliedWithTheClassRestriction) {
    entity::World actors;
    Tracking t;
    t.apply_options({Sort::Consider, Players::Group, 0xff}, kRangerClass + 0x100, actors);
    EXPECT_TRUE(t.advanced) << "only the class's low byte counts";
    EXPECT_EQ(t.options, (Options{Sort::Consider, Players::Group, 0x3f}));
    t.apply_options({Sort::Consider, Players::Off, 0xff}, 2, actors);
    EXPECT_FALSE(t.advanced);
    EXPECT_EQ(t.options, (Options{Sort::Normal, Players::Off, 0}));
}

// The starting options carry an extra 0x40 bit, which every changed Options drops. Sort arguments
// accept abbreviations and any letter case, but "dist" and " d" are refused with the same notice
// as an unknown command word. A non-Ranger is refused sort and filter commands before the argument
// is checked, though it may still choose players. Filter arguments toggle a colour bit and name
// that colour in the notice.
TEST(TrackingOptions, Commands) {
    const Options ranger_now{Sort::Distance, Players::On, kHideRed | 0x40};
    struct Case {
        const char* word;
        const char* arg;
        std::uint32_t class_id;
        std::optional<Options> options;
        Notice notice;
    };
    const Case cases[] = {
        {"tracksort", "RD", 4, Options{Sort::ReverseDistance, Players::On, kHideRed}, {13152, {}}},
        {"tracksort", "normal", 4, Options{Sort::Normal, Players::On, kHideRed}, {13149, {}}},
        {"tracksort", "rconsider", 4, Options{Sort::ReverseConsider, Players::On, kHideRed}, {13153, {}}},
        {"tracksort", "dist", 4, std::nullopt, {13154, {}}},
        {"tracksort", " d", 4, std::nullopt, {13154, {}}},
        {"tracksort", "d", 2, std::nullopt, {13155, {}}},
        {"trackfilter", "red", 2, std::nullopt, {13155, {}}},
        {"trackplayers", "group", 2, Options{Sort::Normal, Players::Group, 0}, {13142, {}}},
        {"trackplayers", "OFF", 4, Options{Sort::Distance, Players::Off, kHideRed}, {13141, {}}},
        {"trackplayers", "on", 4, Options{Sort::Distance, Players::On, kHideRed}, {13140, {}}},
        {"trackplayers", "all", 4, std::nullopt, {13143, {}}},
        {"trackfilter", "red", 4, Options{Sort::Distance, Players::On, 0}, {13163, {"red"}}},
        {"trackfilter", "L", 4, Options{Sort::Distance, Players::On, kHideRed | kHideLightBlue}, {13164, {"lblue"}}},
        {"trackfilter", "g", 4, Options{Sort::Distance, Players::On, kHideRed | kHideGreen}, {13164, {"green"}}},
        {"trackfilter", "pink", 4, std::nullopt, {13162, {}}},
        {"trackwhat", "x", 4, std::nullopt, {13154, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.arg);
        EXPECT_EQ(command(ranger_now, c.word, c.arg, c.class_id), (CommandReply{c.options, c.notice}));
    }
    // Twice "red": hidden, then shown again.
    auto first = command(Options{}, "trackfilter", "red", 4);
    // The first "red" hides the colour (notice 13164); the second shows it again (13163) and
    // leaves no hidden bits.
    EXPECT_EQ(first.notice, (Notice{13164, {"red"}}));
    auto second = command(*first.options, "trackfilter", "red", 4);
    EXPECT_EQ(second.notice, (Notice{13163, {"red"}}));
    EXPECT_EQ(second.options->hidden_colors, 0);
}

}  // namespace
}  // namespace ov::tracking
