// The command interpreter against a recording zone peer: the vocabulary's words, their requests
// byte by byte, their lines and refusals, and speech on every channel.
#include "actions/commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "actions/hotbar_actions.hpp"
#include "actions/speech.hpp"
#include "actions_fixture.hpp"
#include "common/ascii.hpp"
#include "game/db.hpp"
#include "game/discipline.hpp"
#include "net/builders.hpp"

namespace ov {
namespace {

// Reads a little-endian word. at() throws past the end, so a payload that is too short fails the
// test instead of reading beyond it.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}
// The NUL-terminated text at `at`.
std::string text_at(const Bytes& b, std::size_t at) {
    // If no NUL follows, the text runs to the end of the payload.
    const auto end = std::find(b.begin() + static_cast<std::ptrdiff_t>(at), b.end(), std::uint8_t{0});
    return {b.begin() + static_cast<std::ptrdiff_t>(at), end};
}

struct Commands : test::PeerActionsFixture {
    // /loc reports y, x, then z plus origin_offset. So this position is printed as -2.25, 1.50,
    // 5.00.
    commands::Context ctx{.now_s = 100.0, .placed = true, .position = {1.5f, -2.25f, 3.0f}, .origin_offset = 2.0f};

    // The player's own actor (spawn 10, Bob) exists from the start, so posture commands have a
    // pose to change.
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        door.character = "Bob";
        session.player.spawn_id = 10;
        add(10, "Bob", false);
    }
    entity::Entity& add(std::uint16_t id, std::string name, bool npc, float x = 0, float y = 0, float z = 0) {
        entity::Entity e;
        e.spawn_id = id;
        e.name = std::move(name);
        e.npc = npc;
        e.x = x;
        e.y = y;
        e.z = z;
        return session.actors.actors[id] = e;
    }
    // Parts are built afresh on each run. State that must last between lines, such as the hotbar
    // page, therefore lives in the parts themselves.
    void run(std::string_view line) {
        auto p = parts();
        commands::send_chat(p, ctx, line);
    }
};

// Besides the count, each word must be unique, 1 to 15 lower-case letters, runnable, and never
// also a speech channel word.
TEST(CommandVocabulary, SeventyNineLowerCaseWordsOfAtMostFifteenLetters) {
    const auto words = commands::words();
    std::set<std::string_view> seen;
    for (const commands::Word& w : words) {
        EXPECT_TRUE(seen.insert(w.word).second) << w.word << " twice";
        EXPECT_TRUE(!w.word.empty() && w.word.size() <= 15) << w.word;
        EXPECT_EQ(ascii::to_lower(w.word), w.word);
        EXPECT_NE(w.run, nullptr) << w.word;
        EXPECT_FALSE(speech::channel_of(w.word)) << w.word << " is a channel word";
    }
    EXPECT_EQ(words.size(), 79u);
}

TEST_F(Commands, APlainLineIsOneChannelMessageWithTheSenderChannelAndText) {
    connect();
    run("   hello   ");
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x1004);
    const Bytes& b = out[0].payload;
    // A 148-byte header, then the 5 letters of the trimmed text, then its NUL terminator.
    ASSERT_EQ(b.size(), 148u + 5u + 1u);
    EXPECT_TRUE(std::all_of(b.begin(), b.begin() + 64, [](std::uint8_t c) { return c == 0; })) << "no target";
    // The sender's name takes 3 bytes at offset 64, so zero padding runs from 67 up to 128.
    EXPECT_EQ(text_at(b, 64), "Bob");
    EXPECT_TRUE(std::all_of(b.begin() + 67, b.begin() + 128, [](std::uint8_t c) { return c == 0; }));
    // Channel 8 is say and sits at offset 132. The language word (100) sits at offset 144.
    EXPECT_EQ(u32_at(b, 132), 8u) << "say";
    EXPECT_EQ(u32_at(b, 144), 100u) << "language";
    EXPECT_EQ(text_at(b, 148), "hello");
    EXPECT_EQ(b.back(), 0);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"You say, 'hello'"});
}

