// Server events reach the part that owns their data through the one event table.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "game/entity_records.hpp"
#include "net/connect.hpp"
#include "net/event.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_peer.hpp"
#include "world/doors.hpp"

namespace {

using namespace ov;

// Status text reaches the front door's status line unless it is a net: line, which is only logged;
// a server list replaces the list and keeps the Login phase.
TEST(EventTable, StatusAndServerListReachTheFrontDoor) {
    app::State s;
    s.front_door.selected_server = 1;
    s.handle_net_event(connect::Event{connect::Event::Status{"login: connecting"}});
    s.handle_net_event(connect::Event{connect::Event::Status{"net: rtt 40 ms"}});  // for the log only
    EXPECT_EQ(s.front_door.status_line, "login: connecting");

    s.handle_net_event(connect::Event{connect::Event::ServerList{{{"10.0.0.1", "Quorvane Classic", 1, 42}}}});
    ASSERT_EQ(s.front_door.servers.size(), 1u);
    EXPECT_EQ(s.front_door.servers[0].name, "Quorvane Classic");
    // The selection was 1; a new list puts it back on the first entry.
    EXPECT_EQ(s.front_door.selected_server, 0u);
    EXPECT_EQ(s.phase(), app::Phase::Login);  // the list alone does not change the phase
}

// Each kind lands where its data lives: spawns and positions on the actors, hp on the player, a
// death as a chat line, a rename on the character name, a ground spawn on the zone objects.
TEST(EventTable, ActorEventsReachTheActorTable) {
    app::State s;
    s.front_door.character = "Bob";
    s.session.player.spawn_id = 10;
    entity::Entity bob;
    bob.spawn_id = 10;
    bob.name = "Bob";
    entity::Entity rat;
    rat.spawn_id = 20;
    rat.name = "a_rat023";
    rat.npc = true;
    // Two encoded spawns are joined into one list payload, and both are parsed from it.
    std::vector<std::uint8_t> list = entity::build_spawn(bob), second = entity::build_spawn(rat);
    list.insert(list.end(), second.begin(), second.end());
    s.handle_net_event(connect::Event{connect::Event::SpawnList{list}});
    ASSERT_EQ(s.session.actors.size(), 2u);

    entity::ServerPos p;
    p.spawn_id = 20;
    p.x = 12;
    s.handle_net_event(connect::Event{connect::Event::SpawnPosition{entity::build_server_pos(p)}});
    EXPECT_EQ(s.session.actors.find(20)->x, 12.0f);

    // Spawn 10 is the player, so the exact hp goes to session.player.
    s.handle_net_event(connect::Event{connect::Event::HpExact{10, 40, 80}});
    EXPECT_EQ(s.session.player.hp, 40);
    s.handle_net_event(connect::Event{connect::Event::Death{20, 10}});
    // The npc name a_rat023 is shown as "a rat" in the death line.
    EXPECT_EQ(s.session.chat.lines.back(), "a rat has been slain by Bob!");
    // The old name is lowercase yet matches the character Bob, so the rename ignores case.
    s.handle_net_event(connect::Event{connect::Event::SpawnRename{{"bob", "Robert"}}});
    EXPECT_EQ(s.front_door.character, "Robert");
    s.handle_net_event(connect::Event{connect::Event::DeleteSpawn{{20, 0}}});
    EXPECT_EQ(s.session.actors.find(20), nullptr);

    net::ObjectInfo chest;
    chest.id = 3;
    s.handle_net_event(connect::Event{connect::Event::GroundSpawn{chest}});
    EXPECT_TRUE(s.session.zone_objects.objects.contains(3));
}

// Level, surname, guild roster and raid events update the session; the surname's lowercase zed
// still matches the character Zed.
TEST(EventTable, PlayerStateEventsReachTheSession) {
    app::State s;
    s.front_door.character = "Zed";
    s.handle_net_event(connect::Event{connect::Event::LevelUp{{10, 9, 120}}});
    s.handle_net_event(connect::Event{connect::Event::Surname{net::Surname{"zed", "Smith"}}});
    net::GuildMember ann;
    ann.name = "Ann";
    s.handle_net_event(connect::Event{connect::Event::GuildRoster{{ann}}});
    net::RaidEvent lock;
    lock.action = 17;
    // This raid action leaves the raid locked.
    s.handle_net_event(connect::Event{connect::Event::Raid{lock}});
    EXPECT_EQ(s.session.chat.lines.back(), "You have gained a level! You are now level 10!");
    EXPECT_EQ(s.session.character.experience[0], 120u);
    EXPECT_EQ(s.session.character.surname, "Smith");
    EXPECT_EQ(s.session.guild.members.size(), 1u);
    EXPECT_TRUE(s.session.raid.locked);
}

TEST(EventTable, ItemCommerceAndChatEventsReachTheSession) {
    using E = connect::Event;
    app::State s;
    s.front_door.character = "Zed";
    s.session.player.spawn_id = 42;
    s.session.actors.actors[9].name = "Bob";
    s.session.character.profile = profile::Profile{};
    // One platinum and no smaller coins, so the purchase below has to break it.
    s.session.character.profile->coins = {1, 0, 0, 0};

    net::InvItem summoned;
    summoned.slot = 30;
    summoned.item_id = 5;
    // The item packet for slot 30 puts the summoned item on the cursor.
    s.handle_net_event(E{E::ItemPacket{net::ItemPacketHeader{106, 30, 5, 0, 0}, {summoned}}});
    ASSERT_TRUE(s.session.inventory.cursor);

    s.session.merchant.begin(77);
    // MerchantOpen for the merchant begun as 77 sets open_window to 3.
    s.handle_net_event(E{E::MerchantOpen{77, 1, 1.0f}});
    EXPECT_EQ(s.interface.open_window, 3);
    ASSERT_TRUE(s.session.merchant.begin_transaction(4, merchant::TransactionKind::Buy, 0));
    s.handle_net_event(E{E::ShopTransaction{false, {77, 4, 1, 5}}});
    // One platinum less five of the smallest coin is 0 platinum, 9 gold, 9 silver and 5 copper in
    // PlatinumFirst order.
    EXPECT_EQ(s.session.character.profile->coins, (coins::PlatinumFirst{0, 9, 9, 5}));

    // Without a connection the request waits for the command; it is not accepted.
    s.interface.open_window = 0;
    s.handle_net_event(E{E::TradeRequest{9}});
    EXPECT_EQ(s.session.trade.incoming_request, 9u);
    EXPECT_FALSE(s.session.trade.partner);

    // The forge clicked opens beside the inventory window in place of the open bag.
    s.session.world_container.pending_open = crafting::PendingOpen{.name = "FORGE", .drop_id = 51};
    s.interface.open_bag = 23;
    crafting::Station forge;
    forge.player = 42;
    forge.drop_id = 51;
    forge.open = true;
    // The station matches the pending open (drop 51, player 42): it opens, the open bag 23 closes,
    // and open_window becomes 1.
    s.handle_net_event(E{E::WorldContainerOpen{forge}});
    EXPECT_TRUE(s.session.world_container.open);
    EXPECT_FALSE(s.interface.open_bag);
    EXPECT_EQ(s.interface.open_window, 1);

    s.session.loot.session = 500;
    // With loot session 500 set, the response opens window 5.
    s.handle_net_event(E{E::LootResponse{1, {0, 0, 0, 7}}});
    EXPECT_EQ(s.interface.open_window, 5);

    // Channel 7 arrives as a tell: it sets the reply target and adds the tell line checked below.
    s.handle_net_event(E{E::ChannelMessage{net::ChannelMessage{"Ann", 7, "psst"}}});
    EXPECT_EQ(s.session.social.last_tell_sender, "Ann");
    s.interface.item_inspection = item_details::Inspection::named("Torch");
    // Backticks in book text become newlines, and the book replaces the item details shown.
    s.handle_net_event(E{E::BookText{net::BookText{0, "a`b"}}});
    EXPECT_FALSE(s.interface.item_inspection) << "the book's text replaces the details";
    ASSERT_TRUE(s.session.books.view);
    EXPECT_EQ(s.session.books.view->text, "a\nb");
    EXPECT_EQ(s.session.chat.lines.back(), "Ann tells you, 'psst'");
}

TEST(EventTable, PetAndTrackingForgetAnActorThatLeaves) {
    app::State s;
    s.handle_net_event(connect::Event{connect::Event::PetBuffs{pet::BuffList{{{100, 5}}, 0x0107}}});
    s.handle_net_event(connect::Event{connect::Event::TrackingList{{{2.0f, 0x0107}, {3.0f, 9}}}});
    ASSERT_TRUE(s.session.pet.pet);
    EXPECT_EQ(s.session.tracking.status, tracking::kStatusReceived);
    ASSERT_EQ(s.session.tracking.entries.size(), 2u);

    // The delete clears the pet and drops the matching tracking entry, leaving only spawn 9.
    s.handle_net_event(connect::Event{connect::Event::DeleteSpawn{{0x07, 0x01}}});
    EXPECT_FALSE(s.session.pet.pet);
    ASSERT_EQ(s.session.tracking.entries.size(), 1u);
    EXPECT_EQ(s.session.tracking.entries[0].spawn_id, 9);
}

// Every door motion is logged with its numbers; only a door the scene holds moves.
TEST(EventTable, ADoorMotionIsLoggedWithOrWithoutADoorScene) {
    struct Case {
        bool scene;
        std::uint8_t door_id, action;
        const char* line;
        float target;  // the scene's door 7 afterwards
    };
    const Case cases[] = {
        {false, 7, 2, "info: door motion: id=7 action=2", 0.0f},
        {true, 7, 2, "info: door motion: id=7 action=2", 1.0f},
        {true, 7, 3, "info: door motion: id=7 action=3", 0.0f},
        {true, 9, 2, "info: door motion: id=9 action=2", 0.0f},      // a door the scene does not hold
        {true, 7, 200, "info: door motion: id=7 action=200", 0.0f},  // an action no door knows
    };
    // Each case gets a fresh State and log capture; only action 2 for door 7 with a scene moves
    // target_fraction to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::State s;
        if (c.scene) {
            net::DoorInfo seven;
            seven.door_id = 7;
            // The scene holds one door, id 7, whose target stays 0 unless a motion moves it.
            s.zone.doors.emplace().instances.push_back(doors::set_up_door(seven));
        }
        test::LogCapture log("ov_client");
        s.handle_net_event(connect::Event{connect::Event::DoorMotion{c.door_id, c.action}});
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        if (c.scene) {
            EXPECT_EQ(s.zone.doors->instances[0].target_fraction, c.target);
        }
    }
}

// A ZoneServer event has no owner in the table: the status line stays empty and no connection
// appears.
TEST(EventTable, KindsWithoutAModuleChangeNothing) {
    app::State s;
    s.handle_net_event(connect::Event{connect::Event::ZoneServer{"10.0.0.9", 7000}});
    EXPECT_TRUE(s.front_door.status_line.empty());
    EXPECT_FALSE(s.front_door.connection);
}

TEST(EventTable, TheFrameStepHandsTheConnectionsEventsToTheTable) {
    app::State s;
    test::LoopbackPeer login;
    connect::Config config;
    config.login_endpoint = login.address();
    s.front_door.connection = std::make_unique<connect::Connection>(config);
    ASSERT_TRUE(s.front_door.connection->start().ok());  // reports "connecting to login ..."
    // update drains the connection's queued events into handle_net_event, so the message queued by
    // start becomes the status line.
    s.update(0.016f, 0.016f);
    EXPECT_EQ(s.front_door.status_line, "connecting to login " + login.address());
}

}  // namespace
