/*
 * Tests camera and pointer helpers. orbit_pitch keeps the pitch within limits. zoom moves the
 * camera distance and switches first person on and off at the near end. actor_hit casts a world
 * ray against the box of a placed model. ground_motion::State blends the drawn position between
 * simulation steps. pointer_capture::sync drives a PointerGrab through lock, confine and release.
 * FakeGrab records each window call as a string, so a whole call sequence can be compared at once.
 */
#include "settings/interaction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/window.hpp"
#include "settings/ground_motion.hpp"
#include "settings/pointer_capture.hpp"
#include "support/log_capture.hpp"

namespace ov::interaction {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Interaction, FirstPersonPitchIsClamped) {
    // These rows hold the pitch between -0.6 and 1.35. With the first argument true, the same step
    // of 1.0 and 0.1 from 0 moves the pitch down to -0.1.
    EXPECT_FLOAT_EQ(orbit_pitch(false, 1.3f, 1.0f, 0.1f), 1.35f);
    EXPECT_FLOAT_EQ(orbit_pitch(true, 0.0f, 1.0f, 0.1f), -0.1f);
    EXPECT_FLOAT_EQ(orbit_pitch(false, 0.0f, -100.0f, 0.1f), -0.6f);
}

TEST(Interaction, ObserverZoomEntersAndLeavesFirstPerson) {
    struct Case {
        bool first_person;
        float distance, amount;
        bool first_person_after;
        float distance_after;
    };
    // In these rows distances stay between 0.6 and 8.0. A zoom of zero or NaN changes nothing, and
    // an infinite zoom-out from first person is ignored rather than reaching 8.0.
    const Case cases[] = {
        {false, 0.7f, 1.0f, true, 0.6f},   // closer than 0.6: first person
        {false, 3.0f, 2.0f, false, 2.3f},  // 3 - 0.7
        {false, 7.0f, -10.0f, false, 8.0f},
        {true, 0.6f, 1.0f, true, 0.6f},  // in first person only a zoom out acts
        {true, 0.6f, -2.0f, false, 1.3f},
        {true, 0.6f, -100.0f, false, 8.0f},
        {false, 3.0f, 0.0f, false, 3.0f},
        {false, 3.0f, kNaN, false, 3.0f},
        {true, 0.6f, -std::numeric_limits<float>::infinity(), true, 0.6f},
    };
    for (const auto& c : cases) {
        bool fp = c.first_person;
        float d = c.distance;
        // zoom updates both the first-person flag and the distance in place, so the locals are
        // checked afterwards.
        zoom(fp, d, c.amount);
        EXPECT_EQ(fp, c.first_person_after) << c.distance << " " << c.amount;
        EXPECT_FLOAT_EQ(d, c.distance_after) << c.distance << " " << c.amount;
    }
}

