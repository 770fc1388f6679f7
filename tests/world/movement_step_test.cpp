// The per-frame movement step's own rules: the intent table, placement on the own spawn, the
// swimming values, jump and landing reports, and the position messages' timer and bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "collision_fixture.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "net/builders.hpp"
#include "settings/input.hpp"
#include "world/movement.hpp"

namespace ov::movement {
namespace {

using zone::MoveInput;

// One intent table row: the keys held, whether mouse look is on, whether the left button is held,
// and the expected intent.
struct IntentCase {
    const char* name;
    input::Keys keys;
    bool mouse_look;
    bool left_held;
    MoveInput want;
};

// Run is forced to false, so every expected intent keeps run false.
input::Keys keys(bool forward, bool back, bool turn_left, bool turn_right, bool autorun = false) {
    input::Keys k;
    k.forward = forward;
    k.back = back;
    k.turn_left = turn_left;
    k.turn_right = turn_right;
    k.autorun = autorun;
    k.run = false;
    return k;
}

MoveInput move(bool forward, bool back, bool turn_left, bool turn_right, bool strafe_left, bool strafe_right) {
    MoveInput m;
    m.forward = forward;
    m.back = back;
    m.turn_left = turn_left;
    m.turn_right = turn_right;
    m.strafe_left = strafe_left;
    m.strafe_right = strafe_right;
    return m;
}

// Compares all eight flags, including run and jump, which the table's move() leaves at their
// defaults.
bool same(const MoveInput& a, const MoveInput& b) {
    return a.forward == b.forward && a.back == b.back && a.turn_left == b.turn_left && a.turn_right == b.turn_right &&
           a.strafe_left == b.strafe_left && a.strafe_right == b.strafe_right && a.run == b.run && a.jump == b.jump;
}

TEST(MovementIntent, KeysAndMouseLookMakeTheFrameIntent) {
    // Back cancels forward and autorun. Under mouse look the left button acts as forward, and turn
    // keys become strafes; holding both turn keys sets both strafe flags.
    const IntentCase cases[] = {
        {"forward", keys(true, false, false, false), false, false, move(true, false, false, false, false, false)},
        {"autorun with back is back only", keys(false, true, false, false, true), false, false,
         move(false, true, false, false, false, false)},
        {"forward with back is back only", keys(true, true, false, false), false, false,
         move(false, true, false, false, false, false)},
        {"turn keys turn", keys(false, false, true, false), false, false,
         move(false, false, true, false, false, false)},
        {"mouse look: the left button walks", keys(false, false, false, false), true, true,
         move(true, false, false, false, false, false)},
        {"left button without mouse look does not", keys(false, false, false, false), false, true,
         move(false, false, false, false, false, false)},
        {"mouse look: turn keys strafe", keys(false, false, true, true), true, false,
         move(false, false, false, false, true, true)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same(intent(c.keys, c.mouse_look, c.left_held), c.want)) << c.name;
    }
}

TEST(MovementIntent, TurningAndRunningAreNotMoving) {
    MoveInput m;
    m.turn_left = m.turn_right = m.run = true;
    EXPECT_FALSE(moving(m));
    // Each flag that moves the body (forward, back, either strafe, jump) is enough on its own for
    // moving().
    for (bool MoveInput::*flag :
         {&MoveInput::forward, &MoveInput::back, &MoveInput::strafe_left, &MoveInput::strafe_right, &MoveInput::jump}) {
        MoveInput one;
        one.*flag = true;
        EXPECT_TRUE(moving(one));
    }
}

TEST(OwnSpawn, PlacedAtTheActorLoweredToTheModelOrigin) {
    entity::World world;
    EXPECT_FALSE(placement(world, "Bob")) << "no actor yet: the placement waits";
    // The name lookup ignores case: the actor is added as "Bob" and found as "bob".
    world.add_test(7, "Bob", false, 2, 10.0f, 20.0f, 30.0f, 0);
    world.actors[7].size = 0.0f;  // unusable: the race's default size is taken
    world.actors[7].heading = 128.0f;
    // A size of 0 is replaced by the race's default size before the origin offset is computed. The
    // placed z is lowered by that offset, while server keeps the actor's raw position.
    const auto p = placement(world, "bob");
    ASSERT_TRUE(p);
    const float offset = appearance::server_origin_offset(2, appearance::race_default_size(2)).offset;
    EXPECT_GT(offset, 0.0f);
    EXPECT_FLOAT_EQ(p->position[0], 10.0f);
    EXPECT_FLOAT_EQ(p->position[1], 20.0f);
    EXPECT_FLOAT_EQ(p->position[2], 30.0f - offset);
    // Heading 128 out of 512 per turn becomes π/2 radians.
    EXPECT_FLOAT_EQ(p->heading, std::numbers::pi_v<float> / 2.0f);
    EXPECT_EQ(p->spawn_id, 7);
    EXPECT_EQ(p->server, (std::array<float, 3>{10.0f, 20.0f, 30.0f}));
}

TEST(SwimValues, InTheirOrderAndOnlyWhenUsable) {
    // The arguments run: body height, a value scaled by 0.2·6.2 for head height, a value
    // subtracted from 0.22 for pitch, run speed, walk speed and skill. Stroke lift is 0.9 × body
    // height.
    const auto p = swim_parameters(2.0f, 6.0f, 0.1f, 0.7f, 0.3f, 150);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->body_height, 2.0f);
    EXPECT_FLOAT_EQ(p->head_height, 6.0f * 0.2f * 6.2f);
    EXPECT_FLOAT_EQ(p->pitch, 0.22f - 0.1f);
    EXPECT_FLOAT_EQ(p->run_speed, 0.7f);
    EXPECT_FLOAT_EQ(p->walk_speed, 0.3f);
    EXPECT_EQ(p->skill, 150u);
    EXPECT_FLOAT_EQ(p->stroke_lift, 0.9f * 2.0f);
    EXPECT_FALSE(swim_parameters(NAN, 6.0f, 0.1f, 0.7f, 0.3f, 0));
}

class Advance : public ::testing::Test {
protected:
    // A flat floor from -100 to 100 at height 0, so walking and landing never meet an edge.
    zone::ZoneMesh flat = zone::test::MeshBuilder().floor(-100, -100, 100, 100, 0).build();
    State s;
    // Builds a frame over the flat floor with the given intent and time, and run and walk speeds
    // of 0.7 and 0.3.
    Frame frame(MoveInput in, float dt = 0.05f) {
        Frame f;
        f.zone = &flat;
        f.intent = in;
        f.raw_dt = dt;
        f.run_speed = 0.7f;
        f.walk_speed = 0.3f;
        return f;
    }
};

TEST_F(Advance, WalkingGivesTheFrameVelocityAndHeadingBack) {
    MoveInput fwd;
    fwd.forward = true;
    fwd.run = true;
    Moved m{};
    // After ten 0.05 s running frames, each frame reports exactly its own 0.05 s.
    for (int i = 0; i < 10; ++i) m = advance(s, frame(fwd));
    EXPECT_FLOAT_EQ(m.seconds, 0.05f);
    EXPECT_TRUE(s.moving);
    EXPECT_GT(s.position[1], 0.0f) << "heading 0 walks along +y";
    EXPECT_GT(s.velocity[1], 0.0f);
    EXPECT_FLOAT_EQ(m.heading, 0.0f);

    // A frame that simulates no time has no velocity and no takeoff.
    m = advance(s, frame(fwd, 0.0f));
    EXPECT_EQ(m.seconds, 0.0f);
    EXPECT_EQ(s.velocity, (std::array<float, 3>{0, 0, 0}));
}

TEST_F(Advance, AJumpTakesOffOnceAndLandsOnce) {
    MoveInput jump;
    jump.jump = true;
    int takeoffs = 0, landings = 0;
    for (int i = 0; i < 80; ++i) {
        // Jump is pressed only on the first of 80 frames (4 s in all), enough time to rise and
        // come back down once.
        const Moved m = advance(s, frame(i == 0 ? jump : MoveInput{}));
        takeoffs += m.takeoff;
        landings += m.landed;
    }
    EXPECT_EQ(takeoffs, 1);
    EXPECT_EQ(landings, 1);
    EXPECT_FALSE(s.airborne);
}

TEST(PositionMessages, EveryTenthOfASecondFrameAligned) {
    State s;
    s.position = {1.0f, 2.0f, 3.0f};
    s.velocity = {4.0f, 5.0f, 6.0f};
    s.moving = true;
    // The first 0.05 s does not reach the 0.1 s interval. The second call reaches it and sends
    // sequence 0.
    EXPECT_FALSE(position_due(s, 0.05f, 9, 0.0f, 0.5f, 0));
    const auto first = position_due(s, 0.05f, 9, std::numbers::pi_v<float>, 0.5f, 1234);
    ASSERT_TRUE(first);
    // The fifth argument (0.5) is added to z (3 → 3.5). A heading of π is sent as 256 of 512
    // units.
    EXPECT_EQ(first->position, net::build_position(9, 0, 1.0f, 2.0f, 3.5f, 256.0f, 4.0f, 5.0f, 6.0f, true));
    EXPECT_EQ(first->history, net::build_floatlist(1.0f, 2.0f, 3.5f, 1234));
    EXPECT_EQ(s.position_sequence, 1);

    // A long frame sends one pair and starts the timer again at 0, not at 0.05.
    ASSERT_TRUE(position_due(s, 0.15f, 9, 0.0f, 0.5f, 0));
    EXPECT_FLOAT_EQ(s.position_timer, 0.0f);
    EXPECT_FALSE(position_due(s, 0.05f, 9, 0.0f, 0.5f, 0));

    s.position_sequence = 65535;
    s.position_timer = 0.1f;
    // A timer already at 0.1 s is due even on a zero-length frame. Sending with sequence 65535
    // leaves 0 as the next value, so the counter wraps at 16 bits.
    ASSERT_TRUE(position_due(s, 0.0f, 9, 0.0f, 0.5f, 0));
    EXPECT_EQ(s.position_sequence, 0) << "the sequence wraps";

    // A frame time that is not a number does not stop the messages for good.
    EXPECT_FALSE(position_due(s, NAN, 9, 0.0f, 0.5f, 0));
    EXPECT_TRUE(position_due(s, 0.1f, 9, 0.0f, 0.5f, 0));
}

}  // namespace
}  // namespace ov::movement
