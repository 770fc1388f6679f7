/*
 * Checks how the social module turns connection events into chat lines and social state. Channel
 * numbers become speech lines, and tells record their sender unless the sender is the player.
 * Numbered strings are formatted through an optional db::Db, with a fallback, and die rolls are
 * worded. Group updates of different kinds join, leave, lead or disband against a bounded member
 * list. Invitations and resurrection offers are kept pending for a later command.
 */
#include "game/social.hpp"

#include <gtest/gtest.h>

#include "game/db.hpp"
#include "game/social_events.hpp"

namespace ov::social {
namespace {

using connect::Event;

// Each known channel has its own wording. Channels 1, 6, 9 and any unlisted number such as 42 fall
// back to "name: text".
TEST(ChatChannels, LineByChannel) {
    struct Case {
        std::uint32_t channel;
        const char* line;
    };
    const Case cases[] = {
        {0, "Ann tells the guild, 'hi'"},
        {1, "Ann: hi"},
        {2, "Ann tells the group, 'hi'"},
        {3, "Ann shouts, 'hi'"},
        {4, "Ann auctions, 'hi'"},
        {5, "Ann says out of character, 'hi'"},
        {6, "Ann: hi"},
        {7, "Ann tells you, 'hi'"},
        {8, "Ann says, 'hi'"},
        {9, "Ann: hi"},
        {42, "Ann: hi"},
    };
    // The channel is printed on failure so a wrong row can be found.
    for (const auto& c : cases) EXPECT_EQ(channel_line(c.channel, "Ann", "hi"), c.line) << c.channel;
}

TEST(ChatEvents, TellsRememberTheirSender) {
    State social;
    chat_log::Log chat;
    apply(social, chat, Event::ChannelMessage{net::ChannelMessage{"ZED", 7, "hi me"}}, "Zed");
    EXPECT_FALSE(social.last_tell_sender);  // the player's own name in another case
    // Channel 8 is speech, not a tell, so no sender is recorded.
    apply(social, chat, Event::ChannelMessage{net::ChannelMessage{"Ann", 8, "hi"}}, "Zed");
    EXPECT_FALSE(social.last_tell_sender);
    apply(social, chat, Event::ChannelMessage{net::ChannelMessage{"Ann", 7, "psst"}}, "Zed");
    EXPECT_EQ(social.last_tell_sender, "Ann");
    EXPECT_EQ(chat.lines.back(), "Ann tells you, 'psst'");
    // Every message is logged, including the ones that set no sender.
    ASSERT_EQ(chat.lines.size(), 3u);
}

TEST(ChatEvents, ReadyLinesNumberedStringsAndDice) {
    chat_log::Log chat;
    apply(chat, Event::ChatLine{"The gate opens."});
    EXPECT_EQ(chat.lines.back(), "The gate opens.");

    // Without a db the line is "[OV string N]", with any arguments joined by spaces after ": ".
    apply(chat, Event::FormattedMessage{1234, {}}, nullptr);
    EXPECT_EQ(chat.lines.back(), "[OV string 1234]");
    apply(chat, Event::FormattedMessage{1234, {"a", "b"}}, nullptr);
    EXPECT_EQ(chat.lines.back(), "[OV string 1234]: a b");
    db::Db db;
    db.strings[1234] = "%1 hits %2.";
    apply(chat, Event::FormattedMessage{1234, {"a", "b"}}, &db);
    EXPECT_EQ(chat.lines.back(), db.format_ov_string(1234, std::vector<std::string>{"a", "b"}));

    // The roller's trailing digits are dropped ("Bob01" becomes "Bob"), and the range and result
    // are worded into the line.
    apply(chat, Event::RandomResult{net::RandomReply{1, 100, 42, "Bob01"}});
    EXPECT_EQ(chat.lines.back(),
              "**A Magic Die is rolled by Bob. It could have been 1 to 100, but this time it turned up a 42.");
}

// Kind 0 adds names, skipping duplicates and the player's own name, and logs each join. Kind 1
// removes names with a line for each. Kind 7 replaces the list and sets the leader. Kind 8 makes
// the first name leader and keeps the old leader when the list is empty. Kind 3 logs nothing here,
// and kind 6 clears everything with a disband line.
TEST(GroupEvents, JoinsLeavesDisbandAndLeader) {
    State social;
    chat_log::Log chat;
    auto update = [&](std::uint32_t kind, std::vector<std::string> names, std::string leader = {}) {
        net::GroupInfo g;
        g.kind = kind;
        g.members = std::move(names);
        g.leader = std::move(leader);
        apply(social, chat, Event::GroupUpdate{g}, "Zed");
    };
    update(0, {"Ann", "Zed", "Ann", "Bob"});
    EXPECT_EQ(social.group_members, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(chat.lines, (std::deque<std::string>{"Ann has joined the group.", "Bob has joined the group."}));
    update(9, {"Cy", "zed"});  // the own name compares exactly
    EXPECT_EQ(social.group_members.back(), "zed");

    chat = {};
    update(1, {"Ann", "Dee"});
    EXPECT_EQ(chat.lines, (std::deque<std::string>{"Ann has left the group.", "Dee has left the group."}));
    EXPECT_EQ(social.group_members, (std::vector<std::string>{"Bob", "Cy", "zed"}));

    update(7, {"Eve", "Fay"}, "Eve");
    EXPECT_EQ(social.group_members, (std::vector<std::string>{"Eve", "Fay"}));
    EXPECT_EQ(social.group_leader, "Eve");
    update(8, {"Fay"});
    EXPECT_EQ(social.group_leader, "Fay");
    update(8, {});
    EXPECT_EQ(social.group_leader, "Fay");
    const std::size_t lines = chat.lines.size();
    update(3, {"Gus"});
    EXPECT_EQ(chat.lines.size(), lines);
    update(6, {});
    EXPECT_TRUE(social.group_members.empty());
    EXPECT_TRUE(social.group_leader.empty());
    EXPECT_EQ(chat.lines.back(), "Your group has been disbanded.");
}

// Each update adds one new name, yet the list stops growing at kMaxGroupMembers.
TEST(GroupEvents, TheMemberListIsBounded) {
    State social;
    chat_log::Log chat;
    for (std::size_t i = 0; i < kMaxGroupMembers + 5; ++i) {
        net::GroupInfo g;
        g.members = {"M" + std::to_string(i)};
        apply(social, chat, Event::GroupUpdate{g}, "Zed");
    }
    EXPECT_EQ(social.group_members.size(), kMaxGroupMembers);
}

TEST(SocialEvents, InvitationsAndResurrectionOffers) {
    State social;
    chat_log::Log chat;
    // The inviter's name is stored as sent, digits included.
    apply(social, chat, Event::GroupInvite{"Ann_01"});
    EXPECT_EQ(social.pending_invitation, "Ann_01");
    EXPECT_EQ(chat.lines.back(), "Ann_01 invites you to join a group. (/follow to accept)");
    // The offer's raw bytes are kept for /accept, and only the chat line drops the digits from
    // "Priest02".
    apply(social, chat, Event::RezzOffer{net::RezzOffer{"Priest02", 7}, Bytes{1, 2, 3}});
    EXPECT_EQ(social.pending_resurrection, (Bytes{1, 2, 3}));
    EXPECT_EQ(chat.lines.back(), "Priest is attempting to resurrect you. Type /accept to be resurrected.");
}

}  // namespace
}  // namespace ov::social
