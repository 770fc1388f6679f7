/*
 * Checks how a frame sorts the world's actors into shared draw lists. It covers the clip-timing
 * helpers that decide how long a server action shows and when its record expires, and the grouping
 * itself. The grouping is run over a Scene that owns every table its Inputs refer to. It also
 * covers the caps on how many new renderers a frame may ask for. Each grouping test adds actors
 * and calls build, which refills the same FrameGroups. A test can therefore change a table and
 * build again to see the next frame.
 */
#include "frame/actor_groups.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "actor_fixture.hpp"
#include "frame/actor_looks.hpp"
#include "game/entity.hpp"
#include "render/skinned.hpp"

namespace ov::actor_groups {
namespace {

/// A frame of the grouping with its own tables.
struct Scene {
    // Every table the grouping reads lives here, so a test can edit one between builds; inputs()
    // gathers them anew for each build.
    entity::World world;
    entity::AnimationRecords actions;
    std::unordered_set<std::uint16_t> moving;
    std::unordered_map<std::uint16_t, std::array<float, 3>> positions;
    std::unordered_map<std::uint16_t, float> headings;
    std::map<std::string, actor_looks::Look, std::less<>> looks;
    // Action records in these tests start a fraction of a second before this, such as 99.4 s, so
    // they are still playing at the first build.
    float now = 100.0f;
    // The player's spawn id, so test::actor(1, ...) is never placed in a group.
    std::uint16_t own = 1;
    FrameGroups groups;
    skinned::PoseScratch scratch;

    // The fallback "hum" look is there from the start, with idle p01 (2 s), walk l01, attack c01
    // and death d05; tests that need other clips clear it and put in another.
    Scene() { looks.emplace("hum", test::tiny_look()); }

    void add(const entity::Entity& e) { world.actors[e.spawn_id] = e; }

