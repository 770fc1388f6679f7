// Observer mode: the status file's members, the group's target and the status line; the mentor's
// zone followed with one command and a pause; the observer's pose on the observed character.
#include "game/observer.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "common/log.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "support/temp_dir.hpp"

namespace ov::observer {
namespace {

// Parses and then reads the group, flagging text that fails to parse and giving an empty Reading
// for it.
Reading read(std::string_view text, std::optional<std::string> target = std::nullopt) {
    auto file = parse_status(text);
    EXPECT_TRUE(file) << text;
    return file ? read_group(*file, target) : Reading{};
}

TEST(ObserverStatus, MemberRows) {
    const Reading r = read(R"({
      "mentor_view": {"zone_short": "dunmere"},
      "bots": [
        {"name": "Ann", "hp_pct": 150, "level": 300, "class": "Warrior", "in_combat": true, "zone_short": "dunmere"},
        {"name": "Bo", "hp_pct": -5, "zone_short": "dunmere", "online": "no"},
        {"name": "Cy", "zone_short": "dunmere", "online": 0, "level": -3, "class": 7},
        {"name": "Di", "zone_short": "dunmere", "online": false},
        {"name": "Ed", "zone_short": "elsewhere"},
        {"name": "Fay"},
        {"zone_short": "dunmere", "hp_pct": 50},
        {"name": 12, "zone_short": "dunmere"},
        {"name": "Gil", "hp_pct": "50", "level": 12.5, "in_combat": 1, "zone_short": "dunmere"},
        "not an object"
      ]})");
    // With mentor zone dunmere, only named members in that zone count, and online false drops Di
    // while the string no and the number 0 do not. hp_pct is clamped into 0..1, and a missing or
    // non-numeric hp reads as full. A missing or non-string class becomes Adventurer, and a level
    // of -3, 12.5 or none gives 0. in_combat counts only when it is true itself.
    const std::vector<SpectateMember> expected = {
        {"Ann", "Warrior", 1.0f, true, 44},
        {"Bo", "Adventurer", 0.0f, false, 0},
        {"Cy", "Adventurer", 1.0f, false, 0},
        {"Gil", "Adventurer", 1.0f, false, 0},
    };
    EXPECT_EQ(r.members, expected);