// Column-major identity: the last four values are the translation column, as in the placed matrix
// below.
constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Interaction, ActorRayTest) {
    const Vec3 lo{-1, 0, -1}, hi{1, 6, 1};
    // Scaled by 2 and moved to x = 10: the box spans x 8..12 in the world.
    const Mat4 placed{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1};
    // A ray from x = 0 along +x meets the world box at x = 8. The hit is 8 world units, although
    // the model box starts at x = -1.
    auto hit = actor_hit({0, 1, 0}, {1, 0, 0}, placed, lo, hi);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(*hit, 8.0f);  // world units along the ray, not model units

    // An origin inside the box gives a hit at distance 0.
    EXPECT_EQ(actor_hit({0, 3, 0}, {0, 1, 0}, kIdentity, lo, hi), 0.0f);   // from inside
    EXPECT_FALSE(actor_hit({0, 1, 5}, {0, 0, 1}, kIdentity, lo, hi));      // pointing away
    EXPECT_FALSE(actor_hit({0, 1, 5}, {0, 0, -0.9f}, kIdentity, lo, hi));  // not a unit vector
    EXPECT_FALSE(actor_hit({5, 1, 5}, {0, 0, -1}, kIdentity, lo, hi));     // parallel, beside the slab
    // Parallel to the x and z faces but within their range, the ray enters at z = 1, four units
    // from its start at z = 5.
    const auto along = actor_hit({0.5f, 1, 5}, {0, 0, -1}, kIdentity, lo, hi);
    ASSERT_TRUE(along);
    EXPECT_FLOAT_EQ(*along, 4.0f);
    // A NaN in the origin gives no hit rather than a NaN distance.
    EXPECT_FALSE(actor_hit({kNaN, 1, 5}, {0, 0, -1}, kIdentity, lo, hi));
    const Mat4 flat{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // cannot be inverted
    EXPECT_FALSE(actor_hit({0, 1, 5}, {0, 0, -1}, flat, lo, hi));
}

TEST(GroundMotion, DrawnPositionBlendsBetweenSteps) {
    ground_motion::State g;
    // Without a previous step the current position is drawn unchanged.
    EXPECT_EQ(g.render_position({1, 2, 3}), (Vec3{1, 2, 3}));  // no step yet
    g.previous_position = Vec3{0, 0, 0};
    // Leftover 0.005 lands the drawn point halfway from the previous position to the current one,
    // e.g. 1.0 between 0 and 2.
    g.leftover = 0.005;
    const auto half = g.render_position({2, -4, 1});
    EXPECT_FLOAT_EQ(half[0], 1.0f);
    EXPECT_FLOAT_EQ(half[1], -2.0f);
    EXPECT_FLOAT_EQ(half[2], 0.5f);
    g.leftover = 0.5;  // never past the current position
    EXPECT_EQ(g.render_position({2, -4, 1}), (Vec3{2, -4, 1}));
    g.leftover = 0.005;
    EXPECT_EQ(g.render_position({20, 0, 0}), (Vec3{20, 0, 0}));  // a teleport is drawn at once
    // clear() drops the previous position, so drawing goes back to the current position alone.
    g.clear();
    EXPECT_FALSE(g.previous_position);
    EXPECT_EQ(g.render_position({2, 2, 2}), (Vec3{2, 2, 2}));
}

// A window system that answers the grab calls as told and records them.
struct FakeGrab final : platform::PointerGrab {
    // These choose what the lock and confine calls report and whether the window claims keyboard
    // focus.
    bool lock_ok = true, confine_ok = true, focused = true;
    std::vector<std::string> calls;
    bool lock_pointer() override {
        calls.push_back("lock");
        return lock_ok;
    }
    bool confine_pointer() override {
        calls.push_back("confine");
        return confine_ok;
    }
    void release_pointer() override { calls.push_back("release"); }
    void set_cursor_visible(bool v) override { calls.push_back(v ? "show" : "hide"); }
    bool has_keyboard_focus() const override { return focused; }
    // Coordinates are recorded as truncated integers so the calls can be compared as text.
    void warp_pointer(float x, float y) override {
        calls.push_back("warp " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
};

TEST(PointerCapture, CaptureFallsBackFromLockToConfineToNone) {
    using Calls = std::vector<std::string>;
    FakeGrab locked;
    // When locking works, sync locks and hides the cursor, never tries to confine, and reports the
    // pointer as captured.
    EXPECT_TRUE(pointer_capture::sync(true, false, {0, 0}, locked));
    EXPECT_EQ(locked.calls, (Calls{"lock", "hide"}));

    FakeGrab confined;
    confined.lock_ok = false;
    // A refused lock falls back to confining, and the pointer still counts as captured.
    EXPECT_TRUE(pointer_capture::sync(true, false, {0, 0}, confined));
    EXPECT_EQ(confined.calls, (Calls{"lock", "confine", "hide"}));

    // Collects what the "ov_client" logger writes during the rest of this test.
    test::LogCapture log("ov_client");
    FakeGrab refused;
    refused.lock_ok = refused.confine_ok = false;
    // Even when both grabs fail, sync still reports captured and hides the cursor. It logs one
    // warning per capture, so the fallback is uncaptured relative input, not an error. Each
    // release then warps and shows the cursor as usual.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pointer_capture::sync(true, false, {0, 0}, refused));
        EXPECT_FALSE(pointer_capture::sync(false, true, {0, 0}, refused));
    }
    const Calls once{"lock", "confine", "hide", "release", "warp 0,0", "show"};
    Calls twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(refused.calls, twice);
    EXPECT_EQ(log.lines(), (Calls{"warning: mouse capture unavailable; using uncaptured relative input",
                                  "warning: mouse capture unavailable; using uncaptured relative input"}));
}

TEST(PointerCapture, ReleaseReturnsTheCursorWhereItWas) {
    using Calls = std::vector<std::string>;
    FakeGrab focused;
    // Releasing warps the cursor back to the given point before showing it.
    EXPECT_FALSE(pointer_capture::sync(false, true, {320, 200}, focused));
    EXPECT_EQ(focused.calls, (Calls{"release", "warp 320,200", "show"}));

    FakeGrab unfocused;
    unfocused.focused = false;
    // Without keyboard focus the release skips the warp.
    EXPECT_FALSE(pointer_capture::sync(false, true, {320, 200}, unfocused));
    EXPECT_EQ(unfocused.calls, (Calls{"release", "show"}));

    FakeGrab idle;
    // When the wanted state matches the current one, sync calls nothing and only returns that
    // state.
    EXPECT_TRUE(pointer_capture::sync(true, true, {0, 0}, idle));
    EXPECT_FALSE(pointer_capture::sync(false, false, {0, 0}, idle));
    EXPECT_TRUE(idle.calls.empty());
}

}  // namespace
}  // namespace ov::interaction