TEST_F(Commands, SpeechOnEveryChannelAndUnknownWordsSaidWhole) {
    connect();
    struct Case {
        const char* line;
        std::uint32_t channel;
        const char* target;
        const char* text;
        const char* echo;
    };
    // Channels: tell 7, guild 0, group 2, shout 3, auction 4, out-of-character 5, say 8. The tell
    // target keeps its case and the text is trimmed. A word that is not in the vocabulary, even
    // one that starts with a real word such as /sitx, is said whole with its slash.
    const Case cases[] = {
        {"/tell Someone  hi there ", 7, "Someone", "hi there", "You told Someone, 'hi there'"},
        {"/T someone hi", 7, "someone", "hi", "You told someone, 'hi'"},
        {"/gu for the guild", 0, "", "for the guild", "You tell the guild, 'for the guild'"},
        {"/guild again", 0, "", "again", "You tell the guild, 'again'"},
        {"/g hi", 2, "", "hi", "You tell the group, 'hi'"},
        {"/gsay hi", 2, "", "hi", "You tell the group, 'hi'"},
        {"/shout HEY", 3, "", "HEY", "You shout, 'HEY'"},
        {"/auc wts", 4, "", "wts", "You auction, 'wts'"},
        {"/ooc hm", 5, "", "hm", "You say out of character, 'hm'"},
        {"/SAY Loud", 8, "", "Loud", "You say, 'Loud'"},
        {"/who all", 8, "", "/who all", "You say, '/who all'"},
        {"/sitx", 8, "", "/sitx", "You say, '/sitx'"},
        {"/combatabilitiesx", 8, "", "/combatabilitiesx", "You say, '/combatabilitiesx'"},
        {"/ odd", 8, "", "/ odd", "You say, '/ odd'"},
    };
    for (const Case& c : cases) {
        // Reset for each case so the echo comparison sees only that line.
        session.chat = {};
        run(c.line);
        const auto out = sent();
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].opcode, speech::kChannelOpcode) << c.line;
        EXPECT_EQ(out[0].payload, net::build_channel_message("Bob", c.target, c.channel, c.text)) << c.line;
        EXPECT_EQ(chat_lines(), std::vector<std::string>{c.echo}) << c.line;
    }
    // An empty text says nothing and echoes nothing.
    session.chat = {};
    // A channel word or tell target with nothing after it, or a blank line, sends and echoes
    // nothing.
    for (const char* line : {"/say", "/s   ", "/tell Someone", "/t Someone   ", "/gu", "   "}) run(line);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(session.chat.lines.empty());
}

TEST_F(Commands, OfflineSpeechIsEchoedAndRequestsSayTheyWereNotQueued) {
    // No connect() here. Speech is still echoed and postures still change locally, but each server
    // request reports that it could not be queued.
    run("hello");
    run("/sit");
    session.social.pending_invitation = "Ilsa";
    session.social.pending_resurrection = Bytes(240, 1);
    run("/invite Ilsa");
    run("/follow");
    run("/consent Ilsa");
    run("/accept");
    run("/afk");
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{
                                "You say, 'hello'",
                                "You sit down.",
                                "Your invitation to Ilsa could not be queued for the server.",
                                "Joining Ilsa's group could not be queued for the server.",
                                "Your consent for Ilsa to drag your corpse could not be queued for the server.",
                                "Your acceptance of the resurrection could not be queued for the server.",
                                "Your AFK flag could not be queued for the server.",
                            }));
    // 110 is the sitting pose, the same value the connected posture test sends.
    EXPECT_EQ(session.actors.find(10)->pose, 110) << "the posture is the player's own";
    EXPECT_EQ(session.social.pending_invitation, "Ilsa") << "kept for another try";
    EXPECT_TRUE(session.social.pending_resurrection);
}

