/*
 * Cleans server book text into the reader's View, walking it one UTF-8 character at a time and
 * keeping at most kMaxViewChars characters.
 */
#include "game/book.hpp"

#include <algorithm>

#include "common/utf8.hpp"

namespace ov::book {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool kept(char32_t c) {
    if (c == '\t' || c == '\n') return true;
    if (c < 32) return false;
    // Drops DEL (127) and the C1 range 128 to 159; everything from 160 up is kept.
    return c < 127 || c > 159;
}

}  // namespace

View View::make(std::string title, std::string_view text) {
    View v{std::move(title), {}, 0};
    v.text.reserve(std::min(text.size(), kMaxViewChars));
    std::size_t chars = 0;
    // chars counts kept characters, not bytes, so the cap holds for multi-byte text; for example,
    // a CR LF pair and a backquote each count as one line feed.
    for (std::size_t i = 0; i < text.size() && chars < kMaxViewChars;) {
        const std::size_t end = utf8::next(text, i);
        char32_t c = utf8::code_point(text, i);
        if (c == '\r' && end < text.size() && text[end] == '\n') {
            i = end;  // the line feed that follows stands for both
            continue;
        }
        if (c == '\r' || c == '`') c = '\n';
        if (kept(c)) {
            if (c == '\n') {
                v.text.push_back('\n');
            } else if (c == 0xFFFD) {
                v.text.append(kReplacement);  // also for a malformed sequence
            } else {
                v.text.append(text.substr(i, end - i));
            }
            ++chars;
        }
        i = end;
    }
    return v;
}

}  // namespace ov::book
