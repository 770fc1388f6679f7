// Word wrapping, item links, the attack argument and the folding of chat log lines.
#include "ui/chat_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed_width_text.hpp"
#include "ui/ui.hpp"

namespace {

using ov::chat::attack_state;
using ov::chat::fold_log;
using ov::chat::visible_text;
using ov::chat::wrap_text;
using ov::test::ten_per_char;
using Lines = std::vector<std::string>;

// Forty-five hexadecimal characters; the VisibleText cases put them between the \x12 marker and an
// item's name to form a link.
const std::string kHex45 = "0123456789abcdefABCDEF0123456789abcdef0123456";

TEST(WrapText, BreaksTextIntoLinesThatFit) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        Lines want;
    };
    // Widths count characters under ten_per_char: 40 holds four and 70 holds seven, so "one two"
    // fills a 70 line exactly, while at width 5 not even one character fits, yet each character
    // still gets a line.
    const Case cases[] = {
        {"empty text gives one empty line", "", 100, {""}},
        {"an empty paragraph keeps its line", "a\n\nb", 100, {"a", "", "b"}},
        {"a trailing newline ends in an empty line", "a\n", 100, {"a", ""}},
        {"white space alone gives nothing", " \t ", 100, {}},
        {"runs of spaces join as one", "  one   two  ", 100, {"one two"}},
        {"a line may be exactly as wide as the width", "one two three", 70, {"one two", "three"}},
        {"a long word breaks at the last character that fits", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"the word after a broken one is measured as usual", "abcdefghij ab", 40, {"abcd", "efgh", "ij", "ab"}},
        {"the word after a broken one may join its tail", "abcdef a", 40, {"abcd", "ef a"}},
        {"a full line is emitted before a long word", "ab abcdefgh", 40, {"ab", "abcd", "efgh"}},
        {"a character wider than the width still gets a line", "abc", 5, {"a", "b", "c"}},
        {"unicode white space separates words", "a\u00a0b\u3000c\rd", 100, {"a b c d"}},
        {"multi-byte characters are never split", "\u00e9\u00e9\u00e9", 20, {"\u00e9\u00e9", "\u00e9"}},
        {"malformed bytes step as characters", "a\xff\xfe", 20, {"a\xff", "\xfe"}},
    };
    // Each case's name goes into the failure message, so it shows which row broke.
    for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.width, ten_per_char), c.want) << c.name;
}

TEST(WrapText, LinesMeasuredWithTheSansFaceFitAndKeepEveryWord) {
    auto ui = ov::ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(ui) << ui.error();
    // Real glyph widths at size 15 from the CPU-only renderer, so characters differ in width,
    // unlike ten_per_char.
    const auto measure = [&](std::string_view s) { return (*ui)->measure(s, 15.0f); };
    const std::string text =
        "The login server refused the connection because the account is already logged in elsewhere. "
        "Please wait a minute and try again.";
    const Lines lines = wrap_text(text, 300.0f, measure);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(measure(line), 300.0f) << line;
        // Rejoining with single spaces must give back the text exactly, which shows that no word
        // was lost or split; the text has only single spaces, so the comparison holds.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
    // Greedy: the next line's first word would not have fitted on the line before.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // On a one-word line find returns npos, and substr then takes the whole line as the first
        // word.
        const std::string first_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(measure(lines[i] + " " + first_word), 300.0f);
    }
}

TEST(VisibleText, ShowsWellFormedItemLinksAsBracketedNames) {
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    // The \x12 markers vanish even when what they enclose is not a well-formed link, as the
    // 45-digit, non-hexadecimal and empty cases show; an unterminated link is still converted.
    const Case cases[] = {
        {"plain text is unchanged", "hello there", "hello there"},
        {"a link becomes its name", "look \x12" + kHex45 + "Rusty Sword\x12 here", "look [Rusty Sword] here"},
        {"two links", "\x12" + kHex45 + "A\x12 and \x12" + kHex45 + "B\x12", "[A] and [B]"},
        {"exactly 45 digits is no link", "x\x12" + kHex45 + "\x12y", "x" + kHex45 + "y"},
        {"a non-hexadecimal digit is no link", "x\x12" + kHex45.substr(0, 44) + "gName\x12y",
         "x" + kHex45.substr(0, 44) + "gNamey"},
        {"an unterminated link is converted", "x\x12" + kHex45 + "Shield", "x[Shield]"},
        {"empty segments vanish", "\x12\x12", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(visible_text(c.text), c.want) << c.name;
}

TEST(AttackState, ParsesOnOffOrToggles) {
    for (bool current : {false, true}) {
        // A blank argument toggles, so the expectation is the opposite of current; ON and OFF
        // match regardless of case and surrounding white space.
        EXPECT_EQ(*attack_state("", current), !current);
        EXPECT_EQ(*attack_state("  \t", current), !current);
        EXPECT_TRUE(*attack_state("  ON ", current));
        EXPECT_TRUE(*attack_state("oN", current));
        EXPECT_FALSE(*attack_state("Off", current));
    }
    // Near misses, including a spaced-out word and a digit, are rejected with the usage message.
    for (const char* bad : {"maybe", "onn", "o n", "1"}) {
        auto r = attack_state(bad, false);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error(), "Usage: /attack [ON/OFF]");
    }
}

TEST(FoldLog, KeepsTheLastWrappedLinesOfTheNewestLogLines) {
    // Links are converted before wrapping: "get [Gem] now" measures 13 characters, so at width 100
    // it breaks after "[Gem]".
    const std::vector<std::string> log = {"too old to show", "one two three", "get \x12" + kHex45 + "Gem\x12 now"};
    // Two newest log lines: "one two" "three" "get" "[Gem]" "now" -> the last two.
    EXPECT_EQ(fold_log(log, 2, 70, ten_per_char), (Lines{"[Gem]", "now"}));
    // Wrapped lines of older log lines are dropped before those of newer ones.
    EXPECT_EQ(fold_log(log, 3, 100, ten_per_char), (Lines{"three", "get [Gem]", "now"}));
    // With ten lines allowed at width 1000 nothing wraps, and every log line is kept, oldest
    // first.
    EXPECT_EQ(fold_log(log, 10, 1000, ten_per_char), (Lines{"too old to show", "one two three", "get [Gem] now"}));
    // A zero line budget, like an empty log, yields no lines.
    EXPECT_TRUE(fold_log(log, 0, 100, ten_per_char).empty());
    EXPECT_TRUE(fold_log({}, 5, 100, ten_per_char).empty());
}

}  // namespace
