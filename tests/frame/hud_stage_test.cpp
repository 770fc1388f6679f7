// The in-world HUD as the frame composes it: the rules that prepare the panels' values (name
// line, level and class, fractions, cast progress, compass heading, radar and map dots, gem
// data), what a click means (window buttons, spell gems), and the composition itself with the
// results it hands back (buff removal, hot-bar page, target gone).
#include "frame/hud_stage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/db.hpp"
#include "game/entity_names.hpp"
#include "support/ui_probe.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/window_codes.hpp"

namespace ov::frame {
namespace {

using character::Buff;

// Builds a level 5 actor at 40 percent health, an NPC unless told otherwise; tests below rely on
// these defaults, such as the L5 label and the 0.4 health fraction.
entity::Entity actor(std::uint16_t id, std::string name, float x, float y, bool npc = true) {
    entity::Entity e;
    e.spawn_id = id;
    e.name = std::move(name);
    e.x = x;
    e.y = y;
    e.npc = npc;
    e.level = 5;
    e.hp_pct = 40;
    return e;
}

TEST(HudRules, PlayerPanelValues) {
    // A maximum of zero or less reads as a full bar instead of being divided by.
    EXPECT_FLOAT_EQ(fraction_or_full(40, 80), 0.5f);
    EXPECT_FLOAT_EQ(fraction_or_full(40, 0), 1.0f) << "maximum health 0";
    EXPECT_FLOAT_EQ(fraction_or_full(0, -1), 1.0f);

    character::State c;
    // 20 food and 20 water are enough; 19 of either adds its tag, each after two spaces, behind
    // the name and surname.
    c.food = c.water = 20;
    EXPECT_EQ(name_line("Ayla", c), "Ayla");
    c.surname = "Stormborn";
    c.food = 19;
    EXPECT_EQ(name_line("Ayla", c), "Ayla Stormborn  (hungry)");
    c.water = 19;
    EXPECT_EQ(name_line("Ayla", c), "Ayla Stormborn  (hungry)  (thirsty)");

    game::Session s;
    // With no player actor and no profile the level is 0; the player's actor supplies level and
    // class, and a profile, once present, takes precedence over the actor.
    EXPECT_EQ(level_and_class(s).level, 0);
    s.player.spawn_id = 7;
    entity::Entity me = actor(7, "Ayla", 0, 0, false);
    me.level = 9;
    me.class_id = 6;
    s.actors.actors[7] = me;
    EXPECT_EQ(level_and_class(s).level, 9);
    EXPECT_EQ(level_and_class(s).class_id, 6);
    s.character.profile.emplace();
    s.character.profile->level = 12;
    s.character.profile->class_ = 2;
    EXPECT_EQ(level_and_class(s).level, 12);
    EXPECT_EQ(level_and_class(s).class_id, 2);
}

TEST(HudRules, CastCompassAndDots) {
    // The cast starts at 10 and lasts 4: at 11 it is (11 - 10) / 4 = 0.25 done, before its start
    // 0, past its end 1, and a zero duration reads as finished.
    EXPECT_FLOAT_EQ(cast_fraction({10.0f, 200, 4.0f}, 11.0), 0.25f);
    EXPECT_FLOAT_EQ(cast_fraction({10.0f, 200, 4.0f}, 9.0), 0.0f);
    EXPECT_FLOAT_EQ(cast_fraction({10.0f, 200, 4.0f}, 99.0), 1.0f);
    EXPECT_FLOAT_EQ(cast_fraction({10.0f, 200, 0.0f}, 9.0), 1.0f) << "no duration";

    // The compass turns the heading into degrees the other way round: -π/2 reads 90, and +10
    // degrees (0.1745 rad) reads 350.
    EXPECT_FLOAT_EQ(compass_degrees(0), 0);
    EXPECT_NEAR(compass_degrees(-1.5707964f), 90, 1e-3f);
    EXPECT_NEAR(compass_degrees(0.17453292f), 350, 1e-3f) << "a positive heading turns west";

    entity::World w;
    // The radar keeps actors within 700 units of the centre and scales by 700: 700 units along +x
    // gives dx -1, drawn left, and 350 units toward -y gives dy 0.5, drawn down. The player's own
    // actor, id 1, is left out.
    w.actors[1] = actor(1, "me", 100, 100, false);
    w.actors[2] = actor(2, "east", 800, 100);  // 700 away: the edge of the radar
    w.actors[3] = actor(3, "far", 801, 100);   // 701 away: left out
    w.actors[4] = actor(4, "pc", 100, -250, false);
    auto dots = radar_dots(w, 1, {100, 100});
    ASSERT_EQ(dots.size(), 2u);
    std::sort(dots.begin(), dots.end(), [](const auto& a, const auto& b) { return a.dx < b.dx; });
    EXPECT_FLOAT_EQ(dots[0].dx, -1);
    EXPECT_TRUE(dots[0].npc);
    EXPECT_FLOAT_EQ(dots[1].dy, 0.5f);
    EXPECT_FALSE(dots[1].npc);

    // The map has no distance filter and scales by 2000, so both new actors and the three earlier
    // ones appear; 350 units south is 350 / 2000 = 0.175.
    w.actors[5] = actor(5, "map edge", 2100, 100);
    w.actors[6] = actor(6, "off the map", 2101, 100);
    const auto map = map_dots(w, 1, {100, 100});
    EXPECT_EQ(map.size(), 5u) << "every other actor, unfiltered";
    const auto edge = std::find_if(map.begin(), map.end(), [](const auto& d) { return d.dx == -1.0f; });
    EXPECT_NE(edge, map.end()) << "2000 units along +x: the map's west edge";
    const auto south = std::find_if(map.begin(), map.end(), [](const auto& d) { return d.dy == 0.175f; });
    EXPECT_NE(south, map.end()) << "a smaller y lies south, down the map";
}

TEST(HudRules, GemData) {
    game::Session s;
    db::Db db;
    // Only spell 200 exists in the data, and its record gives the icon 10 that gem 0 shows.
    db.spells_by_id[200] = {"Minor Healing", 10, 10, {}};
    EXPECT_FALSE(gem_data(s, &db, 0).icons[0]) << "no profile: every gem empty";
    s.character.profile.emplace();
    s.character.profile->memorized_spells[0] = 200;
    s.character.profile->memorized_spells[1] = 999;
    // Recovery runs until 5000 and the clock reads 1000, so a memorized gem waits 5000 - 1000 =
    // 4000, while an empty gem such as gem 2 shows no cooldown.
    s.gems.recovery_until = 5000;
    const GemData g = gem_data(s, &db, 1000);
    EXPECT_EQ(g.icons[0], 10u);
    EXPECT_FALSE(g.icons[1]) << "a spell the data lacks has no icon";
    EXPECT_EQ(g.cooldowns[0], 4000u);
    EXPECT_EQ(g.cooldowns[2], 0u);
    EXPECT_FALSE(gem_data(s, nullptr, 1000).icons[0]);
}

TEST(HudRules, WindowButtonsAndGemClicks) {
    using R = WindowChange::Request;
    // Pressing a closed window's button opens it, and pressing the open one closes it with no
    // request; opening 16 asks for Tracking and 15 for Inspection, even while another window is
    // open.
    EXPECT_EQ(press_window_button(0, 1), (WindowChange{1, R::None}));
    EXPECT_EQ(press_window_button(1, 1), (WindowChange{0, R::None})) << "the open window's button closes it";
    EXPECT_EQ(press_window_button(2, 16), (WindowChange{16, R::Tracking}));
    EXPECT_EQ(press_window_button(16, 16), (WindowChange{0, R::None}));
    EXPECT_EQ(press_window_button(9, 15), (WindowChange{15, R::Inspection}));
    EXPECT_EQ(press_window_button(15, 15), (WindowChange{0, R::None}));

    using K = GemAction::Kind;
    using screens::GemClickKind;
    game::Session s;
    // A left click casts, or memorizes the spell picked in spell_requests into the gem; a right
    // click forgets the gem's spell, or opens the spellbook when there is no profile or the gem is
    // empty.
    EXPECT_EQ(gem_action({3, GemClickKind::Left}, s), (GemAction{K::Cast, 3, 0}));
    EXPECT_EQ(gem_action({3, GemClickKind::Right}, s), (GemAction{K::OpenSpellbook, 3, 0})) << "no profile";
    s.character.profile.emplace();
    s.character.profile->memorized_spells[3] = 201;
    EXPECT_EQ(gem_action({3, GemClickKind::Right}, s), (GemAction{K::Forget, 3, 201}));
    EXPECT_EQ(gem_action({4, GemClickKind::Right}, s), (GemAction{K::OpenSpellbook, 4, 0})) << "an empty gem";
    s.spell_requests.pick = 205;
    EXPECT_EQ(gem_action({3, GemClickKind::Left}, s), (GemAction{K::Memorize, 3, 205}));
}

TEST(HudRules, SpectatorHeaderAndTheGroupsTarget) {
    game::Session s;
    // With no name the header falls back to Mentor, level 0, a full bar and Adventurer; an unknown
    // name is shown as given with the same defaults.
    EXPECT_EQ(spectator_header(s, ""), (SpectatorHeader{"Mentor", 0, 1.0f, "Adventurer"}));
    EXPECT_EQ(spectator_header(s, "Ann"), (SpectatorHeader{"Ann", 0, 1.0f, "Adventurer"})) << "nobody known";
    entity::Entity ann = actor(7, "Ann00", 0, 0, false);
    ann.class_id = 2;
    s.actors.actors[7] = ann;
    // The name matches the player actor regardless of case, and the header shows that actor's name
    // without its digits, its level 5 and its 40 percent health as 0.4.
    EXPECT_EQ(spectator_header(s, "ann00"), (SpectatorHeader{"Ann", 5, 0.4f, std::string(entity::class_name(2))}))
        << "the living player actor";
    // A group row of the same name wins over the actor and is shown as stored, with its own class,
    // fraction and level.
    s.observer.members = {{"Bo", "Wizard", 0.9f, false, 3}, {"ANN00", "Cleric", 0.25f, true, 44}};
    EXPECT_EQ(spectator_header(s, "ann00"), (SpectatorHeader{"ANN00", 44, 0.25f, "Cleric"})) << "the group's row first";

    EXPECT_FALSE(group_target_actor(s));
    s.actors.actors[12] = actor(12, "orc_pawn01", 0, 0);
    s.actors.actors[11] = actor(11, "Orc_Pawn02", 0, 0);
    // The trimmed target name matches cleaned actor names, underscores read as spaces, digits
    // dropped and case ignored; both pawns match and the lower id, 11, is chosen.
    s.observer.target_name = "  orc pawn ";
    ASSERT_TRUE(group_target_actor(s));
    EXPECT_EQ(group_target_actor(s)->spawn_id, 11) << "by cleaned name, the lowest spawn id";
    // An observer target id wins when that actor exists; id 99 does not exist, so the name decides
    // again.
    s.observer.target = 12;
    EXPECT_EQ(group_target_actor(s)->spawn_id, 12) << "by id when that actor exists";
    s.observer.target = 99;
    EXPECT_EQ(group_target_actor(s)->spawn_id, 11);
}

class HudStage : public test::UiTest {
protected:
    // Draws one whole HUD frame with the given clicks, in the frame's order: the HUD, the target
    // frame, then the map when it is the open window. The target frame's answer is kept in
    // target_kept.
    HudResults frame(std::optional<std::array<float, 2>> left = std::nullopt,
                     std::optional<std::array<float, 2>> right = std::nullopt) {
        ui->begin(1280, 720);
        ui->pointer().left_click = left;
        ui->pointer().right_click = right;
        HudInputs in{session, actions};
        in.w = 1280;
        in.h = 720;
        in.character_name = "Ayla";
        in.open_window = open_window;
        in.spectate_target = spectate;
        const HudResults r = draw_hud(*ui, in);
        // What the frame draws after the name plates: the target frame, then the open window.
        target_kept = draw_target_frame(*ui, session, 1280, spectate);
        if (open_window == window_code::kMap) draw_map(*ui, session, "", {0, 0}, 0, 1280, 720);
        return r;
    }
    // Probes the foreground list for the run this sans text would produce.
    bool sans(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    /// A probe run against the lists of closed layer `k` (the panels under the radar's window).
    template <class Probe>
    bool in_layer(std::size_t k, Probe&& probe) {
        // Probes read only the UI's current lists, so the layer's lists are swapped in for the
        // probe and swapped back after it; without the second swap the layer would lose its
        // vertices to the UI.
        if (k >= ui->layers.size()) return false;
        ui::UiLayer& l = ui->layers[k];
        std::swap(l.fg_verts, ui->fg_verts);
        std::swap(l.serif_verts, ui->serif_verts);
        const bool found = probe();
        std::swap(l.fg_verts, ui->fg_verts);
        std::swap(l.serif_verts, ui->serif_verts);
        return found;
    }
    game::Session session;
    hotbar::CharacterActions actions = hotbar::CharacterActions::defaults();
    std::uint8_t open_window = 0;
    std::optional<std::string_view> spectate;
    bool target_kept = true;  ///< the last frame's target frame found the target's actor
};

TEST_F(HudStage, ShortBuffIndexThreeRemovesTheRecordSlot28Shows) {
    // Two records share the first field 28; the click lands 2 pixels inside short slot 3, at y 250
    // + 81 + 2 = 333, and the removal is the later of the two.
    session.character.buffs = {{28, 201, 30}, {5, 200, 10}, {28, 202, 60}};
    // Short slot 3 at (1138, 250 + 3 x 27), 24 pixels.
    const HudResults r = frame(std::nullopt, std::array<float, 2>{1140, 250 + 81 + 2});
    ASSERT_TRUE(r.buff_removal);
    EXPECT_EQ(*r.buff_removal, (Buff{28, 202, 60})) << "the later record, the one the slot shows";
    EXPECT_FALSE(r.gem);

    // Slot 4, at y 250 + 108 = 358, holds no record, so a click there yields nothing.
    EXPECT_FALSE(frame(std::nullopt, std::array<float, 2>{1140, 250 + 4 * 27 + 2}).buff_removal)
        << "an empty slot removes nothing";
}

TEST_F(HudStage, ClicksComeBackAsResults) {
    // Each click lies inside one control: 30 pixels left of 377.5 on the hot bar gives page 1, 3
    // pixels into the button at 270 + 5 × 62 gives window code 9, and a right click at (1240, 260)
    // is gem 0.
    EXPECT_EQ(frame(std::array<float, 2>{377.5f - 30, 660}).hotbar_page, std::optional<std::uint64_t>(1));
    EXPECT_EQ(frame(std::array<float, 2>{270 + 5 * 62 + 3, 630}).window_button, std::optional<std::uint8_t>(9));
    const auto gem = frame(std::nullopt, std::array<float, 2>{1240, 260}).gem;
    EXPECT_EQ(gem, (screens::GemClick{0, screens::GemClickKind::Right}));
    EXPECT_FALSE(frame().hotbar_page);
}

TEST_F(HudStage, TargetPanelAndItsDeparture) {
    session.player.spawn_id = 7;
    session.actors.actors[7] = actor(7, "Ayla", 0, 0, false);
    session.actors.actors[9] = actor(9, "a_rat023", 10, 10);
    session.player.target = 9;
    frame();
    EXPECT_TRUE(target_kept);
    EXPECT_TRUE(test::has_panel(*ui, 498, 34, 284, 64));
    // Actor a_rat023 is named a rat in the con colour, and its L5 is right-aligned to end at x
    // 768.
    EXPECT_TRUE(test::holds_run(*ui, ui->serif_verts, [&] {
        const auto c = entity::con_color(0, 5);
        ui->text_serif({c[0], c[1], c[2], 1}, "a rat", 512, 42, 18);
    }));
    EXPECT_TRUE(sans(screens::palette::kMuted, "L5", 768 - ui->measure("L5", 11), 46, 11));

    // Once the target's actor is erased while player.target still names it, the target frame
    // reports false and draws no panel.
    session.actors.actors.erase(9);
    frame();
    EXPECT_FALSE(target_kept);
    EXPECT_FALSE(test::has_panel(*ui, 498, 34, 284, 64));
}

TEST_F(HudStage, StatusRunAndTheMapWindow) {
    frame();
    // Layer 0 holds the panels under the radar window: the RUN status, the clock line with nothing
    // known, and the fallback zone label.
    EXPECT_TRUE(in_layer(0, [&] { return sans({0.85f, 0.78f, 0.62f, 1}, "RUN", 28, 146, 11); }));
    EXPECT_TRUE(in_layer(0, [&] { return sans(screens::palette::kMuted, "--:-- / UNKNOWN", 1050, 52, 11); }));
    EXPECT_TRUE(in_layer(0, [&] {
        return test::holds_run(*ui, ui->serif_verts,
                               [&] { ui->text_serif(screens::palette::kTitleWhite, "Dunmere", 1050, 22, 18); });
    })) << "the zone label while no zone name is known";
    ASSERT_EQ(ui->windows.size(), 1u) << "the radar";

    // The bat is the only actor in the session, so the map line counts 1 entity; opening the map
    // adds a second window to the radar.
    session.actors.actors[3] = actor(3, "a_bat", 50, 0);
    open_window = window_code::kMap;
    frame();
    ASSERT_EQ(ui->windows.size(), 2u);
    EXPECT_TRUE(sans(screens::palette::kMuted, "1 entities in zone", 436, 545, 12));
}

// The map is drawn with north up and east to the right, as the compass names the headings and
// as the radar shows the same actors: the world's +y is north and +x west, and the player faces
// (sin h, cos h). The facing tick points where the player faces.
TEST_F(HudStage, TheMapShowsEachActorOnItsSideAndTheTickAlongTheFacing) {
    constexpr float kPi = 3.14159265f;
    struct Way {
        const char* name;
        std::array<float, 2> offset;  // 500 units this way on the world's axes
        std::array<int, 2> screen;    // the direction it is drawn in: x to the right, y down
        float heading;                // radians, facing this way
        float compass;                // what the compass reads facing this way
    };
    const Way ways[] = {
        {"north", {0, 500}, {0, -1}, 0, 0},
        {"east", {-500, 0}, {1, 0}, -kPi / 2, 90},
        {"south", {0, -500}, {0, 1}, kPi, 180},
        {"west", {500, 0}, {-1, 0}, kPi / 2, 270},
    };
    // Anything within 0.5 of zero counts as 0, so the axis an actor does not lie on must come out
    // 0.
    auto sign = [](float v) { return v > 0.5f ? 1 : v < -0.5f ? -1 : 0; };
    const float cx = 640, cy = 352;  // the map's centre at 1280 x 720
    session.player.spawn_id = 7;
    session.actors.actors[7] = actor(7, "Ayla", 100, 100, false);
    // Each of four actor directions is drawn under each of four facings, sixteen maps, so the
    // dot's side must not depend on the facing.
    for (const Way& actor_way : ways) {
        session.actors.actors[9] = actor(9, "a_bat", 100 + actor_way.offset[0], 100 + actor_way.offset[1]);
        const auto radar = radar_dots(session.actors, 7, {100, 100});
        ASSERT_EQ(radar.size(), 1u);
        for (const Way& facing : ways) {
            SCOPED_TRACE(std::string("an actor ") + actor_way.name + ", facing " + facing.name);
            ui->begin(1280, 720);
            draw_map(*ui, session, "Dunmere", {100, 100}, facing.heading, 1280, 720);
            std::optional<test::PixelQuad> dot, tick;
            for (const auto& q : test::pixel_quads(*ui, ui->base_verts)) {
                const float w = q.x1 - q.x0, h = q.y1 - q.y0;
                // The actor's dot is the 4 × 4 quad in the NPC colour, and the facing tick is the
                // 2 × 2 gold one.
                if (test::near(w, 4) && test::near(h, 4) && test::near(q.top, screens::hud_palette::kNpcDot)) dot = q;
                if (test::near(w, 2) && test::near(h, 2) && test::near(q.top, screens::palette::kGold)) tick = q;
            }
            ASSERT_TRUE(dot && tick);
            const float dot_x = (dot->x0 + dot->x1) / 2 - cx, dot_y = (dot->y0 + dot->y1) / 2 - cy;
            EXPECT_EQ(sign(dot_x), actor_way.screen[0]) << dot_x;
            EXPECT_EQ(sign(dot_y), actor_way.screen[1]) << dot_y;
            // 500 of the map's 2000 units are a quarter of its half-extent, 196 pixels across or
            // 175 down, so the dot sits 49 or 43.75 pixels from the centre.
            EXPECT_NEAR(std::hypot(dot_x, dot_y), 500.0f / 2000.0f * (actor_way.screen[0] ? 196 : 175), 0.01f);
            // The radar puts it on the same side.
            EXPECT_EQ(sign(radar[0].dx * 100), actor_way.screen[0]);
            EXPECT_EQ(sign(radar[0].dy * 100), actor_way.screen[1]);

            const float tick_x = (tick->x0 + tick->x1) / 2 - cx, tick_y = (tick->y0 + tick->y1) / 2 - cy;
            // The tick sits 11 pixels from the centre along the facing, and the compass names that
            // same direction.
            EXPECT_NEAR(tick_x, 11.0f * static_cast<float>(facing.screen[0]), 1e-3f);
            EXPECT_NEAR(tick_y, 11.0f * static_cast<float>(facing.screen[1]), 1e-3f);
            EXPECT_NEAR(compass_degrees(facing.heading), facing.compass, 1e-3f);
        }
    }
}

TEST_F(HudStage, ObservingReplacesThePlayersPanelsAndShowsTheGroupsTarget) {
    // While spectating Ann, the header replaces the player panels, RUN is gone, and the group's
    // target gets the target frame with the observer status after its level.
    session.actors.actors[7] = actor(7, "Ann", 0, 0, false);
    session.actors.actors[9] = actor(9, "an_orc_pawn00", 20, 0);
    session.observer.members = {{"Ann", "Cleric", 0.5f, true, 5}};
    session.observer.target = 9;
    session.observer.status = "ENGAGED";
    spectate = "Ann";
    frame();
    EXPECT_TRUE(test::has_panel(*ui, 16, 16, 302, 98)) << "the header";
    EXPECT_FALSE(in_layer(0, [&] { return sans({0.85f, 0.78f, 0.62f, 1}, "RUN", 28, 146, 11); }));
    EXPECT_TRUE(test::has_panel(*ui, 498, 34, 284, 64)) << "the group's target";
    EXPECT_TRUE(sans(screens::palette::kMuted, "LEVEL 5  \u2022  ENGAGED",
                     768 - ui->measure("LEVEL 5  \u2022  ENGAGED", 11), 46, 11));
    EXPECT_TRUE(target_kept);

    // Without an observer target there is no target frame, though the orc's actor is still there.
    session.observer.target.reset();
    frame();
    EXPECT_FALSE(test::has_panel(*ui, 498, 34, 284, 64)) << "no group target, no frame";
}

}  // namespace
}  // namespace ov::frame
