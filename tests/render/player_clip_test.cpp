// The player's clip choice in the order of its rules, and the animation time that restarts only
// when the clip changes.
#include "render/player_clip.hpp"

#include <gtest/gtest.h>

#include "render/skinned.hpp"

namespace ov::player_clip {
namespace {

// The animations are default-constructed; only their names are present for choose to find.
skinned::SkinnedModel with_clips(std::initializer_list<const char*> names) {
    skinned::SkinnedModel m;
    for (const char* n : names) m.animations[n] = skinned::Animation{};
    return m;
}

// An in-world player that is neither moving, dead, sitting nor acting, with distinct clip names so
// each rule's result can be told apart; now is 10.
Input base() {
    Input in;
    in.in_world = true;
    in.idle_clip = "idle";
    in.move_clip = "walk";
    in.swim_clip = "swim";
    in.death_clip = "death";
    in.action_clip = "attack";
    in.now = 10.0;
    return in;
}

TEST(PlayerClip, RulesApplyInTheirOrder) {
    // p05 is the sitting posture's clip (105), l09 treading water (action 25).
    const skinned::SkinnedModel model = with_clips({"p05", "l09", "run_fast"});
    const skinned::SkinnedModel plain = with_clips({"p01"});
    // Each case changes the base input and names the clip choose must return. With now at 10,
    // action_until 10.5 is still running while 10.0 has ended. Death beats sitting and an action,
    // being outside the world beats death, and a posture or treading-water clip counts only when
    // the model has it.
    struct Case {
        const char* what;
        void (*set)(Input&);
        const skinned::SkinnedModel* model;
        const char* clip;
    } cases[] = {
        {"outside the world", [](Input& i) { i.in_world = false, i.dead = true; }, &model, "idle"},
        {"dead over everything", [](Input& i) { i.dead = true, i.own_pose = 105, i.action_until = 11; }, &model,
         "death"},
        {"sitting still", [](Input& i) { i.own_pose = 105, i.action_until = 11; }, &model, "p05"},
        {"sitting without a model", [](Input& i) { i.own_pose = 105; }, nullptr, "idle"},
        {"a posture without a clip", [](Input& i) { i.own_pose = 100; }, &model, "idle"},
        {"sitting, starting to walk", [](Input& i) { i.own_pose = 105, i.moving = true; }, &model, "walk"},
        {"attack while moving", [](Input& i) { i.moving = true, i.in_water = true, i.action_until = 10.5; }, &model,
         "attack"},
        {"attack ended", [](Input& i) { i.action_until = 10.0; }, &model, "idle"},
        {"swimming", [](Input& i) { i.moving = true, i.in_water = true; }, &model, "swim"},
        {"treading water", [](Input& i) { i.in_water = true; }, &model, "l09"},
        {"treading water without the clip", [](Input& i) { i.in_water = true; }, &plain, "swim"},
        {"running", [](Input& i) { i.moving = true, i.run = true; }, &model, "run_fast"},
        {"running without a model", [](Input& i) { i.moving = true, i.run = true; }, nullptr, "walk"},
        {"walking", [](Input& i) { i.moving = true; }, &model, "walk"},
    };
    // Every case starts from a fresh base, so one case's settings never carry into the next.
    for (const Case& c : cases) {
        Input in = base();
        c.set(in);
        EXPECT_EQ(choose(in, c.model), c.clip) << c.what;
    }
}

TEST(PlayerClip, TheSameClipKeepsItsStartTime) {
    Pose pose{"idle", 1.0};
    // The same clip returns false and keeps its start time of 1.0; a new clip returns true and
    // restarts at the given time, 6.0.
    EXPECT_FALSE(update(pose, "idle", 5.0));
    EXPECT_EQ(pose.started, 1.0);
    EXPECT_TRUE(update(pose, "walk", 6.0));
    EXPECT_EQ(pose.clip, "walk");
    EXPECT_EQ(pose.started, 6.0);
}

}  // namespace
}  // namespace ov::player_clip
