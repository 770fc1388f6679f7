// Socials as they run: compiling the five lines (pauses, forbidden words, the %-codes kept out of
// the command word), the runner's frame-by-frame steps, the %-code expansion with and without a
// target, and the hot-button and ability command arguments.
#include "game/social_macro.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ov::hotbar {
namespace {

// Fills the Social's lines from index 0 in the order given and leaves the later lines at their
// defaults; callers here pass at most five lines.
Social social_of(std::initializer_list<std::string> lines) {
    Social s;
    std::size_t i = 0;
    for (const std::string& l : lines) s.lines[i++] = l;
    return s;
}

// Returns the marker "(compiled)" on success, so a single EXPECT_EQ compares both success and each
// refusal message.
std::string compile_error(const std::string& line) {
    auto steps = compile(social_of({line}));
    return steps ? std::string("(compiled)") : steps.error();
}

TEST(SocialCompile, LinesBecomeStepsWithTheirPauses) {
    // Traced: surrounding spaces are trimmed and the empty line gives no step; "/pause 20, /say
    // two" becomes "/say two" with 2.0 s, so pauses count tenths of a second; "/Pause 5" matches
    // regardless of case and gives an empty command with 0.5 s; "/pause5" has no space, so it is
    // an ordinary command.
    auto steps = compile(social_of({"  /say one ", "", "/pause 20, /say two", "/Pause 5", "/pause5"}));
    ASSERT_TRUE(steps) << steps.error();
    const std::vector<Step> want{{"/say one", 0.0}, {"/say two", 2.0}, {"", 0.5}, {"/pause5", 0.0}};
    EXPECT_EQ(*steps, want);

    auto blank = compile(social_of({" ", "\t", ""}));
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->empty());

    // A leading '+' is accepted, and 600 tenths (60 s) is the top of the range; 601 is refused
    // below.
    EXPECT_EQ(compile_error("/pause +600"), "(compiled)");
    EXPECT_EQ(compile_error("\t/say hi\t"), "(compiled)") << "leading and trailing tabs are trimmed first";
    // With the slash, 128 characters pass; 129 is refused with kBadLine in the table below.
    EXPECT_EQ(compile_error("/" + std::string(127, 'a')), "(compiled)") << "128 characters";
    EXPECT_EQ(compile_error("/say %t waves at %o"), "(compiled)") << "codes after the command word";
    EXPECT_EQ(compile_error("/pause 5, /say %t"), "(compiled)");
}

TEST(SocialCompile, RefusalsNameTheRule) {
    // Pauses must be 1 to 600 tenths and written as plain digits. After a pause's comma the line
    // must begin with a slash and must not be another pause, hotbutton or dosocial. Without a
    // pause, dosocial, dohotbutton and hotbutton are refused as recursive in any case. Tabs, DEL
    // and C1 controls inside the line are bad.
    const std::pair<std::string, const char*> cases[] = {
        {"/pause 0", kPauseUsage},
        {"/pause 601", kPauseUsage},
        {"/pause -5", kPauseUsage},
        {"/pause +", kPauseUsage},
        {"/pause", kPauseUsage},
        {"/pause 5x", kPauseUsage},
        {"/pause 99999999999", kPauseUsage},
        {"/pause , /say hi", kPauseUsage},
        {"/pause 5, hello", kPausedNotSlash},
        {"/pause 5, /pause 3", kPausedForbidden},
        {"/pause 5, /hotbutton x /y", kPausedForbidden},
        {"/pause 5, /DoSocial 2", kPausedForbidden},
        {"say hi", kNotSlash},
        {"/dosocial 3", kRecursive},
        {"/DOSOCIAL 3", kRecursive},
        {"/dohotbutton 1", kRecursive},
        {"/hotbutton a /b", kRecursive},
        {"/" + std::string(128, 'a'), kBadLine},
        {"/say a\tb", kBadLine},
        {"/say a\x7f", kBadLine},
        {"/say a\xc2\x85"
         "b",
         kBadLine},  // a C1 control (trimmed away at either end)
        // The server's names never choose the command.
        {"/%t hello", kCodeInWord},
        {"/s%Ty", kCodeInWord},
        {"/pause 5, /%m", kCodeInWord},
    };
    // Each refusal is checked alone, and the line is printed on failure.
    for (const auto& [line, message] : cases) EXPECT_EQ(compile_error(line), message) << line;

    // Percent signs that are no code may stand in the word.
    EXPECT_EQ(compile_error("/100%"), "(compiled)");
    // The "%%" pair is a literal percent, so the 't' after it is no %t code.
    EXPECT_EQ(compile_error("/a%%t"), "(compiled)");

    // The first bad line ends compiling.
    auto steps = compile(social_of({"/say ok", "nope", "/pause 0"}));
    // The second line "nope" stops compiling, so its kNotSlash is reported, not the pause error of
    // the third line.
    ASSERT_FALSE(steps);
    EXPECT_EQ(steps.error(), kNotSlash);
}

// At most one step leaves per tick. The 2.0 s pause on "/say two" delays the step after it,
// counted from 10.016, the tick that took it: 12.015 is too early and 12.016 is not. A NaN time
// yields nothing.
TEST(SocialRunner, OneStepPerTickWithPausesFromTheTickThatTookThem) {
    Runner r;
    ASSERT_TRUE(r.start(social_of({"/say one", "/pause 20, /say two", "/say three"}), 10.0));
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.tick(9.9), std::nullopt) << "before its start";
    EXPECT_EQ(r.tick(10.0), "/say one");
    EXPECT_EQ(r.tick(10.016), "/say two") << "the next frame";
    EXPECT_EQ(r.tick(11.0), std::nullopt);
    EXPECT_EQ(r.tick(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(r.tick(12.015), std::nullopt) << "not yet 2 s after the tick that took it";
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.tick(12.016), "/say three");
    EXPECT_FALSE(r.running) << "the last step without a pause ends the run at once";
    EXPECT_EQ(r.tick(20.0), std::nullopt);
}

