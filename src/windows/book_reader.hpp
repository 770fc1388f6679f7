// The book reader: the text of a book or note in a paged window over every other window, with
// Previous, Next and Close. Drawn while the game state holds a book view; it is not one of the
// numbered windows. The display lines are made afresh each frame from the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

struct BookReaderView {
    std::string_view title;
    std::string_view text;  ///< line feeds separate lines
    std::uint64_t page = 0;
    float w = 1, h = 1;
};

/// What the reader asks for: nothing, to close, or to show another page.
struct BookAnswer {
    enum class Kind : std::uint8_t { None, Close, ShowPage };
    Kind kind = Kind::None;
    std::uint64_t page = 0;  ///< with ShowPage
    bool operator==(const BookAnswer&) const = default;
};

/// The reader's size on a w x h surface: min(w - 32, 660) x min(h - 48, 580).
struct BookLayout {
    float width = 0, height = 0;
    std::size_t lines_per_page = 1;  ///< max(1, (height - 132) / 21)
    static BookLayout on(float w, float h);
};

/// The display lines of a text: each paragraph between line feeds wrapped to `width` at size 15;
/// an empty paragraph (two line feeds in a row, a final line feed, an empty text) or one of white
/// space alone is one empty line.
std::vector<std::string> book_lines(const ui::UiRenderer& ui, std::string_view text, float width);

/// Centred, titled "Book / Note": the title's first two wrapped lines, the page's lines, and the
/// bottom bar with "Previous", "Page {} / {}", "Next" and "Close".
BookAnswer book_reader(ui::UiRenderer& ui, const BookReaderView& v);

}  // namespace ov::screens
