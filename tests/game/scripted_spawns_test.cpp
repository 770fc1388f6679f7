// Spawns that walk, end to end below the application object: the scripted zone server lists
// its actors at zone entry and sends their position updates as they walk; the connection turns
// them into events and the actor event handlers move them in the actor table.
#include <gtest/gtest.h>

#include <functional>

#include "common/clock.hpp"
#include "game/entity_events.hpp"
#include "net/connect.hpp"
#include "net/crypto.hpp"
#include "net/login.hpp"
#include "support/scripted_servers.hpp"

namespace ov::entity {
namespace {

using connect::Event;

class ScriptedSpawns : public ::testing::Test {
protected:
    static test::Scenario scenario() {
        test::Scenario s;
        test::ScriptedSpawn rat;
        rat.actor.spawn_id = 2;
        rat.actor.name = "a_rat01";
        rat.actor.npc = true;
        rat.actor.race = 13;
        rat.actor.hp_pct = 100;
        rat.path = {{10, 0, 0}, {10, 10, 0}};
        rat.speed = 10;
        test::ScriptedSpawn guard;
        guard.actor.spawn_id = 3;
        guard.actor.name = "Guard_Elwin";
        guard.actor.npc = true;
        guard.actor.race = 1;
        guard.actor.x = -20;
        s.spawns = {rat, guard};
        return s;
    }

    ScriptedSpawns() : servers(scenario()), conn(servers.auto_login(), clock) {}

    /// Steps the client, answering its requests and applying the actor events it returns, until
    /// `done` holds (bounded).
    void run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            for (Event& e : conn.step()) {
                if (auto* list = e.get_if<Event::SpawnList>()) apply(world, *list);
                if (auto* pos = e.get_if<Event::SpawnPosition>()) {
                    apply(world, *pos);
                    ++positions;
                }
            }
            if (conn.phase == connect::Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
        }
    }

    ManualClock clock;
    test::ScriptedServers servers;
    connect::Connection conn;
    World world;
    int positions = 0;
};

TEST_F(ScriptedSpawns, ListedAtZoneEntryThenWalkingTheirPath) {
    EXPECT_EQ(servers.walk(0.1f), 0u);  // nobody in the zone yet: nothing sent
    ASSERT_TRUE(conn.start().ok());
    run_until([&] { return world.size() == 2; });
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world.find(3)->name, "Guard_Elwin");
    EXPECT_EQ(world.find(3)->x, -20.0f);
    EXPECT_FLOAT_EQ(world.find(2)->x, 1.0f);  // listed where the walk had got to

    EXPECT_EQ(servers.walk(0.4f), 1u);  // the guard stands
    run_until([&] { return positions == 1; });
    const Entity& rat = *world.find(2);
    EXPECT_FLOAT_EQ(rat.x, 5.0f);
    EXPECT_FLOAT_EQ(rat.y, 0.0f);
    EXPECT_FLOAT_EQ(rat.heading, 128.0f);  // walking along +x
    EXPECT_FLOAT_EQ(rat.dx, 10.0f);
    EXPECT_NE(rat.animation, 0);

    servers.walk(1.0f);  // round the corner and up the second leg
    run_until([&] { return positions == 2; });
    EXPECT_FLOAT_EQ(rat.x, 10.0f);
    EXPECT_FLOAT_EQ(rat.y, 5.0f);
    EXPECT_FLOAT_EQ(rat.heading, 0.0f);
    EXPECT_FLOAT_EQ(rat.dy, 10.0f);

    servers.walk(2.2f);  // up to the second point, back to the first, and on along the loop
    run_until([&] { return positions == 3; });
    EXPECT_FLOAT_EQ(rat.x, 10.0f);
    EXPECT_FLOAT_EQ(rat.y, 7.0f);
    EXPECT_FLOAT_EQ(rat.heading, 0.0f);
    EXPECT_EQ(rat.y, servers.spawn_states()[0].y);
}

