/*
 * Checks that View::make cleans book text and caps its length, and that applying a BookText event
 * to a Reader picks the title, resets the page and calls the close callback.
 */
#include "game/book.hpp"

#include <gtest/gtest.h>

#include "game/book_events.hpp"

namespace ov::book {
namespace {

using connect::Event;

TEST(BookView, CleansTheText) {
    struct Case {
        std::string in, out;
    };
    // Each carriage return, CRLF pair and backtick becomes one newline; NUL, DEL, ESC and C1
    // controls are dropped. Tab, newline, a no-break space and other printable UTF-8 stay.
    const Case cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"a`b", "a\nb"},
        {"a\r\r\nb", "a\n\nb"},
        {std::string("a\0b", 3), "ab"},
        {"a\x7f"
         "b",
         "ab"},
        {"a\x1b[31mb", "a[31mb"},
        {"a\tb\n", "a\tb\n"},
        {"a\xC2\x85"
         "b\xC2\xA0",
         "ab\xC2\xA0"},  // U+0085 (C1) goes, U+00A0 stays
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) EXPECT_EQ(View::make("Note", c.in).text, c.out) << c.in;
    const View v = View::make("Book", "x");
    // A new view starts on page 0.
    EXPECT_EQ(v, (View{"Book", "x", 0}));
}

// Truncation counts kept characters, not bytes.
TEST(BookView, KeepsAtMost65536Characters) {
    EXPECT_EQ(View::make("Book", std::string(70000, 'a')).text.size(), kMaxViewChars);
    // Characters, not bytes: a two-byte character counts once; dropped ones do not count.
    std::string wide;
    // Each "\x01" is dropped before counting, so 65536 two-byte characters remain, or 131072
    // bytes.
    for (int i = 0; i < 70000; ++i) wide += "\xC3\xA9\x01";
    const View v = View::make("Book", wide);
    EXPECT_EQ(v.text.size(), 2 * kMaxViewChars);
}

TEST(BookEvents, TitleFromTheRequestOrTheType) {
    Reader reader;
    int closed = 0;
    auto close = [&] { ++closed; };
    // Type 0 gives the title "Note" and type 3 gives "Book".
    apply(reader, Event::BookText{net::BookText{0, "hello"}}, close);
    EXPECT_EQ(reader.view->title, "Note");
    apply(reader, Event::BookText{net::BookText{3, "hello"}}, close);
    EXPECT_EQ(reader.view->title, "Book");
    // A pending title takes precedence over the type, is consumed, and the page goes back to 0.
    reader.pending_title = "The Lay of Quorvane";
    reader.view->page = 9;
    apply(reader, Event::BookText{net::BookText{0, "line\r\nline"}}, close);
    EXPECT_EQ(*reader.view, (View{"The Lay of Quorvane", "line\nline", 0}));
    EXPECT_FALSE(reader.pending_title);
    // The close callback runs once for each of the three events.
    EXPECT_EQ(closed, 3);
}

}  // namespace
}  // namespace ov::book