    Inputs inputs() {
        return Inputs{world,
                      own,
                      actions,
                      moving,
                      positions,
                      headings,
                      nullptr,
                      now,
                      [this](std::string_view k) -> const actor_looks::Look* {
                          // The transparent std::less<> lets the string_view key search the map
                          // without building a string; a null result is how a test makes a look
                          // count as not loaded.
                          const auto it = looks.find(k);
                          return it == looks.end() ? nullptr : &it->second;
                      }};
    }
    // Rebuilds into the same groups and pose scratch on each call, so the result follows the
    // tables as they are now.
    const FrameGroups& build() {
        build_groups(inputs(), groups, scratch);
        return groups;
    }
    // The group for a look with nothing worn; at() throws when no such group exists, which fails
    // the test rather than reading an empty list.
    const DefaultGroup& plain(const std::string& look = "hum") { return groups.defaults.at(DefaultKey{look, {}}); }
};

TEST(ActionTiming, ClipsStayDrawnForTheirLengthOverTheRateAndRecordsExpire) {
    // A 0.8 s clip started at 10 s.
    const struct {
        std::uint8_t speed;
        float drawn_until;  ///< seconds after the start
        float expires_after;
    } cases[] = {{0, 0.8f, 2.5f}, {20, 0.4f, 1.25f}, {5, 1.6f, 5.0f}, {1, 8.0f, 25.0f}};
    for (const auto& c : cases) {
        // Probes 10 ms either side of each edge, so float rounding cannot decide the outcome.
        EXPECT_TRUE(action_showing(10.0f + c.drawn_until - 0.01f, 10.0f, 0.8f, c.speed)) << int(c.speed);
        EXPECT_FALSE(action_showing(10.0f + c.drawn_until + 0.01f, 10.0f, 0.8f, c.speed)) << int(c.speed);
        EXPECT_FLOAT_EQ(action_lifetime(c.speed), c.expires_after) << int(c.speed);
        // One record for actor 7: action 1 at the case's speed, started at 10 s.
        entity::AnimationRecords records{{7, {1, c.speed, 10.0f}}};
        expire_actions(records, 10.0f + c.expires_after - 0.01f);
        EXPECT_EQ(records.size(), 1u) << int(c.speed);
        expire_actions(records, 10.0f + c.expires_after + 0.01f);
        EXPECT_TRUE(records.empty()) << int(c.speed);
    }
    // Speed 20 plays at double rate: 0.2 s in shows 0.4 s of the clip; the end holds.
    EXPECT_NEAR(action_time(10.2f, 10.0f, 0.8f, 20), 0.4f, 1e-5f);
    // A full second at double rate would reach 2 s of a 0.8 s clip, so the time is held at the
    // clip's end.
    EXPECT_FLOAT_EQ(action_time(11.0f, 10.0f, 0.8f, 20), 0.8f);
    EXPECT_FLOAT_EQ(action_time(9.0f, 10.0f, 0.8f, 20), 0.0f);
    EXPECT_EQ(action_time(10.2f, 10.0f, 0.0f, 0), 0.0f);
    EXPECT_FALSE(action_showing(10.0f, 10.0f, 0.0f, 0));  // a clip of no length never shows
}

// The arguments are the clip length, the elapsed time and whether to hold: held, 40 s in stays at
// 1.5; looping, 4 s in gives 4 − 2 × 1.5 = 1.0.
TEST(PlayerClipTime, HeldClipsStopOnTheirLastFrameAndOthersLoop) {
    EXPECT_FLOAT_EQ(player_clip_time(1.5f, 0.5f, true), 0.5f);
    EXPECT_FLOAT_EQ(player_clip_time(1.5f, 40.0f, true), 1.5f);
    EXPECT_FLOAT_EQ(player_clip_time(1.5f, 4.0f, false), 1.0f);
    EXPECT_EQ(player_clip_time(0.0f, 4.0f, false), 0.0f);  // a missing clip: its first frame
    EXPECT_EQ(player_clip_time(0.0f, 4.0f, true), 0.0f);
}

// Seven actors: the player is left out, 2 and 3 stand idle, and the dead one, the corpse and the
// one in pose 115 land in down. Actor 7 is moving. The corpse's right-hand item neither splits the
// key nor yields a held entry.
TEST(ActorGrouping, AlikeActorsShareOneListWhateverTheirState) {
    Scene s;
    s.add(test::actor(1, 1));  // the player: never grouped
    s.add(test::actor(2, 1));
    s.add(test::actor(3, 1));
    auto dead = test::actor(4, 1);
    dead.dead = true;
    auto corpse = test::actor(5, 1);
    corpse.corpse = true;
    corpse.equipment[7] = 1;  // held items of the down are not drawn
    auto lying = test::actor(6, 1);
    lying.pose = 115;
    s.add(dead);
    s.add(corpse);
    s.add(lying);
    s.add(test::actor(7, 1));
    s.moving.insert(7);
    s.build();
    EXPECT_EQ(s.groups.defaults.size(), 1u);
    EXPECT_EQ(s.plain().idle.size(), 2u);
    EXPECT_EQ(s.plain().down.size(), 3u);
    EXPECT_EQ(s.plain().moving.size(), 1u);
    EXPECT_TRUE(s.groups.held.empty());
}

// Race 54 has no loaded look, so it is drawn under "hum". Adding "orc" moves it to its own group,
// and with no look at all it is dropped rather than grouped.
TEST(ActorGrouping, LooksFallBackToHumanAndWithoutItActorsAreSkipped) {
    Scene s;
    s.add(test::actor(2, 54));  // orc, not loaded
    s.build();
    EXPECT_EQ(s.plain("hum").idle.size(), 1u);
    s.looks.emplace("orc", test::tiny_look());
    s.build();
    EXPECT_EQ(s.plain("orc").idle.size(), 1u);
    s.looks.clear();
    s.build();
    EXPECT_TRUE(s.groups.defaults.empty());
}

// Slots 7 and 8 hold the hands' items and stay out of the appearance key, so actor a joins the
// plain group while each of its items gets a held list keyed by item id; slot 1 changes the key.
TEST(ActorGrouping, EquipmentSplitsGroupsButHeldItemsDoNot) {
    Scene s;
    auto a = test::actor(2, 1);
    a.equipment = {0, 0, 0, 0, 0, 0, 0, 5, 6};  // only held items
    auto b = test::actor(3, 1);
    b.equipment = {0, 3, 0, 0, 0, 0, 0, 0, 0};  // a chest piece
    s.add(a);
    s.add(b);
    s.build();
    EXPECT_EQ(s.plain().idle.size(), 1u);
    const Worn chest{0, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(s.groups.defaults.at(DefaultKey{"hum", chest}).idle.size(), 1u);
    EXPECT_EQ(s.groups.held.at(5).size(), 1u);
    EXPECT_EQ(s.groups.held.at(6).size(), 1u);
}

TEST(ActorGrouping, ActorsPlaceAtTheirSmoothedPositionWithTheirRaceSizeWhenTheirsIsUnusable) {
    Scene s;
    auto e = test::actor(2, 9, 0, 10, 20, 30);  // race 9: size 8
    for (float size : {0.0f, 2000.0f, -1.0f}) {
        e.size = size;
        s.add(e);
        s.build();
        const Mat4& m = s.plain().idle.at(0).model;
        EXPECT_FLOAT_EQ(m[5], 0.2f * 8.0f) << size;
        // Stored (x, y, z) = (10, 20, 30) is placed at (y, z, x).
        EXPECT_EQ((std::array<float, 3>{m[12], m[13], m[14]}), (std::array<float, 3>{20, 30, 10}));
    }
    // A smoothed position replaces the stored one in the same (y, z, x) order, so (1, 2, 3) lands
    // at (2, 3, 1). m[0] equal to the full scale shows that heading 0 adds no turn.
    s.positions[2] = {1, 2, 3};
    s.headings[2] = 0.0f;
    s.build();
    const Mat4& m = s.plain().idle.at(0).model;
    EXPECT_EQ((std::array<float, 3>{m[12], m[13], m[14]}), (std::array<float, 3>{2, 3, 1}));
    EXPECT_FLOAT_EQ(m[0], 1.6f);  // heading 0
}

// Actors 2 and 3 share action 27 at speed 0, so they form one group whose start is the earlier
// 99.4 s. Action 9 has no clip in the look and falls back to c01.
TEST(ActorGrouping, ServerActionsGroupFromTheirEarliestStartAndEndWithTheirClip) {
    Scene s;
    s.looks.clear();
    s.looks.emplace("hum", test::tiny_look({{"s01", 0.8f}}));  // action 27
    s.add(test::actor(2, 1));
    s.add(test::actor(3, 1));
    s.add(test::actor(4, 1));
    s.actions[2] = {27, 0, 99.7f};
    s.actions[3] = {27, 0, 99.4f};  // 0.3 s earlier
    s.actions[4] = {9, 0, 99.6f};   // action 9: no clip, the attack clip c01 (0.5 s) instead
    s.build();
    ASSERT_EQ(s.groups.actions.size(), 2u);
    const ActionGroup& g = s.groups.actions.at(ActionKey{"hum", {}, 27, 0});
    EXPECT_EQ(g.members.size(), 2u);
    EXPECT_FLOAT_EQ(g.start, 99.4f);
    EXPECT_EQ(s.groups.actions.at(ActionKey{"hum", {}, 9, 0}).members.size(), 1u);

    // After the clip the actor is idle again, though its record lives on.
    s.now = 100.21f;  // 0.81 s after actor 3's start (0.8 s clip), 0.61 s after actor 4's (0.5 s)
    // At 100.21 s actor 3's 0.8 s clip has ended, but actor 2's, begun at 99.7 s, runs until 100.5
    // s. Only actor 2 stays in the group, and actors 3 and 4 are idle again.
    s.build();
    EXPECT_EQ(s.groups.actions.at(ActionKey{"hum", {}, 27, 0}).members.size(), 1u);
    EXPECT_EQ(s.plain().idle.size(), 2u);
}

// Pose 110 maps to action 33, p02 in this look. The group's start is set one clip length back, so
// action_time lands on the last frame, 1.5 s. Pose 111 wants l08, which is missing, so that actor
// stays idle.
TEST(ActorGrouping, SeatedActorsShowTheLastFrameOfTheirPostureClip) {
    Scene s;
    s.looks.clear();
    s.looks.emplace("hum", test::tiny_look({{"p02", 1.5f}}));  // action 33: sitting
    auto seated = test::actor(2, 1);
    seated.pose = 110;
    auto crouching = test::actor(3, 1);
    crouching.pose = 111;  // action 24 (l08): not in this model
    s.add(seated);
    s.add(crouching);
    s.build();
    const ActionGroup& g = s.groups.actions.at(ActionKey{"hum", {}, 33, 0});
    EXPECT_FLOAT_EQ(g.start, s.now - 1.5f);
    EXPECT_EQ(action_time(s.now, g.start, 1.5f, 0), 1.5f);
    EXPECT_EQ(s.plain().idle.size(), 1u);
}

// Ids 2 to 301 give 300 alike actors; the list holds no more than kMaxGroupSize of them.
TEST(ActorGrouping, ListsHoldAt256Actors) {
    Scene s;
    for (std::uint16_t id = 2; id < 302; ++id) s.add(test::actor(id, 1));
    s.build();
    EXPECT_EQ(s.plain().idle.size(), kMaxGroupSize);
}

// Only slot 7 holds an item, so there is one held list. At 100.5 s the idle clip is 0.5 s in and
// the root has risen 0.5, which lifts r_point from (−1, 1, 0) to (−1, 1.5, 0). The item's matrix
// is the bearer's model times that mount.
TEST(ActorGrouping, HeldItemsHangAtTheMountInTheBearersClipTime) {
    Scene s;
    auto e = test::actor(2, 1);
    e.equipment[7] = 11;  // right hand
    e.equipment[8] = 0;   // left hand empty
    s.add(e);
    s.now = 100.5f;  // 0.5 s into the 2 s idle clip: the root has risen 0.5
    s.build();
    ASSERT_EQ(s.groups.held.size(), 1u);
    const Instance& item = s.groups.held.at(11).at(0);
    const Mat4 bearer = s.plain().idle.at(0).model;
    // r_point sits at (-1, 1, 0) above the root: model space (-1, 1.5, 0).
    skinned::Mat4 mount = skinned::kIdentity;
    mount[12] = -1.0f;
    mount[13] = 1.5f;
    const Mat4 want = multiply(bearer, mount);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(item.model[i], want[i], 1e-4f) << i;

    // A look without mount points draws no items.
    s.looks.clear();
    // A model built with mounts off has no r_point or l_point, so actor 2's item gets no held
    // entry.
    s.looks.emplace("hum", actor_looks::make_look(test::tiny_model({{"p01", 2.0f}}, false)));
    s.build();
    EXPECT_TRUE(s.groups.held.empty());
}

// The expected counts fit fixed caps that count renderers already built. There are 96 appearance
// sets, and 90 built leave room for 6. Action renderers stop at 192. Held items stop at 64, and 10
// built leave 54.
TEST(NewRenderers, EachCacheStopsAtItsCap) {
    FrameGroups g;
    for (std::uint32_t i = 1; i <= 97; ++i)
        g.defaults[DefaultKey{"hum", {i, 0, 0, 0, 0, 0, 0, 0, 0}}].idle.push_back({});
    g.defaults[DefaultKey{"hum", {}}];  // no equipment: the race's own renderers
    EXPECT_EQ(new_appearance_sets(g, 0, [](const DefaultKey&) { return false; }).size(), 96u);
    EXPECT_EQ(new_appearance_sets(g, 90, [](const DefaultKey&) { return false; }).size(), 6u);
    // Already built sets are skipped, not counted twice.
    EXPECT_EQ(new_appearance_sets(g, 96, [](const DefaultKey& k) { return k.worn[0] <= 96; }).size(), 0u);
    EXPECT_EQ(new_appearance_sets(g, 95, [](const DefaultKey& k) { return k.worn[0] <= 95; }).size(), 1u);

    for (std::uint8_t code = 1; code <= 200; ++code) g.actions[ActionKey{"hum", {}, code, 0}];
    EXPECT_EQ(new_action_renderers(g, 0, [](const ActionKey&) { return false; }).size(), 192u);
    for (std::uint32_t item = 1; item <= 70; ++item) g.held[item];
    EXPECT_EQ(new_held_items(g, 10, [](std::uint32_t) { return false; }).size(), 54u);
}

}  // namespace
}  // namespace ov::actor_groups
