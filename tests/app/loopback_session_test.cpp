// The whole road against the scripted login, world and zone servers on loopback, driven headless
// the way start-up drives it: AUTO_LOGIN with OV_USER and OV_PASS, FAKE_MOVE, then frames. Login,
// server choice, character, zone entry and placement; walking with a position pair every 0.1 s;
// a zone change and placement in the new zone; a camp that ends in the logout and character
// select. Tracking and the pet against the zone server's tracking and pet feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "app/startup.hpp"
#include "app/state.hpp"
#include "game/db.hpp"
#include "net/connect.hpp"
#include "support/panel_model.hpp"
#include "support/scripted_servers.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using app::State;

float f32_at(const Bytes& b, std::size_t at) {
    float v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t u16_at(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

class LoopbackSession : public ::testing::Test {
protected:
    LoopbackSession() : servers(scenario(std::string{})) {}
    explicit LoopbackSession(test::Scenario sc) : servers(std::move(sc)) {}
    /// `document`: the scenario keys of the zone features (JSON text).
    explicit LoopbackSession(std::string document) : servers(scenario(std::move(document))) {}

    static test::Scenario scenario(std::string document = {}) {
        test::Scenario sc;
        sc.document = std::move(document);
        test::ScriptedSpawn own;
        own.actor.spawn_id = 5;
        own.actor.name = "Bob";
        own.actor.race = 1;
        own.actor.size = 6.0f;
        own.actor.x = 10.0f;
        own.actor.y = 10.0f;
        own.actor.z = 8.75f;  // the model origin (its feet) on the floor at height 5
        own.actor.hp_pct = 100;
        own.actor.run_speed = 0.7f;
        own.actor.walk_speed = 0.3f;
        test::ScriptedSpawn rat;
        rat.actor.spawn_id = 9;
        rat.actor.name = "a_rat01";
        rat.actor.npc = true;
        rat.actor.race = 13;
        rat.actor.x = 30.0f;
        rat.actor.y = 30.0f;
        rat.path = {{40.0f, 30.0f, 0.0f}, {30.0f, 30.0f, 0.0f}};
        sc.spawns = {own, rat};
        // The zone's answers to speech and the chat commands, unless the test names its features.
        if (sc.document.empty())
            sc.document = R"({"chat_commands": {"hail_replies": {"a_rat01": "Squeak?"}, "standings": {"a_rat01": 8}}})";
        return sc;
    }

    void SetUp() override {
        const auto zone = dir / "floor.json";
        std::ofstream(zone) << R"({"verts": [0,0,5, 200,0,5, 200,200,5, 0,200,5], "inds": [0,1,2, 0,2,3]})";
        test::write_floor_zone(dir.path(), "meadow");  // the zone the servers name
        env = env::Environment(env::Environment::Vars{{"OV_USER", "alice"},
                                                      {"OV_PASS", "secret"},
                                                      {"LOGIN_ADDR", servers.login_address()},
                                                      {"AUTO_LOGIN", "1"},
                                                      {"FAKE_MOVE", "1"}});
        auto made = State::create(nullptr, State::Startup{zone.string(), std::nullopt, env, dir / "ov_client"});
        ASSERT_TRUE(made) << made.error();
        s = std::move(*made);
        app::apply_auto_login(*s, env);
        app::apply_start_options(*s, env);
    }

    /// Frames of 0.05 s with the servers answering in between, until `done` or a bound.
    bool run_until(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            s->update(0.05f, 0.05f);
            if (done()) return true;
            servers.pump(std::chrono::milliseconds(5));
            servers.walk(0.05f);
        }
        return done();
    }
    void frames(int n) {
        run_until([] { return false; }, n);
    }

    std::vector<test::Request> zone_requests(std::uint16_t opcode, std::size_t from = 0) const {
        std::vector<test::Request> out;
        const auto& all = servers.requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].role == test::Role::Zone && all[i].packet.opcode == opcode) out.push_back(all[i]);
        return out;
    }

    test::TempDir dir{"ov-loopback"};
    test::ScriptedServers servers;
    env::Environment env;
    std::unique_ptr<State> s;
};

