// Observer mode through the per-frame step: the status file read into the group, the mentor's
// zone followed, the observer standing on the observed character, and a failed observer login
// started again after its back-off.
#include <gtest/gtest.h>

#include <fstream>

#include "app/in_world_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using test::InWorld;

std::size_t count(const std::vector<std::string>& lines, std::string_view part) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

TEST(ObserverMode, TheStepReadsTheGroupFollowsTheMentorAndStandsOnTheObserved) {
    test::TempDir dir("observer");
    {
        std::ofstream(dir / "fleet.json") << R"({"mentor_view": {"zone_short": "greywood", "in_combat": true},
            "bots": [{"name": "Ann", "zone_short": "greywood", "hp_pct": 150, "level": 300,
                      "target": {"name": " Orc_Pawn00 ", "id": 40}}]})";
    }
    test::LogCapture log("ov_client");
    InWorld w;
    w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.session.zone.short_name = "dunmere";
    w.s.camera.spectate_target = "Ann";
    w.s.session.observer.fleet_file = (dir / "fleet.json").string();
    w.s.session.actors.add_test(7, "Ann", false, 1, 300.0f, 400.0f, 10.0f, 0);

    for (int i = 0; i < 7; ++i) w.frame(0.1f);
    EXPECT_TRUE(w.s.session.observer.members.empty()) << "read every 0.75 s";
    EXPECT_EQ(w.s.front_door.status_line, "observing Ann");
    EXPECT_FLOAT_EQ(w.s.movement.position[0], 300.0f);
    EXPECT_FLOAT_EQ(w.s.movement.position[1], 400.0f);
    EXPECT_EQ(count(log.lines(), "hidden observer position loop enabled"), 1u);
    EXPECT_EQ(count(log.lines(), "moving server observer into target update range (id 7, gap 500)"), 1u);

    w.frame(0.1f);
    const auto& o = w.s.session.observer;
    ASSERT_EQ(o.members.size(), 1u);
    EXPECT_FLOAT_EQ(o.members[0].hp, 1.0f);
    EXPECT_EQ(o.members[0].level, 44);
    EXPECT_EQ(o.target, 40);
    EXPECT_EQ(o.status, "ENGAGED  \u2022  Orc Pawn");

    // The mentor is in another zone: one zone command within 5 s in world, the next 30 s later.
    std::vector<float> follows;
    float t = 0.8f;
    for (int i = 0; i < 350; ++i, t += 0.1f) {
        const std::size_t before = count(log.lines(), "spectator: Mentor moved from 'dunmere' to 'greywood'");
        w.frame(0.1f);
        if (count(log.lines(), "spectator: Mentor moved from 'dunmere' to 'greywood'") > before) follows.push_back(t);
    }
    ASSERT_EQ(follows.size(), 2u);
    EXPECT_LE(follows[0], 5.1f);
    EXPECT_NEAR(follows[1] - follows[0], 30.0f, 0.11f);
    EXPECT_EQ(count(log.lines(), "hidden observer position loop enabled"), 1u) << "once, while the pose holds";
}

TEST(ObserverMode, AFailedObserverLoginIsStartedAgainAfterItsBackOff) {
    test::LogCapture log("ov_client");
    InWorld w;  // no connection: the login failed
    w.s.front_door.auto_enter = true;
    w.s.camera.spectate_target = "Ann";
    w.frame(0.1f);
    w.frame(29.0f);
    EXPECT_EQ(count(log.lines(), "spectator recovery: retrying"), 0u);
    w.frame(1.0f);
    EXPECT_EQ(count(log.lines(), "spectator recovery: retrying failed connection with bounded backoff"), 1u);

    // Without the automatic login there is nothing to retry.
    test::LogCapture quiet("ov_client");
    InWorld manual;
    manual.s.camera.spectate_target = "Ann";
    for (int i = 0; i < 5; ++i) manual.frame(100.0f);
    EXPECT_EQ(count(quiet.lines(), "spectator recovery"), 0u);
}

}  // namespace
}  // namespace ov
