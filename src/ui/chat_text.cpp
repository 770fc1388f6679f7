/*
 * Breaks chat text into lines that fit a pixel width and turns raw log entries into displayable
 * lines. wrap_text splits at newlines and passes each paragraph to wrap_paragraph, which fills one
 * line greedily, word by word, using only the caller's measure. fold_log runs visible_text and
 * then wrap_text over the newest log entries before trimming the result to the requested count.
 */
#include "ui/chat_text.hpp"

#include <algorithm>

#include "common/ascii.hpp"
#include "common/utf8.hpp"

namespace ov::chat {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Wraps one paragraph (no newlines) into `out`.
void wrap_paragraph(std::string_view para, float width, const Measure& measure, std::vector<std::string>& out) {
    std::string line, candidate;
    std::size_t i = 0;
    while (i < para.size()) {
        // Skip the white space before the next word, then take the word.
        while (i < para.size() && utf8::is_space(utf8::code_point(para, i))) i = utf8::next(para, i);
        const std::size_t start = i;
        while (i < para.size() && !utf8::is_space(utf8::code_point(para, i))) i = utf8::next(para, i);
        const std::string_view word = para.substr(start, i - start);
        // This is reached only when the rest of the paragraph is white space, so trailing spaces
        // are dropped and a paragraph of only spaces gives no line.
        if (word.empty()) break;

        candidate = line;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        if (measure(candidate) <= width) {
            line.swap(candidate);
            continue;
        }
        // A word that fits on its own also goes through the character loop below, and it ends up
        // whole on the new line as long as longer prefixes never measure narrower. With 10-pixel
        // characters and width 50, "ab cdefgh" gives ab, cdefg and h.
        if (!line.empty()) {
            out.push_back(std::move(line));
            line.clear();
        }
        // Too wide for a line of its own: break it at the last character that fits. A character
        // on an empty line is taken unmeasured, so even a huge glyph moves the wrap forward.
        for (std::size_t c = 0; c < word.size();) {
            const std::size_t end = utf8::next(word, c);
            const std::string_view ch = word.substr(c, end - c);
            if (!line.empty()) {
                candidate = line;
                candidate += ch;
                if (measure(candidate) > width) {
                    out.push_back(std::move(line));
                    line.clear();
                }
            }
            line += ch;
            c = end;
        }
    }
    // The leftover line can also be the tail of a broken word. A paragraph that was empty, such as
    // one between two newlines or after a trailing newline, still gives one empty line.
    if (!line.empty()) {
        out.push_back(std::move(line));
    } else if (para.empty()) {
        out.emplace_back();
    }
}

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, float width, const Measure& measure) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        // Each newline ends a paragraph, so an empty text gives one empty line and a final newline
        // adds an empty line.
        const std::size_t nl = text.find('\n', start);
        wrap_paragraph(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start), width,
                       measure, out);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string visible_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // Segments between delimiters alternate between plain text and link, starting with plain text.
    // A lone extra delimiter therefore flips every later segment. Example: a, delimiter, 45 hex
    // digits followed by Sword, delimiter, b becomes a[Sword]b.
    for (bool link = false;; link = !link) {
        const std::size_t end = text.find(kLinkDelimiter, start);
        const std::string_view segment = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (link && segment.size() > kLinkDataDigits &&
            std::all_of(segment.begin(), segment.begin() + kLinkDataDigits, is_hex)) {
            out += '[';
            out += segment.substr(kLinkDataDigits);
            out += ']';
        } else {
            out += segment;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

Result<bool> attack_state(std::string_view argument, bool current) {
    const std::string_view arg = utf8::trim(argument);
    if (arg.empty()) return !current;
    if (ascii::iequals(arg, "on")) return true;
    if (ascii::iequals(arg, "off")) return false;
    return fail("Usage: /attack [ON/OFF]");
}

std::vector<std::string> fold_log(std::span<const std::string> log, std::size_t count, float width,
                                  const Measure& measure) {
    std::vector<std::string> lines;
    // This is the index of the oldest entry among the newest count entries: 10 entries with count
    // 3 start at 7. A count of 0 or an empty log yields no lines.
    const std::size_t first = log.size() - std::min(count, log.size());
    for (std::size_t i = first; i < log.size(); ++i) {
        for (std::string& line : wrap_text(visible_text(log[i]), width, measure)) lines.push_back(std::move(line));
    }
    // Wrapping can turn one entry into several lines, so only the last count wrapped lines are
    // kept. If three entries wrap to five lines, the first two are dropped.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

}  // namespace ov::chat