TEST_F(Commands, QueuedRequestsSaySoAndConsumeTheirOffer) {
    connect();
    session.social.pending_invitation = "Ilsa";
    const Bytes offer(240, 1);
    session.social.pending_resurrection = offer;
    session.player.target = 20;
    add(20, "Hale", false);
    struct Case {
        const char* line;
        std::uint16_t opcode;
        Bytes payload;
        const char* said;
    };
    // /inv with no name falls back to the current target, Hale. Appearance 21 carries 1 for
    // anonymous and 2 for roleplaying; 24 is AFK and 43 is the helm. /disband names the player
    // twice.
    const Case cases[] = {
        {"/invite Ilsa", 0x1b48, net::build_group_invite("Ilsa", "Bob"), "You invite Ilsa to join your group."},
        {"/inv", 0x1b48, net::build_group_invite("Hale", "Bob"), "You invite Hale to join your group."},
        {"/followinvite", 0x7bc7, net::build_group_generic("Ilsa", "Bob"), "You join Ilsa's group."},
        {"/consent Ilsa", 0x1081, net::build_consent("Ilsa"), "You consent Ilsa to drag your corpse."},
        {"/accept", 0x6219, net::build_rezz_accept(offer), "You accept the resurrection."},
        {"/afk", 0x7c32, net::build_spawn_appearance(10, 24, 1), "You are now AFK."},
        {"/anonymous", 0x7c32, net::build_spawn_appearance(10, 21, 1), "You are now anonymous."},
        {"/rp", 0x7c32, net::build_spawn_appearance(10, 21, 2), "You are now roleplaying."},
        {"/showhelm", 0x7c32, net::build_spawn_appearance(10, 43, 1), "Helm graphic toggled."},
        {"/disband", 0x0e76, net::build_group_generic("Bob", "Bob"), "You leave the group."},
    };
    for (const Case& c : cases) {
        session.chat = {};
        run(c.line);
        const auto out = sent();
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].opcode, c.opcode) << c.line;
        EXPECT_EQ(out[0].payload, c.payload) << c.line;
        EXPECT_EQ(chat_lines(), std::vector<std::string>{c.said}) << c.line;
    }
    // A successful send consumes the pending invitation and resurrection offer, unlike the offline
    // attempts.
    EXPECT_FALSE(session.social.pending_invitation);
    EXPECT_FALSE(session.social.pending_resurrection);
    session.chat = {};
    run("/follow");
    run("/accept");
    EXPECT_EQ(chat_lines(),
              (std::vector<std::string>{"You have no pending group invitation.", "You have nothing to accept."}));
    // Nothing to invite and nobody to consent: nothing at all.
    session.chat = {};
    // With no target, /invite and /consent have no one to name and stay completely silent.
    session.player.target.reset();
    run("/invite");
    run("/consent");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(session.chat.lines.empty());
}

TEST_F(Commands, RandomNormalisesItsBoundsAndSplitSendsFourNumbers) {
    connect();
    struct Case {
        const char* line;
        std::uint32_t low, high;
    };
    // Expected bounds: the default is 0 to 100 and reversed bounds are swapped. A single bound
    // gives that value twice, and a leading + is accepted. A non-number or a value past 32 bits
    // counts as 0, and a lone 0 gives the default.
    const Case cases[] = {
        {"/random", 0, 100},   {"/random 20 10", 10, 20}, {"/ROLL 50", 50, 50},           {"/rand +5  9", 5, 9},
        {"/random x 7", 0, 7}, {"/random 0", 0, 100},     {"/random 4294967296 3", 0, 3},
    };
    for (const Case& c : cases) {
        run(c.line);
        const auto out = sent();
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].opcode, 0x5534) << c.line;
        ASSERT_EQ(out[0].payload.size(), 8u);
        EXPECT_EQ(u32_at(out[0].payload, 0), c.low) << c.line;
        EXPECT_EQ(u32_at(out[0].payload, 4), c.high) << c.line;
    }
    // The non-number becomes 0 and the missing fourth number is also sent as 0.
    run("/split 1 2 x");
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x4848);
    EXPECT_EQ(out[0].payload, net::build_split(1, 2, 0, 0));
    EXPECT_TRUE(session.chat.lines.empty()) << "numbers are the server's to announce";
}

TEST_F(Commands, PosturesSendTheAppearanceAndSetThePose) {
    connect();
    run("/Sit   ");
    run("/sit-toggle");  // sitting: stands up
    run("/crouch");
    const auto out = sent();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].opcode, 0x7c32);
    // Spawn id 10 and appearance type 14 as 16-bit words, then the pose 110 as a 32-bit word.
    EXPECT_EQ(out[0].payload, (Bytes{10, 0, 14, 0, 110, 0, 0, 0}));
    // The toggle finds the player sitting (110), so it stands (100). Crouching then gives 111.
    EXPECT_EQ(out[1].payload, net::build_spawn_appearance(10, 14, 100));
    EXPECT_EQ(out[2].payload, net::build_spawn_appearance(10, 14, 111));
    EXPECT_EQ(session.actors.find(10)->pose, 111);
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"You sit down.", "You stand up.", "You crouch."}));
    // Only standing and crouching cancel a camp; sitting does not.
    EXPECT_EQ(host.hooks, (std::vector<std::string>{"cancel camp", "cancel camp"})) << "stand and crouch end a camp";
}

