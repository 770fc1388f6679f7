/*
 * Sizes, wraps and pages the book reader. BookLayout::on derives the window size and the lines per
 * page from the surface. book_lines splits the text at line feeds and wraps each paragraph.
 * book_reader shows one clamped page of those lines and reports one BookAnswer. The close box is
 * checked first, and the pager and Close only answer when nothing was asked before them.
 */
#include "windows/book_reader.hpp"

#include <algorithm>

#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kTextSize = 15.0f;
constexpr float kLineStep = 21.0f;
constexpr float kFixedHeight = 132.0f;  // title, margins and the bottom bar

}  // namespace

BookLayout BookLayout::on(float w, float h) {
    BookLayout l;
    l.width = std::min(w - 32.0f, 660.0f);
    l.height = std::min(h - 48.0f, 580.0f);
    // Example: on a surface 1080 high the height is 580, and (580 - 132) / 21 gives 21 lines per
    // page.
    l.lines_per_page = screens::lines_per_page(l.height, kFixedHeight, kLineStep);
    return l;
}

std::vector<std::string> book_lines(const ui::UiRenderer& ui, std::string_view text, float width) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // With no further line feed the paragraph runs to the text's end; otherwise it stops just
        // before the feed.
        const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        // wrap is skipped for an empty paragraph.
        std::vector<std::string> wrapped =
            paragraph.empty() ? std::vector<std::string>{} : wrap(ui, paragraph, kTextSize, width);
        if (wrapped.empty()) wrapped.emplace_back();  // a blank line stays a line
        for (auto& line : wrapped) lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        // A trailing line feed leads to one more pass over an empty paragraph, which adds a final
        // blank line.
        start = end + 1;
    }
    return lines;
}

BookAnswer book_reader(ui::UiRenderer& ui, const BookReaderView& v) {
    using Kind = BookAnswer::Kind;
    const BookLayout layout = BookLayout::on(v.w, v.h);
    const WindowBox box = WindowBox::centred(layout.width, layout.height, v.w, v.h);
    BookAnswer answer;
    if (window_with_close(ui, "Book / Note", box)) answer = {Kind::Close, 0};

    const std::vector<std::string> title = wrap(ui, v.title, 17.0f, box.w - 40.0f);
    for (std::size_t i = 0; i < std::min<std::size_t>(title.size(), 2); ++i)
        ui.text(kCream, title[i], box.x + 20, box.y + 40 + 20.0f * static_cast<float>(i), 17);

    const std::vector<std::string> lines = book_lines(ui, v.text, box.w - 48.0f);
    // paging clamps the requested page to the pages the current line count makes, because the
    // lines are rebuilt each call.
    const Paging p = paging(v.page, lines.size(), layout.lines_per_page);
    const std::size_t first = static_cast<std::size_t>(p.shown) * layout.lines_per_page;
    for (std::size_t k = 0; k < layout.lines_per_page && first + k < lines.size(); ++k)
        ui.text(kCream, lines[first + k], box.x + 24, box.y + 85 + kLineStep * static_cast<float>(k), kTextSize);

    const float y = box.h - 36.0f;
    const PagerLayout bar{
        .prev_x = 20, .next_x = 230, .y = y, .button_w = 85, .button_h = 25, .label_x = 122, .label_y = y + 6};
    // The close box has priority, so a pager press in the same frame is dropped.
    if (const auto page = pager(ui, box, p, bar); page && answer.kind == Kind::None) answer = {Kind::ShowPage, *page};
    if (button(ui, "Close", false, box.x + box.w - 110, box.y + y, 90, 25) && answer.kind == Kind::None)
        answer = {Kind::Close, 0};
    return answer;
}

}  // namespace ov::screens
