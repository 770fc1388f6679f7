// The line editor's keys, caret and selection, its two views of a long line, and the chat
// input history.
//
// Line states are written with markers: '|' is the caret and '^' the selection anchor, so
// "ab^cd|" is the text "abcd" with the anchor at 2 and the caret at 4.
#include "ui/text_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed_width_text.hpp"
#include "platform/events.hpp"
#include "ui/ui.hpp"

namespace {

using ov::test::ten_per_char;
using ov::text_edit::History;
using ov::text_edit::Line;
namespace platform = ov::platform;

// Builds a Line from a marked string. The caret and anchor are byte offsets into the text with the
// markers removed, and without a '^' the anchor keeps Line's default.
Line parse(std::string_view marked) {
    Line line;
    for (char c : marked) {
        if (c == '|') {
            line.cursor = line.text.size();
        } else if (c == '^') {
            line.anchor = line.text.size();
        } else {
            line.text += c;
        }
    }
    return line;
}

// Inverse of parse. At a shared offset the anchor marker is written before the caret, and an
// offset past the text end is not shown.
std::string show(const Line& line) {
    std::string out;
    for (std::size_t i = 0; i <= line.text.size(); ++i) {
        if (line.anchor == i) out += '^';
        if (line.cursor == i) out += '|';
        if (i < line.text.size()) out += line.text[i];
    }
    return out;
}

// Looks a key up by name; a name it does not know gives no key.
std::optional<ov::keys::Code> key(std::string_view name) { return ov::keys::from_name(name); }

struct Event {
    std::optional<ov::keys::Code> key;
    std::string typed;
    std::uint32_t mods = 0;
};
// press sends a key without text and type sends text without a key; either may carry modifiers.
Event press(std::string_view name, std::uint32_t mods = 0) { return {key(name), "", mods}; }
Event type(std::string typed, std::uint32_t mods = 0) { return {std::nullopt, std::move(typed), mods}; }

constexpr std::uint32_t kShift = platform::kModShift;
constexpr std::uint32_t kCtrl = platform::kModControl;

TEST(LineInput, EditsCaretAndSelection) {
    struct Case {
        const char* name;
        std::string start;
        std::vector<Event> events;
        std::size_t max;
        std::string want;
    };
    // The limit counts characters, so two 2-byte characters plus two more at a limit of 3 keep
    // three. A selection is removed first, so "ab^cd|" with room for 4 takes "xy". Tab, newline,
    // DEL and the C1 range are dropped, but U+00A0 stays. Control, Alt or Super drops typed text,
    // while Shift does not. With Shift the anchor stays where the caret was, and a plain arrow
    // collapses a selection to its start or end instead of moving.
    const Case cases[] = {
        {"typing at the limit takes only what fits", "abc|", {type("ab")}, 4, "abca|"},
        {"typing past the limit inserts nothing", "abcd|", {type("x")}, 4, "abcd|"},
        {"a selection is replaced before the room is counted", "ab^cd|", {type("xyz")}, 4, "abxy|"},
        {"typing replaces a selection in the middle", "a^bc|d", {type("X")}, 10, "aX|d"},
        {"the limit counts characters, not bytes", "\u00e9\u00e9|", {type("\u00e9\u00e9")}, 3, "\u00e9\u00e9\u00e9|"},
        {"typing inserts at the caret", "a|d", {type("bc")}, 10, "abc|d"},
        {"a key with typed text inserts it", "|", {{key("KeyB"), "b", 0}}, 10, "b|"},
        {"shifted typed text is inserted", "|", {type("B", kShift)}, 10, "B|"},
        {"Control blocks typed text", "a|", {type("x", kCtrl)}, 10, "a|"},
        {"Alt blocks typed text", "a|", {type("x", platform::kModAlt)}, 10, "a|"},
        {"Super blocks typed text", "a|", {type("x", platform::kModSuper)}, 10, "a|"},
        {"tab, newline, DEL and C1 controls are dropped",
         "|",
         {type("a\tb\n\x7f\u0085\u009f\u00a0c")},
         10,
         "ab\u00a0c|"},
        {"text of only controls changes nothing, selection included", "^ab|", {type("\t")}, 10, "^ab|"},
        {"malformed typed bytes become a replacement character", "|", {type("\xff")}, 10, "\ufffd|"},
        {"Ctrl+A selects all", "ab|c", {press("KeyA", kCtrl)}, 10, "^abc|"},
        {"Ctrl+A then Backspace empties the line", "ab|c", {press("KeyA", kCtrl), press("Backspace")}, 10, "|"},
        {"Shift+Left twice selects the last two characters",
         "abcd|",
         {press("ArrowLeft", kShift), press("ArrowLeft", kShift)},
         10,
         "ab|cd^"},
        {"a plain Right then goes to the selection end and clears it",
         "abcd|",
         {press("ArrowLeft", kShift), press("ArrowLeft", kShift), press("ArrowRight")},
         10,
         "abcd|"},
        {"a plain Left goes to the selection start", "a^bcd|", {press("ArrowLeft")}, 10, "a|bcd"},
        {"Shift+Right extends the same selection", "a^b|cd", {press("ArrowRight", kShift)}, 10, "a^bc|d"},
        {"Shift+Home selects to the start", "ab|cd", {press("Home", kShift)}, 10, "|ab^cd"},
        {"End without Shift clears the selection", "|ab^cd", {press("End")}, 10, "abcd|"},
        {"Home moves to the start", "abc|", {press("Home")}, 10, "|abc"},
        {"Left over a multi-byte character", "a\u00e9|", {press("ArrowLeft")}, 10, "a|\u00e9"},
        {"Right over a multi-byte character", "a|\u00e9b", {press("ArrowRight")}, 10, "a\u00e9|b"},
        {"Left at the start stays", "|ab", {press("ArrowLeft")}, 10, "|ab"},
        {"Right at the end stays", "ab|", {press("ArrowRight")}, 10, "ab|"},
        {"Backspace removes the character before the caret", "ab\u00e9|c", {press("Backspace")}, 10, "ab|c"},
        {"Backspace at the start does nothing", "|ab", {press("Backspace")}, 10, "|ab"},
        {"Backspace deletes a selection", "a|bc^d", {press("Backspace")}, 10, "a|d"},
        {"Backspace with an empty selection clears the anchor", "a^|b", {press("Backspace")}, 10, "|b"},
        {"Delete removes the character at the caret", "a|\u00e9b", {press("Delete")}, 10, "a|b"},
        {"Delete at the end does nothing", "ab|", {press("Delete")}, 10, "ab|"},
        {"Delete deletes a selection", "^ab|c", {press("Delete")}, 10, "|c"},
        {"an unknown key without text does nothing", "a^b|", {press("F5")}, 10, "a^b|"},
    };
    for (const Case& c : cases) {
        Line line = parse(c.start);
        // Events go to input in order, each with the case's limit.
        for (const Event& e : c.events) line.input(e.key, e.typed, e.mods, c.max);
        EXPECT_EQ(show(line), c.want) << c.name;
    }
}

TEST(LineInput, ACaretLeftOutsideTheTextIsBroughtBack) {
    // A caller replaced the text without moving the caret and the anchor.
    Line line;
    line.text = "ab";
    line.cursor = 10;
    line.anchor = 7;
    // The caret is brought back to the text end, 2, before Left moves it to 1.
    line.input(key("ArrowLeft"), "", 0, 10);
    EXPECT_EQ(show(line), "a|b");
    // Inside a multi-byte character it moves back to the character's start.
    line.text = "\u00e9";
    line.cursor = 1;
    // The caret at 1, inside the 2-byte character, goes back to 0, so "x" is inserted in front of
    // it and the caret ends at 1. next then returns 3, the end of that character.
    line.input(std::nullopt, "x", 0, 10);
    EXPECT_EQ(line.text, "x\u00e9");
    EXPECT_EQ(line.next(), 3u);
}

// visible(max) shows at most max - 1 characters, with the caret taking the last slot. The window
// starts at the beginning while the caret falls within it, and otherwise ends at the caret: with
// the caret at 15 and max 10 it holds characters 6..14, "ghijklmno". The cases count characters,
// not bytes, and at max 0 only the caret shows.
TEST(LineView, VisibleKeepsTheCaretInAWindowOfCharacters) {
    struct Case {
        std::string line;
        std::size_t max;
        std::string want;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrst|", 10, "lmnopqrst|"},
        {"|abcdefghijklmnopqrst", 10, "|abcdefghi"},
        {"abcde|fghijklmnopqrst", 10, "abcde|fghi"},
        {"abcdefghi|jklmnopqrst", 10, "abcdefghi|"},
        {"abcdefghijklmno|pqrst", 10, "ghijklmno|"},
        {"a|b", 10, "a|b"},
        {"|", 10, "|"},
        {"abc|def", 0, "|"},
        {"abc|", 0, "|"},
        {"\u00e9\u00e9\u00e9|", 2, "\u00e9|"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.line).visible(c.max), c.want) << c.line << " / " << c.max;
}

// The text before the caret, caret included, is held to 85% of the width, and the rest of the
// width is filled after it. A line whose caret is at the start fills the whole width, and a width
// too narrow for one character leaves only the caret.
TEST(LineView, MeasuredViewGivesTheTextBeforeTheCaret85PercentOfTheWidth) {
    struct Case {
        std::string line;
        float width;
        std::string want;
    };
    const Case cases[] = {
        // 85 of 100 pixels: at most seven characters and the caret before it.
        {"abcdefghijklmnopqrst|", 100, "nopqrst|"},
        {"|abcdefghijklmnopqrst", 100, "|abcdefghi"},
        {"abcdefghij|klmnopqrst", 100, "defghij|kl"},
        {"ab|cd", 100, "ab|cd"},
        {"abc|", 5, "|"},
        {"|abc", 5, "|"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.line).measured_view(c.width, ten_per_char), c.want) << c.line;
}

TEST(LineView, MeasuredViewOfTheChatInputFitsWithTheSansFace) {
    // A renderer without a GPU, so the view is measured with the real sans face at size 13.
    auto ui = ov::ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(ui) << ui.error();
    const auto measure = [&](std::string_view s) { return (*ui)->measure(s, 13.0f); };
    Line line;
    // 88 characters, within the limit of 128, are all typed, and the caret ends after the last.
    line.input(std::nullopt, std::string(60, 'W') + " the end of a long chat line", 0, 128);
    const std::string end = line.measured_view(445.0f, measure);
    // The measurement includes the '|' caret character, since the view returns it.
    EXPECT_LE(measure(end), 445.0f * 0.85f);
    EXPECT_TRUE(end.ends_with("chat line|"));
    line.cursor = 0;
    // With the caret at the start the view fills the whole 445, and one more W would overflow it.
    const std::string start = line.measured_view(445.0f, measure);
    EXPECT_LE(measure(start), 445.0f);
    EXPECT_GT(measure(start + "W"), 445.0f);
    EXPECT_TRUE(start.starts_with("|WWW"));
}

TEST(LineNext, IsTheByteAfterTheCharacterAtTheCaret) {
    // At offset 1, before the 2-byte character, next is 3; at the end of the text it is the text
    // size.
    EXPECT_EQ(parse("a|\u00e9b").next(), 3u);
    EXPECT_EQ(parse("|ab").next(), 1u);
    EXPECT_EQ(parse("ab|").next(), 2u);
}

// The first Up in recall(up, draft) stores the draft and gives the newest entry, and later calls
// step through the entries. Down past the newest gives the draft back and ends browsing. With no
// entries, or on Down while not browsing, it gives nothing.
TEST(History, RecallBrowsesAndReturnsTheDraft) {
    History h;
    EXPECT_FALSE(h.recall(true, "typed"));
    for (const char* s : {"one", "two", "three"}) h.remember(s);
    EXPECT_FALSE(h.recall(false, "typed"));  // down without browsing
    EXPECT_EQ(h.recall(true, "typed"), "three");
    EXPECT_EQ(h.recall(true, "ignored while browsing"), "two");
    EXPECT_EQ(h.recall(false, ""), "three");
    EXPECT_EQ(h.recall(false, ""), "typed");
    EXPECT_FALSE(h.browsing);
    EXPECT_FALSE(h.recall(false, ""));
    // Up stops at the oldest.
    for (int i = 0; i < 5; ++i) (void)h.recall(true, "x");
    EXPECT_EQ(h.recall(true, "x"), "one");
}

// remember ends browsing and clears the draft even for a line it does not keep. Lines made only of
// whitespace, the no-break space included, are dropped. A line counts as a repeat only if it
// equals the newest entry byte for byte.
TEST(History, RememberSkipsBlanksAndRepeatsAndKeepsAHundred) {
    History h;
    h.remember("hello");
    (void)h.recall(true, "draft");
    h.remember("  ");
    EXPECT_FALSE(h.browsing);  // a blank line still ends browsing
    EXPECT_TRUE(h.draft.empty());
    h.remember("\u00a0\t");
    h.remember("hello");
    h.remember("hello ");  // untrimmed, so not a repeat
    h.remember("hello");   // not the newest entry any more
    EXPECT_EQ(h.entries, (std::vector<std::string>{"hello", "hello ", "hello"}));

    History full;
    // With 101 lines remembered, the oldest, "0", is dropped to keep a hundred.
    for (int i = 0; i < 101; ++i) full.remember(std::to_string(i));
    ASSERT_EQ(full.entries.size(), 100u);
    EXPECT_EQ(full.entries.front(), "1");
    EXPECT_EQ(full.entries.back(), "100");
}

}  // namespace