TEST_F(Commands, CampStillMovingAgainAndWithADestination) {
    connect();
    run("/camp");
    auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload, net::build_spawn_appearance(10, 14, 110)) << "sits first";
    EXPECT_EQ(out[1].opcode, 0x78c1);
    EXPECT_EQ(out[1].payload, (Bytes{0, 0, 0, 0})) << "to character select";
    // A camp ends 30 seconds after ctx.now_s: 100 + 30 = 130.
    EXPECT_EQ(session.camp.deadline, 130.0);
    EXPECT_EQ(session.camp.destination, camp::Destination::Characters);
    EXPECT_EQ(chat_lines(),
              (std::vector<std::string>{"You sit down.", "It will take about 30 seconds to prepare your camp."}));

    // Again while it runs: cancelled (the application stands the player up and says so).
    run("/camp desktop");
    EXPECT_EQ(host.hooks, std::vector<std::string>{"cancel camp"});
    EXPECT_TRUE(sent().empty());

    // Cleared so the next /camp is not taken as a second /camp during a running one.
    session.camp = {};
    session.chat = {};
    ctx.moving = true;
    run("/camp");
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"You must stop moving and fighting before camping."});
    ctx.moving = false;
    // Any casting bar, even an empty one, counts as casting or learning.
    session.casting.bar = casting::Bar{};
    run("/camp");
    EXPECT_EQ(chat_lines().back(), "Finish casting or learning your spell before camping.");
    session.casting.bar.reset();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(session.camp.running());

    // The destination argument ignores case: desktop is 1 and servers is 2, after the same leading
    // sit.
    run("/camp Desktop");
    out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].payload, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(session.camp.destination, camp::Destination::Desktop);
    session.camp = {};
    run("/camp servers");
    out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].payload, (Bytes{2, 0, 0, 0}));

    // Not in world: nothing at all.
    session.camp = {};
    session.chat = {};
    // The front door is still in world, but a connection that is not in world makes /camp silent.
    door.connection->phase = connect::Phase::WorldWaitZoneInfo;
    run("/camp");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(session.chat.lines.empty());
}

TEST_F(Commands, AbilitiesGoOutOnlyWhenThePlayerMayAct) {
    connect();
    run("/hide");
    run("/FD");
    auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    // /hide sends an empty payload. /FD shows that words match without regard to case.
    EXPECT_EQ(out[0].opcode, 0x4312);
    EXPECT_TRUE(out[0].payload.empty());
    EXPECT_EQ(out[1].opcode, 0x7489);
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"You attempt to hide.", "You attempt to feign death."}));

    session.chat = {};
    run("/kick");
    run("/disarm");
    // Of the three, only kick and disarm complain about the missing target, which is why two lines
    // are expected.
    run("/taunt");  // no target: nothing
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"You must select a target.", "You must select a target."}));

    session.chat = {};
    session.player.target = 20;
    profile::Profile profile;
    // Skill 16 at 77 is what /disarm sends as its skill value.
    profile.skills[16] = 77;
    session.character.profile = profile;
    run("/bs");
    run("/disarm");
    out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].opcode, 0x5ee8);
    EXPECT_EQ(out[0].payload, net::build_combat_ability(20, 8));
    // The combat ability payload also carries 100 at offset 4. /bs adds no chat line; only disarm
    // announces itself.
    EXPECT_EQ(u32_at(out[0].payload, 4), 100u);
    EXPECT_EQ(out[1].opcode, 0x17d9);
    EXPECT_EQ(out[1].payload, net::build_disarm(10, 20, 77));
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"You attempt to disarm your target."});

    // Dead, or not yet placed: silent.
    session.chat = {};
    // Being dead or not yet placed silences abilities without a refusal line.
    session.player.dead = true;
    run("/sneak");
    run("/kick");
    session.player.dead = false;
    ctx.placed = false;
    run("/mend");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(session.chat.lines.empty());
}