    // Without a mentor zone every online member with a name counts, whatever its zone.
    const Reading all = read(R"({"bots": [{"name": "Ed", "zone_short": "x", "hp_pct": 37.5}, {"name": "Fay"}]})");
    ASSERT_EQ(all.members.size(), 2u);
    // hp_pct is a percentage: 37.5 becomes 0.375.
    EXPECT_FLOAT_EQ(all.members[0].hp, 0.375f);
    EXPECT_TRUE(read(R"({"mentor_view": {"zone_short": ""}, "bots": 3})").members.empty());
    // A root that is not an object parses, but it yields no members and the EXPLORING status.
    EXPECT_TRUE(read("[1, 2]").members.empty());
    EXPECT_EQ(read("[1, 2]").status, "EXPLORING");
    // Truncated or empty text does not parse.
    EXPECT_FALSE(parse_status("{\"bots\": ["));
    EXPECT_FALSE(parse_status(""));
}

TEST(ObserverStatus, TargetsAndStatusLines) {
    struct Case {
        const char* name;
        const char* file;
        std::optional<std::string> spectate;
        std::optional<std::uint16_t> target;
        std::optional<std::string> target_name;
        const char* status;
    };
    // A status line joins ENGAGED and the target's display name with a bullet. The display name is
    // trimmed, turns underscores into spaces and loses the 02 suffix, while target_name is only
    // trimmed. An id of 65536 does not fit 16 bits and is dropped.
    const Case cases[] = {
        {"followed member's object target",
         R"({"bots": [{"name": "Ann", "target": {"name": " Orc_Pawn02 ", "id": 77}}]})", std::nullopt, 77, "Orc_Pawn02",
         "ENGAGED  \u2022  Orc Pawn"},
        {"a text target has no id", R"({"bots": [{"name": "Ann", "target": "a_rat"}]})", std::nullopt, std::nullopt,
         "a_rat", "ENGAGED  \u2022  a rat"},
        {"id 0 or too large is no id", R"({"bots": [{"name": "Ann", "target": {"name": "Orc", "id": 65536}}]})",
         std::nullopt, std::nullopt, "Orc", "ENGAGED  \u2022  Orc"},
        {"the spectate target names the followed member exactly",
         R"({"bots": [{"name": "Ann", "target": "Orc"}, {"name": "Bo", "target": {"name": "Wolf", "id": 9}}]})", "Bo",
         9, "Wolf", "ENGAGED  \u2022  Wolf"},
        {"no exact match: no followed member, no fighter", R"({"bots": [{"name": "Ann", "target": "Orc"}]})", "ann",
         std::nullopt, std::nullopt, "EXPLORING"},
        {"the first member with a name is followed, offline or not",
         R"({"bots": [{"target": "Bear"}, {"name": "Ann", "online": false, "target": "Orc"}, {"name": "Bo", "target": "Wolf"}]})",
         std::nullopt, std::nullopt, "Orc", "ENGAGED  \u2022  Orc"},
        {"a blank target falls back to the nearest fighter",
         R"({"mentor_view": {"zone_short": "z", "x": 0, "y": 0, "z": 0},
             "bots": [{"name": "Ann", "target": "   "},
                      {"name": "Bo", "in_combat": true, "zone_short": "z", "x": 60, "y": 0, "z": 0, "target": "Far"},
                      {"name": "Cy", "in_combat": true, "zone_short": "z", "x": 30, "y": 40, "z": 24, "target": {"name": "Near", "id": 5}},
                      {"name": "Di", "in_combat": true, "zone_short": "z", "x": 0, "y": 50, "z": 0, "target": "Tie"}]})",
         std::nullopt, 5, "Near", "ENGAGED  \u2022  Near"},
        {"fighters out of reach, too high, resting, elsewhere or without a target do not count",
         R"({"mentor_view": {"zone_short": "z", "x": 0, "y": 0, "z": 0, "in_combat": true},
             "bots": [{"name": "Ann"},
                      {"name": "Bo", "in_combat": true, "zone_short": "z", "x": 90.5, "y": 0, "z": 0, "target": "A"},
                      {"name": "Cy", "in_combat": true, "zone_short": "z", "x": 0, "y": 0, "z": -24.5, "target": "B"},
                      {"name": "Di", "in_combat": false, "zone_short": "z", "x": 0, "y": 0, "z": 0, "target": "C"},
                      {"name": "Ed", "in_combat": true, "zone_short": "y", "x": 0, "y": 0, "z": 0, "target": "D"},
                      {"name": "Fay", "in_combat": true, "zone_short": "z", "x": 0, "y": 0, "target": "E"},
                      {"name": "Gil", "in_combat": true, "zone_short": "z", "x": 0, "y": 0, "z": 0}]})",
         std::nullopt, std::nullopt, std::nullopt, "ENGAGED"},
        {"a mentor without a position has no nearest fighter",
         R"({"mentor_view": {"x": 0, "y": 0}, "bots": [{"name": "Bo", "in_combat": true, "x": 0, "y": 0, "z": 0, "target": "A"}]})",
         "Zed", std::nullopt, std::nullopt, "EXPLORING"},
        {"two fighters at one distance: the first listed",
         R"({"mentor_view": {"x": 0, "y": 0, "z": 0},
             "bots": [{"name": "Bo", "in_combat": true, "x": 10, "y": 0, "z": 0, "target": "First"},
                      {"name": "Cy", "in_combat": true, "x": 0, "y": -10, "z": 0, "target": "Second"}]})",
         "Zed", std::nullopt, "First", "ENGAGED  \u2022  First"},
        {"the mentor's status word", R"({"mentor_view": {"status": "looting_corpse"}})", std::nullopt, std::nullopt,
         std::nullopt, "LOOTING CORPSE"},
    };
    // The fighter cases imply that distance is taken in x and y only: Cy at (30, 40) and Di at (0,
    // 50) are both 50 away, ahead of Bo at 60, and Cy wins as the first listed, although by x, y
    // and z Di is nearer. Bo at 90.5 is out of reach, and a z of -24.5 is too far off while 24 is
    // not. A fighter also needs a matching zone, a full position and a target.
    for (const Case& c : cases) {
        const Reading r = read(c.file, c.spectate);
        EXPECT_EQ(r.target, c.target) << c.name;
        EXPECT_EQ(r.target_name, c.target_name) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

// Status files by path, for the reader the observer is given.
struct Files {
    // A file reader for the tests that maps paths to content, counts every call and returns
    // nothing for an unknown path.
    std::map<std::string, std::string> content;
    int reads = 0;
    std::optional<std::string> operator()(const std::string& path) {
        ++reads;
        auto it = content.find(path);
        return it == content.end() ? std::nullopt : std::optional(it->second);
    }
};

TEST(ObserverStatus, ReadEveryThreeQuartersOfASecondAndKeptWhenTheFileGoes) {
    Files files;
    files.content["fleet.json"] = R"({"bots": [{"name": "Ann", "target": {"name": "Orc", "id": 4}}]})";
    Observer o;
    o.fleet_file = "fleet.json";
    EXPECT_EQ(o.status, "OBSERVING");
    // The timer sums the steps: 0.5 s reads nothing, and the 0.25 s after it reaches 0.75 s, reads
    // once and resets the timer to 0.
    o.step_status(0.5f, std::nullopt, files);
    EXPECT_EQ(files.reads, 0);
    o.step_status(0.25f, std::nullopt, files);
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(o.members.size(), 1u);
    EXPECT_EQ(o.target, 4);
    EXPECT_EQ(o.target_name, "Orc");
    EXPECT_EQ(o.status, "ENGAGED  \u2022  Orc");
    EXPECT_EQ(o.fleet_timer, 0.0f);

    files.content["fleet.json"] = "{ broken";
    // A broken file and then a missing one each cost a read but leave the last good reading in
    // place.
    o.step_status(0.75f, std::nullopt, files);
    files.content.clear();
    o.step_status(0.75f, std::nullopt, files);
    EXPECT_EQ(files.reads, 3);
    EXPECT_EQ(o.members.size(), 1u) << "the last successful read stays";
    EXPECT_EQ(o.status, "ENGAGED  \u2022  Orc");

    Observer without_file;
    // Without a fleet_file the reader is never called.
    without_file.step_status(1.0f, std::nullopt, files);
    EXPECT_EQ(files.reads, 3);
}

TEST(ObserverStatus, TheFileIsReadUpToOneMebibyte) {
    test::TempDir dir{"observer_file"};
    const auto path = (dir.path() / "fleet.json").string();
    std::string big = R"({"bots": [{"name": "Ann"}], "pad": ")";
    // Pads the text to exactly kMaxStatusFileBytes; the two bytes subtracted are the closing quote
    // and brace.
    big += std::string(kMaxStatusFileBytes - big.size() - 2, 'x') + "\"}";
    ASSERT_EQ(big.size(), kMaxStatusFileBytes);
    std::ofstream(path, std::ios::binary) << big;
    EXPECT_TRUE(read_status_file(path));
    // One byte over the limit is refused, as is a missing file.
    std::ofstream(path, std::ios::binary) << big << ' ';
    EXPECT_FALSE(read_status_file(path));
    EXPECT_FALSE(read_status_file((dir.path() / "missing.json").string()));
}

