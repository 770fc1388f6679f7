/*
 * Tests guild state: how the profile's guild id keeps or drops the roster, when a fresh roster
 * keeps the selection, and how presence updates reach members. The member helper builds roster
 * entries with only a name and a zone set.
 */
#include "game/guild.hpp"

#include <gtest/gtest.h>

#include "game/guild_events.hpp"

namespace ov::guild {
namespace {

net::GuildMember member(std::string name, std::uint16_t zone = 0) {
    net::GuildMember m;
    m.name = std::move(name);
    m.zone = zone;
    return m;
}

// Both 0 and 0xFFFFFFFF count as no guild and wipe members, selection and the received flag.
// Setting the same id again keeps all of them, and a different id starts with an empty roster.
TEST(Guild, ProfileGuildIdKeepsOrDropsTheRoster) {
    State g;
    g.set_guild(0);
    EXPECT_FALSE(g.guild);
    g.set_guild(7);
    apply(g, connect::Event::GuildRoster{{member("Ann")}});
    g.select("ann");
    g.page = 3;

    g.set_guild(7);
    EXPECT_EQ(g.members.size(), 1u) << "the same guild keeps its roster";
    EXPECT_EQ(g.page, 3u);

    g.set_guild(0xFFFFFFFF);
    EXPECT_FALSE(g.guild);
    EXPECT_TRUE(g.members.empty());
    EXPECT_FALSE(g.selection);
    EXPECT_FALSE(g.received);

    g.set_guild(7);
    g.roster({member("Ann")});
    g.set_guild(8);
    EXPECT_EQ(g.guild, 8u);
    EXPECT_TRUE(g.members.empty()) << "another guild starts empty";
}

// select matches names ignoring letter case and stores the roster's spelling. Each new roster
// resets page to 0 and keeps the selection only while that name, in any case, is still listed.
TEST(Guild, NewRosterKeepsTheSelectionOnlyWhenItsMemberIsListed) {
    State g;
    g.roster({member("Ann"), member("Bob")});
    EXPECT_TRUE(g.received);
    EXPECT_FALSE(g.select("Cid"));
    ASSERT_TRUE(g.select("bOB"));
    EXPECT_EQ(g.selection, "Bob") << "the name as stored";
    g.page = 2;

    g.roster({member("BOB")});
    EXPECT_EQ(g.selection, "Bob") << "same member in another letter case";
    EXPECT_EQ(g.page, 0u);
    g.roster({member("Ann")});
    EXPECT_FALSE(g.selection);
    g.select("Ann");
    g.roster({});
    EXPECT_FALSE(g.selection);
}

// A presence must carry the own guild id and a listed name, matched ignoring case but not by
// prefix, so "ann2" is untouched. Example: zone 0x10016 keeps its low 16 bits as 0x16.
TEST(Guild, PresenceUpdatesAMemberOfTheOwnGuild) {
    State g;
    g.set_guild(7);
    g.roster({member("Ann"), member("ann2")});
    EXPECT_FALSE(g.presence(Presence{"Ann", 8, 1, 22})) << "another guild";
    EXPECT_FALSE(g.presence(Presence{"Cid", 7, 1, 22})) << "no such member";
    apply(g, connect::Event::GuildPresence{Presence{"ANN", 7, 5, 0x10016}});
    EXPECT_EQ(g.members[0].zone, 0x16) << "low 16 bits";
    EXPECT_EQ(g.members[0].presence, 5u);
    EXPECT_EQ(g.members[1].zone, 0);

    State none;
    none.roster({member("Ann")});
    EXPECT_FALSE(none.presence(Presence{"Ann", 0, 1, 2})) << "no guild";
}

}  // namespace
}  // namespace ov::guild
