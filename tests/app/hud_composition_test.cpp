// The in-world layer of the interface stage applied to the application: a right click on a buff
// asks the server (a recording peer) to remove the record its slot shows, the hot bar's page is
// stored in the character's record and saved, gem and window-button clicks change the open
// window, a departed target is cleared, and a hidden interface draws and applies nothing.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "game/db.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "net/session.hpp"
#include "support/loopback_peer.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_probe.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;
using K = connect::Phase::Kind;

class HudComposition : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        s.interface.renderer = std::move(*r);
        s.size = {1280, 720};
        s.front_door.phase = app::Phase::InWorld;
        s.front_door.character = "Ayla";
        s.settings_path = (dir / "settings.json").string();
        s.session.player.spawn_id = 7;
    }
    ui::UiRenderer& ui() { return *s.interface.renderer; }
    void frame(std::optional<std::array<float, 2>> left = std::nullopt,
               std::optional<std::array<float, 2>> right = std::nullopt) {
        ui().begin(1280, 720);
        ui().pointer().left_click = left;
        ui().pointer().right_click = right;
        s.draw_interface(ui());
        if (!s.interface.hidden) s.target_frame(ui());  // after the world layer, as the frame draws it
    }
    /// An in-world connection whose session talks to `peer`, which records what it is sent.
    void connect_to_peer() {
        s.front_door.connection = std::make_unique<connect::Connection>(connect::Config{}, clock);
        auto& c = *s.front_door.connection;
        auto session = net::Session::connect(peer.address(), 0x01020304, clock);
        ASSERT_TRUE(session) << session.error();
        c.session.emplace(std::move(session).value());
        ASSERT_TRUE(peer.accept());
        test::poll_when_readable(*c.session);
        c.phase = K::InWorld;
    }
    test::TempDir dir{"ov-hud"};
    ManualClock clock;
    test::LoopbackPeer peer;
    app::State s;
};

TEST_F(HudComposition, RightClickOnShortBuffThreeAsksToRemoveSlot28) {
    connect_to_peer();
    s.session.character.buffs = {{28, 201, 30}, {2, 200, 10}, {28, 202, 60}};
    frame(std::nullopt, std::array<float, 2>{1140, 250 + 3 * 27 + 2});

    std::vector<net::AppPacket> sent;
    for (const test::ClientDatagram& d : peer.collect(*s.front_door.connection->session))
        if (d.app && d.app->opcode != test::LoopbackPeer::kMarkerOpcode) sent.push_back(*d.app);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode, 0x6a53);
    // [0] own id 7, [4] 2 (remove), [8] spell 202, [12] its duration 60, [24] slot 28: the record
    // the slot shows, the later of the two.
    const Bytes want{7, 0, 0, 0, 2, 0, 0, 0, 0xCA, 0, 0, 0, 60, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 28,   0, 0, 0, 0,  0, 0, 0};
    EXPECT_EQ(sent[0].payload, want);
    EXPECT_EQ(want, net::build_buff_remove(7, 202, 60, 28));

    // A slot with no record sends nothing.
    frame(std::nullopt, std::array<float, 2>{1140, 250 + 4 * 27 + 2});
    for (const test::ClientDatagram& d : peer.collect(*s.front_door.connection->session))
        EXPECT_TRUE(!d.app || d.app->opcode != 0x6a53);
}

TEST_F(HudComposition, WithoutAConnectionNothingIsSent) {
    s.session.character.buffs = {{0, 200, 10}};
    frame(std::nullopt, std::array<float, 2>{1202, 252});
    EXPECT_FALSE(ui().pointer().right_click) << "the slot took the click";
}

TEST_F(HudComposition, HotBarPageIsStoredAndSaved) {
    frame(std::array<float, 2>{377.5f - 30, 660});  // "+"
    const std::string key = hotbar::character_key(s.front_door.login_endpoint, "", "Ayla");
    ASSERT_TRUE(s.settings.character_actions.contains(key)) << "a default record is made for the character";
    EXPECT_EQ(s.settings.character_actions[key].page, 1u);
    EXPECT_EQ(settings::Settings::load(s.settings_path).character_actions[key].page, 1u);
}

TEST_F(HudComposition, GemsAndWindowButtonsChangeTheOpenWindow) {
    frame(std::nullopt, std::array<float, 2>{1240, 260});  // an empty gem
    EXPECT_EQ(s.interface.open_window, 2);
    frame(std::array<float, 2>{270 + 1 * 62 + 3, 630});  // "Spells" again closes it
    EXPECT_EQ(s.interface.open_window, 0);
    frame(std::array<float, 2>{270 + 6 * 62 + 3, 630});  // "Track"
    EXPECT_EQ(s.interface.open_window, 16);
    frame(std::array<float, 2>{270 + 5 * 62 + 3, 630});  // "Map" replaces it
    EXPECT_EQ(s.interface.open_window, 9);
}

TEST_F(HudComposition, DepartedTargetIsClearedAndAHiddenInterfaceDrawsNothing) {
    s.session.player.target = 40;
    frame();
    EXPECT_FALSE(s.session.player.target);
    EXPECT_FALSE(ui().panels.empty());

    s.interface.hidden = true;
    s.session.player.target = 40;
    frame(std::array<float, 2>{377.5f - 30, 660});
    EXPECT_TRUE(ui().panels.empty());
    EXPECT_TRUE(ui().collect_draws().empty());
    EXPECT_TRUE(s.session.player.target) << "nothing is applied while hidden";
    EXPECT_TRUE(ui().pointer().left_click);
}

// The game data loaded at start-up reaches the HUD: the cast bar names the spell from the
// spell table instead of its number.
TEST_F(HudComposition, TheCastBarNamesTheSpellFromTheGameData) {
    auto drawn = [&] {
        frame();
        std::size_t n = 0;
        for (const ui::UiDraw& d : ui().collect_draws()) n += d.verts ? d.verts->size() : 0;
        return n;
    };
    s.session.casting.bar = casting::Bar{0.0f, 201, 3.0f};
    const std::size_t numbered = drawn();  // "Spell 201"
    s.db = std::make_unique<db::Db>();
    s.db->spells_by_id[201].n = "Courage of the Ancient Guardians";
    EXPECT_GT(drawn(), numbered) << "the longer name is drawn";
}

}  // namespace