TEST_F(Commands, LocationTargetCastAndUsageLines) {
    run("/loc");
    EXPECT_EQ(chat_lines().back(), "Your Location is -2.25, 1.50, 5.00");

    add(30, "a_rat01", true, 5, 0, 5);
    add(31, "a_rat02", true, 50, 0, 5);
    // Matching ignores case. Rat 30 at (5, 0, 5) is nearer than rat 31 at (50, 0, 5), and offline
    // the target is set at once.
    run("/target RAT");
    EXPECT_EQ(session.player.target, 30) << "offline: the nearest match at once";
    run("/tar zz");
    EXPECT_EQ(chat_lines().back(), "No 'zz' is near enough to target.");

    // Gem numbers are 1-based and a leading + is accepted, so +3 casts gem 2 and 9 casts gem 8. A
    // 0, a non-number and a missing number cast nothing.
    for (const char* line : {"/cast 0", "/cast x", "/cast", "/cast +3", "/cast 9"}) run(line);
    EXPECT_EQ(host.gems_cast, (std::vector<std::uint8_t>{2, 8}));

    session.chat = {};
    run("/attack maybe");
    run("/dohotbutton 11");
    run("/doability 0");
    run("/dosocial 121");
    run("/i");
    // Cleared so /inspect has no one to inspect.
    session.player.target.reset();
    run("/inspect");
    run("/pet dance");
    run("/pause 5");
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{
                                "Usage: /attack [ON/OFF]",
                                "Usage: /dohotbutton 1\u201310",
                                "Usage: /doability 1-6 (Abilities) or 7-10 (Combat)",
                                "Usage: /dosocial <name or 1\u2013120>",
                                "You must target someone to inspect them.",
                                "Unknown pet command. Use /pet attack, back off, guard, follow, sit, stand, taunt "
                                "[on|off], health, target, or get lost (dismiss).",
                                "Use /pause inside a social.",
                            }));
}

TEST_F(Commands, HotButtonsWindowsAndTrackingOptions) {
    run("/dohotbutton 3");
    // Buttons are 1-based, so button 3 activates slot 2.
    EXPECT_EQ(host.hotbar_activations, std::vector<std::size_t>{2});
    auto p = parts();
    auto& record = hotbar_actions::character_record(p);
    record.page = 4;
    run("/DoHotButton +10");
    // With page 4 the slot is page × 10 + button − 1 = 4 × 10 + 10 − 1 = 49. The page set here is
    // still seen by the next run.
    EXPECT_EQ(host.hotbar_activations, (std::vector<std::size_t>{2, 49}));
    run("/doability 2");
    EXPECT_EQ(chat_lines().back(), "Ability 2 is not assigned. Right-click its slot in Actions.");

    run("/inventory");
    EXPECT_EQ(interface.open_window, 1);
    run("/spellbook");
    // A second /spellbook closes the window it opened, leaving 0.
    EXPECT_EQ(interface.open_window, 2);
    run("/spellbook");
    EXPECT_EQ(interface.open_window, 0);
    run("/combatabilities");
    EXPECT_EQ(interface.open_window, 27);
    run("/pickup");
    EXPECT_EQ(host.hooks, std::vector<std::string>{"nearest object"});

    run("/trackplayers off");
    ASSERT_EQ(host.tracking_options.size(), 1u);
    EXPECT_EQ(host.tracking_options[0].players, tracking::Players::Off);
    ASSERT_EQ(host.notices.size(), 1u);
    // An accepted tracking change records the new options and its notice.
    EXPECT_EQ(host.notices[0].id, 13141u);
    run("/tracksort distance");  // not a ranger: refused with its notice only
    EXPECT_EQ(host.tracking_options.size(), 1u);
    EXPECT_EQ(host.notices.back().id, 13155u);
}

TEST_F(Commands, DisciplineWordsResolveTheLearnedDiscipline) {
    // Without a profile every discipline word refuses with one line, before the game data is ever
    // consulted.
    run("/disc 4100");
    session.character.profile.emplace();
    session.character.profile->disciplines = {4100, 4200};
    db::Db data;
    data.spells_by_id[4100] = {"Fearless", 1, 0, {}};
    data.spells_by_id[4200] = {"Fearless Strike", 2, 0, {}};
    // The words resolve names through the game data reached from ctx.db.
    ctx.db = &data;
    run("/disc");
    run("/discipline 4300");
    run("/DISC +4200");
    run("/disc fear");
    run("/discipline  FEARLESS ");
    // No argument gives the usage line. 4300 is not among the learned disciplines. A leading + is
    // accepted in the id. "fear" is ambiguous because it begins both names, and an exact name
    // ignoring case and spaces picks 4100 even though "Fearless Strike" also starts with it.
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"Your character profile is not loaded.", discipline::kUsage,
                                                      discipline::kNotLearned, discipline::kAmbiguous}));
    EXPECT_EQ(host.disciplines_used, (std::vector<std::uint32_t>{4200, 4100}));
}

}  // namespace
}  // namespace ov