// A pause-only social is an empty command with 1.0 s. The tick at 0.0 takes it silently, and
// running stays true until the tick at 1.0. Another start in the meantime gets kAlreadyRunning.
TEST(SocialRunner, ATrailingPauseKeepsItBusyAndOnlyOneRuns) {
    Runner r;
    ASSERT_TRUE(r.start(social_of({"/pause 10"}), 0.0));
    EXPECT_EQ(r.tick(0.0), std::nullopt) << "a pause says nothing";
    EXPECT_TRUE(r.running);
    auto refused = r.start(social_of({"/say other"}), 0.5);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kAlreadyRunning);
    EXPECT_EQ(r.tick(0.99), std::nullopt);
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.tick(1.0), std::nullopt);
    EXPECT_FALSE(r.running) << "the tick after the pause ends it";
    EXPECT_TRUE(r.start(social_of({"/say other"}), 2.0));
    EXPECT_EQ(r.tick(2.0), "/say other");

    // A social that does not compile starts nothing; one of blank lines neither.
    Runner q;
    // The compile error is passed back as the start error.
    auto bad = q.start(social_of({"/pause 601"}), 0.0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), kPauseUsage);
    EXPECT_FALSE(q.running);
    // Blank lines compile to no steps, so start succeeds but nothing runs.
    EXPECT_TRUE(q.start(social_of({" "}), 0.0));
    EXPECT_FALSE(q.running);

    // Cancelling forgets the rest.
    ASSERT_TRUE(q.start(social_of({"/say a", "/say b"}), 0.0));
    EXPECT_EQ(q.tick(0.0), "/say a");
    // cancel clears both the running flag and the remaining queue, so later ticks return nothing.
    q.cancel();
    EXPECT_FALSE(q.running);
    EXPECT_TRUE(q.queue.empty());
    EXPECT_EQ(q.tick(1.0), std::nullopt);
}

// Traced from these cases: the Expansion fields feed %t, %m, the pronouns and %r in turn. A third
// field of 0 gives he/him/his, 1 gives she/her/her, and 2 or 7 give it/it/its. Upper-case codes
// act like lower-case ones, and an empty race expands to nothing.
TEST(SocialExpand, CodesWithAndWithoutATarget) {
    const Expansion nobody{"yourself", "pet", 2, ""};
    EXPECT_EQ(expand("%t waves to %o.", nobody), "yourself waves to it.");
    const Expansion her{"Ilsa", "Fido", 1, "Vellani"};
    EXPECT_EQ(expand("%t waves to %o.", her), "Ilsa waves to her.");
    EXPECT_EQ(expand("%T %M %R %S %O %P", her), "Ilsa Fido Vellani she her her");
    EXPECT_EQ(expand("%s %o %p", {"x", "y", 0, ""}), "he him his");
    EXPECT_EQ(expand("%s %o %p", {"x", "y", 7, ""}), "it it its");
    EXPECT_EQ(expand("100%% %x %", her), "100%% %x %") << "other percent signs are copied";
    EXPECT_EQ(expand("/say %r!", {"a rat", "pet", 2, ""}), "/say !") << "an NPC has no race";

    // A name is server data: it brings no slash or control character into the line.
    const Expansion hostile{"/dosocial 1\nx", "a/b\x01", 0, ""};
    // Slashes and control characters are dropped from substituted names: "/dosocial 1\nx" becomes
    // "dosocial 1x" and "a/b\x01" becomes "ab".
    EXPECT_EQ(expand("/say %t %m", hostile), "/say dosocial 1x ab");
}

TEST(SocialArguments, HotbuttonAndAbility) {
    // The argument is trimmed and an optional quoted name may hold spaces. The rest becomes only
    // the first line, and the second stays empty.
    auto quoted = from_command(" \"Big Hello\" /say hi ");
    ASSERT_TRUE(quoted) << quoted.error();
    EXPECT_EQ(quoted->name, "Big Hello");
    EXPECT_EQ(quoted->lines[0], "/say hi");
    EXPECT_EQ(quoted->lines[1], "");

    auto plain = from_command("Wave /wave");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "Wave");

    // An unquoted name ends at the first space, so "Hello/say hi" leaves "hi" as the line
    // (kNotSlash), while "Hello/sayhi" has no line at all. An empty name and a 16-character name
    // are refused.
    const std::pair<std::string, const char*> cases[] = {
        {"", kHotbuttonUsage},
        {"Hello/sayhi", kHotbuttonUsage},
        {"Hello/say hi", kNotSlash},
        {"Hello   ", kHotbuttonUsage},
        {"\"Open /say hi", kHotbuttonQuote},
        {"\"\" /say hi", kHotbuttonName},
        {"Sixteen_letters_ /say hi", kHotbuttonName},
        {"\"A\"", kHotbuttonUsage},
        {"Hi say", kNotSlash},
        {"Hi /dosocial 2", kRecursive},
    };
    for (const auto& [arg, message] : cases) {
        auto r = from_command(arg);
        ASSERT_FALSE(r) << arg;
        EXPECT_EQ(r.error(), message) << arg;
    }

    // The text is 1-based and the result 0-based: "3" gives 2. A sign and surrounding spaces are
    // allowed, and anything outside 1 to 10 gives nullopt.
    EXPECT_EQ(ability_index("3"), 2u);
    EXPECT_EQ(ability_index(" +10 "), 9u);
    for (const char* bad : {"0", "11", "-1", "abc", "", "+"}) EXPECT_EQ(ability_index(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace ov::hotbar