TEST_F(LoopbackSession, LoginToTheWorldWalkZoneChangeAndCamp) {
    ASSERT_TRUE(s->front_door.connection) << s->front_door.status_line;
    EXPECT_TRUE(s->options.fake_move);

    // Login, server list, character, zone entry and placement on the own spawn.
    std::vector<std::string> statuses;
    ASSERT_TRUE(run_until([&] {
        if (statuses.empty() || statuses.back() != s->front_door.status_line)
            statuses.push_back(s->front_door.status_line);
        return s->movement.pose_fixed;
    })) << s->front_door.status_line;
    for (const char* wanted : {"login: accepted (account 424242)", "login: selected 'Quorvane Test'",
                               "world: entering as 'Bob'", "in world as Bob (id 5)"})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), wanted), statuses.end()) << wanted;
    EXPECT_EQ(s->phase(), app::Phase::InWorld);
    EXPECT_EQ(s->session.player.spawn_id, 5);
    EXPECT_EQ(s->session.zone.short_name, "meadow");
    EXPECT_FLOAT_EQ(s->movement.position[2], 5.0f) << "on the floor";

    // Walking: a position pair every 0.1 s (two frames), the position first, each moving on.
    const std::size_t before = servers.requests().size();
    s->input.keys.autorun = true;
    frames(20);
    s->input.keys.autorun = false;
    frames(2);
    std::vector<std::uint16_t> order;
    for (std::size_t i = before; i < servers.requests().size(); ++i) {
        const auto& r = servers.requests()[i];
        if (r.role == test::Role::Zone && (r.packet.opcode == 0x14cb || r.packet.opcode == 0x6a1b)) {
            EXPECT_FALSE(r.sequenced);
            order.push_back(r.packet.opcode);
        }
    }
    ASSERT_GE(order.size(), 20u);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i % 2 ? 0x6a1b : 0x14cb) << i;
    const auto positions = zone_requests(0x14cb, before);
    ASSERT_GE(positions.size(), 10u);
    const Bytes& first = positions.front().packet.payload;
    const Bytes& walked = positions[8].packet.payload;
    EXPECT_EQ(u16_at(first, 0), 5) << "the own spawn id";
    EXPECT_EQ(u16_at(walked, 2), u16_at(first, 2) + 8) << "one sequence number a pair";
    EXPECT_EQ(walked[20], 25) << "moving";
    EXPECT_GT(f32_at(walked, 4), f32_at(first, 4)) << "heading 0 walks along y";

    // A zone change (asked as the zone-line test would): approved, the runtime cleared, the new
    // zone entered and the player placed again.
    const std::size_t zone_entries = zone_requests(0x7213).size();
    ASSERT_TRUE(s->front_door.connection->request_zone(2, 10.0f, 10.0f, 5.0f));
    ASSERT_TRUE(run_until([&] { return zone_requests(0x7213).size() > zone_entries && s->movement.pose_fixed; }))
        << s->front_door.status_line;
    EXPECT_EQ(s->front_door.status_line, "in world as Bob (id 5)");
    // The zone-line test rests 5 s after the change; it counts from the frame that placed the player.
    EXPECT_FLOAT_EQ(s->session.zone.zone_line_delay, 4.95f);

    // The camp: at its deadline the logout goes out, the server confirms, and the connection goes
    // back to character select.
    s->session.camp = camp::Countdown{s->seconds_since_start(), camp::Destination::Characters};
    ASSERT_TRUE(run_until([&] { return s->phase() == app::Phase::CharacterSelect; })) << s->front_door.status_line;
    EXPECT_EQ(zone_requests(0x61ff).size(), 1u) << "one logout";
    EXPECT_FALSE(s->movement.pose_fixed);
    EXPECT_EQ(s->session.actors.size(), 0u);
    EXPECT_EQ(s->front_door.connection->phase, connect::Phase::WorldCharSelect);
    EXPECT_EQ(s->front_door.character_names, (std::vector<std::string>{"Bob", "Carla"}));

    // Every request on the way had the bytes the servers check.
    for (const std::string& fault : servers.faults()) ADD_FAILURE() << fault;
}