// Captures ov_client output through a multi-threaded sink, separately from ov::test::LogCapture.
struct LogCapture {
    std::ostringstream out;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    LogCapture() { log::get("ov_client").sinks().push_back(sink); }
    ~LogCapture() {
        auto& sinks = log::get("ov_client").sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    std::size_t count(std::string_view s) const {
        const std::string text = out.str();
        std::size_t n = 0;
        // Searching again one character after each hit counts overlapping occurrences too.
        for (auto at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++n;
        return n;
    }
};

TEST(ObserverFollow, OneZoneCommandThenAThirtySecondPause) {
    LogCapture logs;
    Files files;
    files.content["fleet.json"] = R"({"mentor_view": {"zone_short": "greywood"}})";
    Observer o;
    o.fleet_file = "fleet.json";
    std::vector<std::pair<double, std::string>> sent;
    const float dt = 1.0f / 60.0f;
    double t = 0.0;
    // 35 seconds at 60 frames a second, with the mentor in greywood and the player in dunmere: one
    // command goes out within the first 5 s, then none for the remaining 30 s while the zones
    // still differ, with one log line.
    for (int frame = 0; frame < 35 * 60; ++frame, t += dt)
        if (auto zone = o.step_follow(dt, true, "dunmere", files)) sent.emplace_back(t, *zone);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_LE(sent[0].first, 5.0);
    EXPECT_EQ(sent[0].second, "greywood");
    EXPECT_EQ(logs.count("spectator: Mentor moved from 'dunmere' to 'greywood'; following"), 1u);

    // Out of world the timer grows and fires on the first frame in world.
    Observer waiting;
    waiting.fleet_file = "fleet.json";
    // Out of world the 9 s accumulate without firing; the first step in world fires, even with a
    // zero step.
    EXPECT_FALSE(waiting.step_follow(9.0f, false, "dunmere", files));
    EXPECT_EQ(waiting.step_follow(0.0f, true, "dunmere", files), "greywood");

    // The same zone, an empty zone of our own, or none in the file: nothing.
    for (const auto& [content, own] :
         std::vector<std::pair<std::string, std::string>>{{R"({"mentor_view": {"zone_short": "dunmere"}})", "dunmere"},
                                                          {R"({"mentor_view": {"zone_short": "greywood"}})", ""},
                                                          {R"({"mentor_view": {"zone_short": ""}})", "dunmere"},
                                                          {R"({"mentor_view": {}})", "dunmere"}}) {
        files.content["fleet.json"] = content;
        Observer quiet;
        quiet.fleet_file = "fleet.json";
        EXPECT_FALSE(quiet.step_follow(5.0f, true, own, files)) << content;
        EXPECT_EQ(quiet.mentor_follow_timer, 0.0f);
    }
}

TEST(ObserverFollow, AZoneThatIsNoZoneNameIsNeverSentAndLoggedOnce) {
    LogCapture logs;
    Files files;
    Observer o;
    o.fleet_file = "fleet.json";
    // The escapes are JSON, so the parsed zone holds a real newline or control character. Zones
    // with a space, a newline, a control character or # are refused. Each bad zone is polled three
    // times but logged once, so five zones give five lines.
    for (const char* zone : {"grey wood", "greywood\\n#gm on", "#zone", "a\\u0001b", "greywood#2"}) {
        files.content["fleet.json"] = std::string(R"({"mentor_view": {"zone_short": ")") + zone + "\"}}";
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(o.step_follow(5.0f, true, "dunmere", files)) << zone;
    }
    EXPECT_EQ(logs.count("is not a zone short name; not following"), 5u) << logs.out.str();
    EXPECT_EQ(logs.count("Mentor moved"), 0u);
}

TEST(ObserverFollow, PoseOnTheObservedCharacter) {
    entity::World actors;
    actors.add_test(7, "Ann", false, 1, 300.0f, 400.0f, 10.0f, 0);
    actors.actors[7].heading = 128.0f;
    actors.actors[7].size = 0.0f;  // unusable: the race's default size
    actors.add_test(8, "Orc", true, 54, 0.0f, 0.0f, 0.0f, 0);
    actors.add_test(9, "Bo", false, 1, 0.0f, 0.0f, 0.0f, 0);
    actors.mark_dead(9);

    // The name is trimmed and matched without regard to case, so "  ann " finds Ann; the height is
    // lowered by the origin offset for the race's default size because a size of 0 is unusable.
    const auto pose = follow_pose(actors, "  ann ", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->spawn_id, 7);
    const float offset = appearance::server_origin_offset(1, appearance::race_default_size(1)).offset;
    EXPECT_GT(offset, 0.0f);
    EXPECT_FLOAT_EQ(pose->position[2], 10.0f - offset);
    EXPECT_FLOAT_EQ(pose->position[0], 300.0f);
    // A heading of 128 is expected as π/2 radians.
    EXPECT_FLOAT_EQ(pose->heading, std::numbers::pi_v<float> / 2.0f);
    // √(300² + 400²) = 500.
    EXPECT_FLOAT_EQ(pose->gap, 500.0f);
    EXPECT_FALSE(follow_pose(actors, "Orc", {})) << "an NPC is not observed";
    EXPECT_FALSE(follow_pose(actors, "Bo", {})) << "nor a dead player";
    EXPECT_FALSE(follow_pose(actors, "Zed", {}));
}

}  // namespace
}  // namespace ov::observer
