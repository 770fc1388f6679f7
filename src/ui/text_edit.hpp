// The single-line text editor behind typed fields that need a caret (the chat input, the quantity
// prompt, the social editor), and the history of submitted chat lines browsed with the arrow keys.
//
// A line is UTF-8; caret and selection anchor are byte indices on character boundaries, and
// limits count characters, not bytes. Which keys reach an editor is the key dispatch's business;
// this module only applies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"

namespace ov::text_edit {

/// Width in pixels of a text as it would be drawn.
using Measure = std::function<float(std::string_view)>;

struct Line {
    std::optional<std::size_t> anchor;  ///< where the selection started; none when nothing is selected
    std::string text;
    std::size_t cursor = 0;  ///< caret as a byte index, 0..text.size()

    /// Applies one key event: Ctrl+A selects all; Home, End, ArrowLeft and ArrowRight move the
    /// caret (Shift extends the selection); Backspace and Delete remove the selection or one
    /// character; otherwise the typed text (empty when the event typed nothing) replaces the
    /// selection unless Control, Alt or Super is held. Control characters, DEL and the C1
    /// controls are dropped, and the line never grows past `max_chars` characters.
    /// `modifiers` holds the window layer's modifier bits.
    void input(std::optional<keys::Code> key, std::string_view typed, std::uint32_t modifiers, std::size_t max_chars);

    /// At most `max_chars` characters around the caret, with the caret drawn as '|'; the window
    /// scrolls so that the caret stays in view.
    std::string visible(std::size_t max_chars) const;

    /// The part of the line that fits `width` pixels, with the caret drawn as '|': the text
    /// before the caret may use 85 % of the width, the rest shows what follows the caret.
    std::string measured_view(float width, const Measure& measure) const;

    /// The byte index just after the character at the caret (the caret itself at the end).
    std::size_t next() const;

    /// The selected byte range [first, second) when a selection is active.
    std::optional<std::pair<std::size_t, std::size_t>> selection() const;

private:
    /// Puts the caret and anchor back inside the text and onto character boundaries, should a
    /// caller have replaced the text without moving them.
    void repair();
    void erase_selection();
};

/// The submitted chat lines, oldest first, and the line that was being typed while browsing.
struct History {
    /// Submitted lines kept for browsing.
    static constexpr std::size_t kMaxEntries = 100;

    std::optional<std::size_t> browsing;  ///< index of the entry shown; none when not browsing
    std::vector<std::string> entries;
    std::string draft;  ///< the unsent line saved when browsing started

    /// Records a submitted line and ends browsing. Blank lines and a repeat of the newest entry
    /// are not recorded; the oldest entry goes when there would be more than 100.
    void remember(std::string_view line);

    /// Up: the newest entry (saving `current` as the draft) or the next older one, stopping at the
    /// oldest. Down: the next newer entry, and past the newest the draft, which ends browsing.
    /// None without entries, and for Down when not browsing.
    std::optional<std::string> recall(bool up, std::string_view current);
};

}  // namespace ov::text_edit