// The player is a ranger with a pet: the tracking list comes from the zone server, tracking the
// rat sends its id and reports its direction, and the pet's orders go out byte for byte.
class TrackingPetSession : public LoopbackSession {
protected:
    TrackingPetSession()
        : LoopbackSession(R"({"tracking": {"class": 4}, "chat_commands": {}, "inspect": {},
                              "pet": {"id": 110, "name": "Gnash", "level": 1, "offset": [5, 0], "buffs": [202]}})") {}

    std::vector<std::string> chat() const { return {s->session.chat.lines.begin(), s->session.chat.lines.end()}; }
    bool said(std::string_view line) const {
        const auto lines = chat();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(TrackingPetSession, TrackTheRatAndOrderThePet) {
    ASSERT_TRUE(run_until([&] {
        return s->movement.pose_fixed && s->session.actors.find(110) && s->session.pet.pet &&
               s->session.character.profile;
    })) << s->front_door.status_line;
    EXPECT_EQ(s->session.character.class_id(), 4u);
    EXPECT_EQ(s->session.pet.primary(s->session.actors, 5)->spawn_id, 110);

    // The list: every living spawn but the player, the pet included, nearest first when sorted.
    s->set_tracking_options({tracking::Sort::Distance, tracking::Players::On, 0});
    s->request_tracking();
    EXPECT_EQ(s->interface.open_window, 16);
    ASSERT_TRUE(run_until([&] { return s->session.tracking.status == tracking::kStatusReceived; }));
    ASSERT_EQ(zone_requests(0x5d11).size(), 1u);
    EXPECT_TRUE(zone_requests(0x5d11)[0].packet.payload.empty());
    EXPECT_FALSE(zone_requests(0x5d11)[0].sequenced);
    const auto rows = s->session.tracking.display_rows(s->session.actors, 1, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, ":Gnash") << "a player's pet, nearest";
    EXPECT_NEAR(rows[0].distance, 5.0f, 0.5f);
    EXPECT_EQ(rows[1].spawn_id, 9);

    // Tracking the rat: its id goes out, tracking begins, the window closes and a direction
    // report follows after the report interval.
    ASSERT_TRUE(s->session.tracking.select(9, s->session.actors));
    s->start_tracking();
    ASSERT_TRUE(run_until([&] { return !zone_requests(0x7085).empty(); }));
    ASSERT_EQ(zone_requests(0x7085).size(), 1u);
    EXPECT_EQ(zone_requests(0x7085)[0].packet.payload, (Bytes{9, 0, 0, 0}));
    EXPECT_EQ(s->interface.open_window, 0);
    EXPECT_TRUE(said("[OV string 12040] a rat"));
    // Three seconds on (the client clock's start moved back): a report names the rat, then its side.
    s->clocks.started -= std::chrono::seconds(3);
    ASSERT_TRUE(run_until([&] {
        const auto lines = chat();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return (l.starts_with("[OV string 1267") || l.starts_with("[OV string 12680]")) &&
                   l.find("] a rat ") != std::string::npos;
        });
    })) << "a direction report";

    // The pet attacks the rat: the command and the target, answered in the pet's words.
    s->select_control_target(9);
    s->pet_action(7);
    ASSERT_TRUE(run_until([&] { return said("Gnash says, 'Attacking a rat, Master.'"); }));
    const auto orders = zone_requests(0x10a1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].packet.payload, (Bytes{7, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_FALSE(orders[0].sequenced);

    // Targeting the pet sends no order; the zone server takes the pet as a target.
    s->pet_action(0);
    EXPECT_EQ(s->session.player.target, std::optional<std::uint16_t>(110));
    frames(4);
    EXPECT_EQ(zone_requests(0x10a1).size(), 1u);
    // ... and considers, assists and inspects it like any spawn of the zone.
    s->send_chat("/con");
    s->send_chat("/assist");
    s->request_inspection(110);
    ASSERT_TRUE(run_until([&] {
        return !zone_requests(0x65ca).empty() && !zone_requests(0x7709).empty() && !zone_requests(0x775d).empty();
    }));

    for (const std::string& fault : servers.faults()) ADD_FAILURE() << fault;
}

TEST_F(LoopbackSession, TheZoneAnswersAConfirmedTargetAHailAndARoll) {
    ASSERT_TRUE(run_until([&] { return s->movement.pose_fixed; })) << s->front_door.status_line;
    auto said = [&](std::string_view line) {
        const auto& lines = s->session.chat.lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // Targeted by name: the server confirms the target and the client considers it at once.
    s->send_chat("/target RAT");
    ASSERT_TRUE(run_until([&] { return said("a rat glowers at you threateningly."); }, 100));
    EXPECT_EQ(s->session.player.target, 9);
    s->hail_target();
    ASSERT_TRUE(run_until([&] { return said("a rat says, 'Squeak?'"); }, 100));
    EXPECT_TRUE(said("You say, 'Hail, a rat'"));
    s->send_chat("/random 20 1");
    const std::string roll =
        "**A Magic Die is rolled by Bob. It could have been 1 to 20, but this time it turned up a ";
    ASSERT_TRUE(run_until([&] { return s->session.chat.lines.back().starts_with(roll); }, 100));

    // The rest goes out with the bytes the servers check.
    for (const char* line : {"/sit", "/stand", "/afk", "/rp", "/shout hello all", "/tell Carla psst", "/assist",
                             "/attack", "/attack off", "/con"})
        s->send_chat(line);
    frames(4);
    EXPECT_EQ(zone_requests(0x7c32).size(), 4u);
    EXPECT_EQ(zone_requests(0x5e55).size(), 2u);
    EXPECT_EQ(zone_requests(0x65ca).size(), 2u);
    for (const std::string& fault : servers.faults()) ADD_FAILURE() << fault;
}

// The disciplines the zone server teaches: the learned list comes in the profile, a use by name
// reaches the server in the discipline slot with the target, and only the server's reuse
// message holds the group back.
class LoopbackDisciplines : public LoopbackSession {
protected:
    LoopbackDisciplines() : LoopbackSession(with_disciplines()) {}
    static test::Scenario with_disciplines() {
        test::Scenario sc = scenario();
        sc.document = R"({"disciplines": {"learned": [
            {"id": 280, "group": 4, "seconds": 30, "says": "You strike without fear."}, {"id": 283}]}})";
        return sc;
    }
};