// The demo world's extras: only the spawns of the entered zone are listed, the time of day and
// the weather come at zone entry, an emoting spawn plays its animation and sentence in turn (the
// first one sooner), a confirmed target is echoed, and the client's own requests on that road
// have the right bytes.
TEST(ScriptedWorld, ZoneSpawnsTimeWeatherEmotesAndCheckedRequests) {
    test::Scenario s;
    s.zone_short = "meadow";
    test::ScriptedSpawn crier;
    crier.actor.spawn_id = 4;
    crier.actor.name = "Crier_Ann";
    crier.actor.npc = true;
    crier.actor.race = 1;
    crier.zone = "meadow";
    crier.emotes = {"Crier Ann waves.", "Crier Ann shouts the news."};
    crier.emote_every = 2.0f;
    crier.first_emote = 0.5f;
    crier.emote_animation = 29;
    test::ScriptedSpawn elsewhere = crier;
    elsewhere.actor.spawn_id = 6;
    elsewhere.actor.name = "Far_Away";
    elsewhere.zone = "hollow";
    s.spawns = {crier, elsewhere};
    s.time_of_day = std::pair<std::uint8_t, std::uint8_t>{7, 45};
    s.weather = net::Weather{49, 3};

    ManualClock clock;
    test::ScriptedServers servers(s);
    connect::Config c;
    c.login_endpoint = servers.login_address();
    c.account = "alice";
    c.password = "hunter2";
    c.auto_enter = true;
    connect::Connection conn(c, clock);
    World world;
    std::vector<std::string> lines;
    std::optional<Event::TimeOfDay> time;
    std::optional<net::Weather> weather;
    std::vector<Event::Animation> animations;
    bool confirmed = false;
    auto run_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            for (Event& e : conn.step()) {
                if (auto* list = e.get_if<Event::SpawnList>()) apply(world, *list);
                if (auto* line = e.get_if<Event::ChatLine>()) lines.push_back(line->text);
                if (auto* t = e.get_if<Event::TimeOfDay>()) time = *t;
                if (auto* w = e.get_if<Event::Weather>()) weather = w->weather;
                if (auto* a = e.get_if<Event::Animation>()) animations.push_back(*a);
                if (auto* t = e.get_if<Event::TargetConfirmed>()) confirmed = t->target_id == 4;
            }
            if (conn.phase == connect::Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
        }
        return done();
    };
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(run_until([&] { return conn.phase == connect::Phase::InWorld && weather.has_value(); }));
    EXPECT_EQ(world.size(), 1u);
    EXPECT_NE(world.find(4), nullptr);
    EXPECT_EQ(world.find(6), nullptr) << "lives in another zone";
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->hour, 7);
    EXPECT_EQ(time->minute, 45);
    EXPECT_EQ(*weather, (net::Weather{49, 3}));

    // The first emote half a second in (the second step), the next two seconds after it (the
    // fourth): by the period alone only the third step would have one.
    for (float step : {0.4f, 0.2f, 1.9f, 0.2f}) servers.walk(step);
    ASSERT_TRUE(run_until([&] { return lines.size() >= 2; }));
    EXPECT_EQ(lines[0], "Crier Ann waves.");
    EXPECT_EQ(lines[1], "Crier Ann shouts the news.");
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0].spawn_id, 4);
    EXPECT_EQ(animations[0].animation, 29);

    ASSERT_TRUE(conn.select_target(4, true));
    EXPECT_TRUE(run_until([&] { return confirmed; }));
    EXPECT_TRUE(servers.faults().empty()) << servers.faults().front();
}

