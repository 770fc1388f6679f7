/*
 * Implements the UTF-8 line editor and the chat history. Line::input is the single entry point for
 * edits: it first repairs the caret and anchor, then tries Ctrl+A, the caret keys, deletion and
 * typed text in that order, each returning early. visible and measured_view only read the line for
 * drawing, repairing a local copy of the caret rather than the stored one. History keeps its
 * entries oldest first, plus a browsing index and a saved draft; recall walks them and remember
 * resets both.
 */
#include "ui/text_edit.hpp"

#include <algorithm>

#include "common/utf8.hpp"
#include "platform/events.hpp"

namespace ov::text_edit {
namespace {

constexpr keys::Code kKeyA = *keys::from_name("KeyA");
constexpr keys::Code kBackspace = *keys::from_name("Backspace");
constexpr keys::Code kDelete = *keys::from_name("Delete");
constexpr keys::Code kEnd = *keys::from_name("End");
constexpr keys::Code kHome = *keys::from_name("Home");
constexpr keys::Code kArrowLeft = *keys::from_name("ArrowLeft");
constexpr keys::Code kArrowRight = *keys::from_name("ArrowRight");

// An index is a boundary at 0, at or past the end, or on any byte that is not a continuation byte
// (10xxxxxx); in the two-byte "é", index 1 is not.
bool on_boundary(std::string_view s, std::size_t i) {
    return i == 0 || i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// A byte index clamped into the text and moved back onto a character boundary.
std::size_t repaired(std::string_view s, std::size_t i) {
    // Moving back stops at the character's lead byte; index 1 in "é" becomes 0, and index 9 in a
    // three-byte text becomes 3.
    i = std::min(i, s.size());
    while (!on_boundary(s, i)) --i;
    return i;
}

// Only lead bytes are counted, so each character counts once whatever its byte length.
std::size_t count_chars(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Typed text without the characters a line must not hold: C0 controls (tab and newline
// included), DEL and the C1 controls. Malformed bytes become U+FFFD first.
std::string printable(std::string_view typed) {
    // After the lossy pass the text is well-formed, so next and code_point always step over whole
    // characters.
    const std::string text = utf8::lossy(typed);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = utf8::next(text, i);
        const char32_t c = utf8::code_point(text, i);
        // Keeps code points from 32 upward except 127..159, which are DEL and the C1 controls.
        if (c >= 32 && !(c >= 127 && c <= 159)) out.append(text, i, end - i);
        i = end;
    }
    return out;
}

}  // namespace

void Line::repair() {
    cursor = repaired(text, cursor);
    if (anchor) anchor = repaired(text, *anchor);
}

std::optional<std::pair<std::size_t, std::size_t>> Line::selection() const {
    // An anchor equal to the caret counts as no selection.
    if (!anchor || *anchor == cursor) return std::nullopt;
    return std::pair{std::min(*anchor, cursor), std::max(*anchor, cursor)};
}

void Line::erase_selection() {
    if (auto sel = selection()) {
        text.erase(sel->first, sel->second - sel->first);
        cursor = sel->first;
    }
    // The anchor is cleared even without a selection, so an empty one cannot linger.
    anchor.reset();
}

void Line::input(std::optional<keys::Code> key, std::string_view typed, std::uint32_t modifiers,
                 std::size_t max_chars) {
    // Repairing first means every branch below can step with utf8::next and prev from a valid
    // boundary.
    repair();
    const bool shift = (modifiers & platform::kModShift) != 0;
    const bool control = (modifiers & platform::kModControl) != 0;
    const bool shortcut = (modifiers & (platform::kModControl | platform::kModAlt | platform::kModSuper)) != 0;

    // Control+A puts the anchor at 0 and the caret at the end, selecting everything.
    if (control && key == kKeyA) {
        anchor = 0;
        cursor = text.size();
        return;
    }
    if (key == kHome || key == kEnd || key == kArrowLeft || key == kArrowRight) {
        // The caret before the move becomes the anchor when Shift starts a new selection.
        const std::size_t old = cursor;
        const auto sel = selection();
        if (key == kEnd) {
            cursor = text.size();
        } else if (key == kHome) {
            cursor = 0;
        } else if (key == kArrowRight) {
            // Without Shift an arrow collapses a selection to its edge instead of moving on.
            cursor = sel && !shift ? sel->second : utf8::next(text, cursor);
        } else {
            cursor = sel && !shift ? sel->first : utf8::prev(text, cursor);
        }
        if (!shift) {
            anchor.reset();
        } else if (!anchor) {
            anchor = old;  // an existing anchor stays, so repeated Shift moves extend one selection
        }
        return;
    }
    if (key == kBackspace || key == kDelete) {
        // With a selection, either key removes the selection only.
        if (selection()) {
            erase_selection();
            return;
        }
        anchor.reset();
        // Backspace at the start and Delete at the end change nothing except clearing the anchor.
        if (key == kBackspace && cursor > 0) {
            const std::size_t start = utf8::prev(text, cursor);
            text.erase(start, cursor - start);
            cursor = start;
        } else if (key == kDelete && cursor < text.size()) {
            text.erase(cursor, utf8::next(text, cursor) - cursor);
        }
        return;
    }
    // Text arriving with Control, Alt or Super held is ignored, so shortcuts insert nothing.
    if (typed.empty() || shortcut) return;
    const std::string add = printable(typed);
    if (add.empty()) return;
    // The selection goes before the room is counted, so typing over it works at the limit.
    erase_selection();
    const std::size_t have = count_chars(text);
    // Room is counted in characters; a text already past max_chars gets no room and nothing is
    // inserted.
    std::size_t room = max_chars > have ? max_chars - have : 0;
    std::size_t take = 0;
    // Only whole characters are taken: with max_chars 10, 8 characters held and "héllo" typed,
    // take stops after "hé", at byte 3.
    while (take < add.size() && room > 0) {
        take = utf8::next(add, take);
        --room;
    }
    text.insert(cursor, add, 0, take);
    cursor += take;
}

// The window is placed so that the caret falls in its last position, as far as the text allows.
std::string Line::visible(std::size_t max_chars) const {
    const std::size_t caret = repaired(text, cursor);
    const std::size_t c = count_chars(std::string_view(text).substr(0, caret));
    std::size_t first = 0;
    // With max_chars 0 only the caret is shown.
    if (max_chars == 0) {
        first = c;
    } else if (c + 1 >= max_chars) {
        // With max_chars 5, ten characters and the caret at the end (c = 10), first is 6, giving
        // four characters and then the caret.
        first = c + 1 - max_chars;
    }
    std::string out;
    std::size_t shown = 0;  // characters in `out`, the caret included
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); i = utf8::next(text, i), ++index) {
        if (index < first) continue;
        if (index == c) {
            out += '|';
            ++shown;
        }
        // The caret takes one of the max_chars places; with max_chars 5 and the caret at 3 in a
        // ten-character text, the result is "abc|d".
        if (shown >= max_chars) return out;
        out.append(text, i, utf8::next(text, i) - i);
        ++shown;
    }
    // A caret at the end precedes no character, so the loop never draws it.
    if (caret == text.size()) out += '|';
    return out;
}

std::string Line::measured_view(float width, const Measure& measure) const {
    const std::size_t caret = repaired(text, cursor);
    std::size_t head = 0;  // where the shown text before the caret begins
    std::string view = text.substr(0, caret) + '|';
    // Characters are dropped from the front until the text up to the caret fits 85 % of the width;
    // head < caret keeps at least the caret.
    while (head < caret && measure(view) > 0.85f * width) {
        const std::size_t drop = utf8::next(text, head) - head;
        head += drop;
        view.erase(0, drop);
    }
    for (std::size_t i = caret; i < text.size();) {
        const std::size_t end = utf8::next(text, i);
        view.append(text, i, end - i);
        // The first character after the caret that overflows the width is taken back out, and no
        // later character is tried.
        if (measure(view) > width) {
            view.resize(view.size() - (end - i));
            break;
        }
        i = end;
    }
    return view;
}

// Uses a repaired copy, so a stale cursor still steps from a character boundary.
std::size_t Line::next() const { return utf8::next(text, repaired(text, cursor)); }

void History::remember(std::string_view line) {
    // Every submission ends browsing and drops the draft, even one that is not recorded.
    browsing.reset();
    draft.clear();
    if (utf8::trim(line).empty()) return;
    // Only a repeat of the newest entry is skipped; older duplicates stay.
    if (!entries.empty() && entries.back() == line) return;
    entries.emplace_back(line);
    if (entries.size() > kMaxEntries) entries.erase(entries.begin());
}

std::optional<std::string> History::recall(bool up, std::string_view current) {
    if (entries.empty()) return std::nullopt;
    // An index left past the end of entries is pulled back to the newest entry.
    if (browsing && *browsing >= entries.size()) browsing = entries.size() - 1;
    if (up) {
        if (!browsing) {
            // The draft is saved only when browsing starts, so later Up presses keep the original
            // unsent line.
            draft = current;
            browsing = entries.size() - 1;
        } else if (*browsing > 0) {
            // Up at the oldest entry stays there and returns that entry again.
            --*browsing;
        }
        return entries[*browsing];
    }
    if (!browsing) return std::nullopt;
    if (*browsing + 1 < entries.size()) {
        ++*browsing;
        return entries[*browsing];
    }
    // With entries a and b: Up gives b, Up gives a, Down gives b, and Down again gives the draft
    // and ends browsing.
    browsing.reset();
    return draft;
}

}  // namespace ov::text_edit