TEST_F(LoopbackDisciplines, AUseByNameReachesTheServerWhoseTimerHoldsTheGroup) {
    ASSERT_TRUE(run_until([&] { return s->movement.pose_fixed; })) << s->front_door.status_line;
    ASSERT_TRUE(s->session.character.profile);
    EXPECT_EQ(s->session.character.profile->disciplines[0], 280u);
    EXPECT_EQ(s->session.character.profile->disciplines[1], 283u);
    auto data = std::make_unique<db::Db>();
    data->spells_by_id[280] = {"Fearless Strike", 1, 70, {}};
    data->spells_by_id[283] = {"Battle Focus", 2, 70, {}};
    data->timings.emplace();
    data->timings->reuse_groups[280] = 4;
    s->db = std::move(data);
    s->session.player.target = 9;  // the rat

    s->send_chat("/disc fearless");
    ASSERT_TRUE(run_until([&] { return s->session.discipline_reuse.ready_ms[4] != 0; }));
    const auto uses = zone_requests(0x304b);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].packet.payload,
              (Bytes{10, 0, 0, 0, 0x18, 1, 0, 0, 0xff, 0xff, 0xff, 0xff, 9, 0, 0, 0, 0, 0, 0, 0}));
    const auto& chat = s->session.chat.lines;
    ASSERT_TRUE(
        run_until([&] { return std::find(chat.begin(), chat.end(), "You strike without fear.") != chat.end(); }));

    // The group runs on the server's 30 seconds; a discipline outside every group goes.
    s->send_chat("/disc 280");
    ASSERT_FALSE(chat.empty());
    EXPECT_TRUE(chat.back().starts_with("That discipline's reuse timer has ")) << chat.back();
    s->send_chat("/discipline battle");
    frames(4);
    ASSERT_EQ(zone_requests(0x304b).size(), 2u);
    EXPECT_EQ(zone_requests(0x304b)[1].packet.payload[4], 283 - 256);
    for (const std::string& fault : servers.faults()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace ov