// Requests with wrong bytes are described (and the password never is); right ones are not.
TEST(ScriptedWorld, RequestChecksDescribeWrongBytes) {
    test::Scenario s;
    s.doors["meadow"] = {net::DoorInfo{.name = "DOOR1", .door_id = 3}};
    test::ScriptedServers servers(s);
    auto check = [&](test::Role role, std::uint16_t opcode, Bytes payload) {
        return servers.check(role, net::AppPacket{opcode, std::move(payload)});
    };
    Bytes door(16, 0);
    door[0] = 3;
    EXPECT_FALSE(check(test::Role::Zone, 0x043b, door));
    door[0] = 4;
    EXPECT_EQ(check(test::Role::Zone, 0x043b, door), "door 4 is not in meadow");
    EXPECT_EQ(check(test::Role::Zone, 0x043b, Bytes(15, 0)), "15 bytes, not 16");
    EXPECT_EQ(check(test::Role::Zone, 0x0322, Bytes(1, 0)), "1 bytes, not 0");
    EXPECT_EQ(check(test::Role::Zone, 0x6c47, Bytes{9, 0, 0, 0}), "spawn 9 is not in meadow");
    EXPECT_FALSE(check(test::Role::Zone, 0x6c47, Bytes(4, 0))) << "clearing the target";
    Bytes position(36, 0);
    EXPECT_FALSE(check(test::Role::Zone, 0x14cb, position));
    position[35] = 1;  // heading past 11 bits
    EXPECT_TRUE(check(test::Role::Zone, 0x14cb, position));
    position[35] = 0;
    position[7] = 0x7f;  // y = NaN
    position[6] = 0xc0;
    EXPECT_EQ(check(test::Role::Zone, 0x14cb, position), "the float at 4 is not finite");
    EXPECT_EQ(check(test::Role::Login, 0x000d, Bytes{5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 9, 0, 0, 0}),
              "server id 9 was not listed");
    EXPECT_FALSE(check(test::Role::Login, 0x000d, Bytes{5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(check(test::Role::World, 0x7cba, Bytes(72, 'A')), "the name has no NUL");
    EXPECT_FALSE(check(test::Role::Zone, 0x7777, Bytes(3, 1))) << "unknown requests are only listed";

    // Credentials whose password lacks its NUL: said so, without the password.
    Bytes block{'a', 'l', 'i', 'c', 'e', 0, 's', 'e', 'c', 'r', 'e', 't', 'p', 'w', 'x', 'y'};
    Bytes login{3, 0, 0, 0, 0, 2, 0, 0, 0, 0};
    const Bytes cipher = crypto::encrypt(block, crypto::kBuiltInKey);
    login.insert(login.end(), cipher.begin(), cipher.end());
    const auto fault = check(test::Role::Login, 0x0002, login);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "the password has no terminating NUL");
    EXPECT_FALSE(check(test::Role::Login, 0x0002, login::build_login_payload("alice", "secret", crypto::kBuiltInKey)));
}

// A zone feature of the scripted servers shapes the profile, adds to the zone entry, answers its
// own requests and has their wrong bytes reported.
TEST(ScriptedWorld, ZoneFeaturesShapeEntryAnswerAndCheck) {
    struct Echo : test::ZoneFeature {
        int ticks = 0;
        void shape_profile(Bytes& profile, const test::ZoneContext&) const override { profile[20] = 9; }
        void on_zone_entry(const test::ZoneContext& z) override {
            z.send(0x547a, ByteWriter().u32(0).c_string("Hello.").take());
        }
        void answer(const test::ZoneContext& z, const net::AppPacket& p) override {
            if (p.opcode == 0x1234) z.send(0x547a, ByteWriter().u32(0).c_string("Echo.").take());
        }
        std::optional<std::string> check(const test::ZoneContext&, const net::AppPacket& p) const override {
            if (p.opcode == 0x1234 && p.payload.size() != 2) return std::string("not 2 bytes");
            return std::nullopt;
        }
        void tick(const test::ZoneContext&, float) override { ++ticks; }
    };
    std::vector<std::unique_ptr<test::ZoneFeature>> extra;
    extra.push_back(std::make_unique<Echo>());
    Echo& echo = static_cast<Echo&>(*extra.back());
    test::ScriptedServers servers({}, std::move(extra));
    EXPECT_EQ(servers.profile()[20], 9);

    ManualClock clock;
    connect::Config c;
    c.login_endpoint = servers.login_address();
    c.account = "alice";
    c.password = "hunter2";
    c.auto_enter = true;
    connect::Connection conn(c, clock);
    std::vector<std::string> lines;
    auto run_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            for (Event& e : conn.step())
                if (auto* line = e.get_if<Event::ChatLine>()) lines.push_back(line->text);
            if (conn.phase == connect::Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
        }
        return done();
    };
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(run_until([&] { return conn.phase == connect::Phase::InWorld && !lines.empty(); }));
    EXPECT_EQ(lines.front(), "Hello.");
    EXPECT_EQ(echo.ticks, 0);
    servers.walk(0.1f);
    EXPECT_EQ(echo.ticks, 1);

    ASSERT_TRUE(conn.send_raw(0x1234, Bytes{1, 2}));
    ASSERT_TRUE(run_until([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines.back(), "Echo.");
    EXPECT_TRUE(servers.faults().empty());
    EXPECT_EQ(servers.check(test::Role::Zone, net::AppPacket{0x1234, Bytes(3, 0)}), "not 2 bytes");
}

}  // namespace
}  // namespace ov::entity
