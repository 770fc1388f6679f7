/*
 * Tests raid::State, which applies raid events by action code to a member list, leader, lock flag,
 * message of the day, a selected member, and a window tab and page. Members are matched by name
 * ignoring case. add builds an action-0 event for a class-3 group leader, and event builds any
 * other action from member, leader and text.
 */
#include "game/raid.hpp"

#include <gtest/gtest.h>

#include "game/raid_events.hpp"

namespace ov::raid {
namespace {

net::RaidEvent add(std::string name, std::uint32_t group = 0, std::uint8_t level = 10) {
    net::RaidEvent e;
    e.action = 0;
    e.member = std::move(name);
    e.group = group;
    e.class_id = 3;
    e.level = level;
    e.group_leader = true;
    return e;
}

net::RaidEvent event(std::uint32_t action, std::string member = {}, std::string leader = {}, std::string text = {}) {
    net::RaidEvent e;
    e.action = action;
    e.member = std::move(member);
    e.leader = std::move(leader);
    e.text = std::move(text);
    return e;
}

TEST(Raid, AddUpdatesAMemberByNameAndKeepsItsNote) {
    State r;
    r.apply(add("bob"));
    EXPECT_TRUE(r.in_raid);
    // Action 36 sets the note of the member whose name matches ignoring case, here "BOB" for
    // "bob".
    r.apply(event(36, "BOB", {}, "tank"));
    // A repeated add for the same name takes the new spelling, group and level but keeps the note.
    r.apply(add("Bob", 4, 11));
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0], (Member{"Bob", "tank", 4, true, 3, 11}));

    // kNoGroup is accepted as a group. Group 12 and an empty name are refused, and a note for an
    // unknown name changes nothing.
    r.apply(add("Cid", net::RaidEvent::kNoGroup));
    EXPECT_EQ(r.members.size(), 2u) << "no group is a group";
    r.apply(add("Dan", 12));
    r.apply(add(""));
    EXPECT_EQ(r.members.size(), 2u);
    r.apply(event(36, "Nobody", {}, "x"));
    EXPECT_EQ(r.members[1].note, "");
}

TEST(Raid, HoldsAtMost72Members) {
    State r;
    // Of 73 adds only the first 72 are kept, in arrival order, so "m72" is dropped.
    for (int i = 0; i < 73; ++i) r.apply(add("m" + std::to_string(i)));
    EXPECT_EQ(r.members.size(), kMaxMembers);
    EXPECT_EQ(r.members.back().name, "m71");
    // "M0" matches "m0", so updates still apply at the cap.
    r.apply(add("M0", 2));
    EXPECT_EQ(r.members[0].group, 2u) << "a known member is still updated at the cap";
}

TEST(Raid, RemovalClearsASelectionOfThatMemberOnly) {
    State r;
    r.apply(add("Ann"));
    r.apply(add("Bob"));
    // select matches ignoring case and stores the member's own spelling. An unknown name returns
    // false.
    ASSERT_TRUE(r.select("ann"));
    EXPECT_EQ(r.selection, "Ann");
    EXPECT_FALSE(r.select("Cid"));
    // Actions 1 and 3 both remove a member, and only the removal of the selected member clears the
    // selection.
    r.apply(event(1, "BOB"));
    EXPECT_EQ(r.selection, "Ann");
    ASSERT_EQ(r.members.size(), 1u);
    r.apply(event(3, "aNN"));
    EXPECT_FALSE(r.selection);
    EXPECT_TRUE(r.members.empty());
}

TEST(Raid, LeaderLockAndMessageOfTheDay) {
    State r;
    // Action 20 joins the raid and takes the member's name as leader when the leader field is
    // empty. Actions 14 and 8 set the leader from the leader field, 17 and 18 lock and unlock, and
    // 35 sets the message and resets the page.
    r.apply(event(20, "Ann", ""));
    EXPECT_TRUE(r.in_raid);
    EXPECT_EQ(r.leader, "Ann") << "no leader name: the member's";
    r.apply(event(14, "Ann", "Bob"));
    EXPECT_EQ(r.leader, "Bob");
    r.apply(event(8, {}, "Cid"));
    EXPECT_EQ(r.leader, "Cid");
    r.apply(event(17));
    EXPECT_TRUE(r.locked);
    r.apply(event(18));
    EXPECT_FALSE(r.locked);
    r.page = 4;
    r.apply(event(35, {}, {}, "Meet at the gate"));
    EXPECT_EQ(r.message_of_the_day, "Meet at the gate");
    EXPECT_EQ(r.page, 0u);
    r.apply(event(2));  // unknown actions change nothing
    EXPECT_EQ(r.leader, "Cid");
}

TEST(Raid, LeavingOrDisbandingClearsEverything) {
    // Actions 5 and 10, applied through connect::Event, each reset membership, lock, selection and
    // tab.
    for (std::uint32_t action : {5u, 10u}) {
        State r;
        r.apply(add("Ann"));
        r.apply(event(17));
        r.select("Ann");
        r.set_tab(1);
        apply(r, connect::Event::Raid{event(action)});
        EXPECT_FALSE(r.in_raid);
        EXPECT_TRUE(r.members.empty());
        EXPECT_FALSE(r.locked || r.selection);
        EXPECT_EQ(r.tab, 0);
    }
}

TEST(Raid, WindowTabsAndPages) {
    State r;
    // Choosing the current tab keeps the page, another tab resets it to 0, and tab 2 is ignored,
    // leaving both tab and page.
    r.set_page(3);
    r.set_tab(0);
    EXPECT_EQ(r.page, 3u) << "the same tab keeps the page";
    r.set_tab(1);
    EXPECT_EQ(r.tab, 1);
    EXPECT_EQ(r.page, 0u);
    r.set_page(2);
    r.set_tab(2);
    EXPECT_EQ(r.tab, 1);
    EXPECT_EQ(r.page, 2u);
}

}  // namespace
}  // namespace ov::raid
