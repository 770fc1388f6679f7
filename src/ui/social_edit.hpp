// The social editor's state: the social being edited (its index, and the hot-bar place that gets
// its button on saving), six one-line fields (the button name and the five command lines), the
// focused field and the error of the last save. The editor window draws it; the keys reach it
// through the key dispatch while it is open; saving is the social actions' business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.hpp"
#include "settings/character_actions.hpp"
#include "ui/text_edit.hpp"

namespace ov::hotbar {

struct Editor {
    /// Field 0 is the button name, fields 1..5 the command lines.
    static constexpr std::size_t kFields = 6;

    std::optional<std::uint64_t> slot;  ///< the hot-bar place that gets the social's button on saving
    std::array<text_edit::Line, kFields> fields;
    std::string error;  ///< shown under the fields; empty when there is nothing to show
    std::uint64_t index = 0;
    std::size_t focus = 0;

    /// An editor of a copy of `social`, each caret at its field's end, the name focused.
    static Editor open(std::optional<std::uint64_t> slot, std::uint64_t index, const Social& social);

    /// The social as typed: the name and the five lines, neither trimmed nor cleaned.
    Social value() const;

    /// The most characters a field holds: 15 for the name, 128 for a command line.
    static std::size_t limit(std::size_t field);

    /// A key pressed while the editor is open: Tab and Shift+Tab move the focus over the six
    /// fields (wrapping), Enter moves to the next field, any other key edits the focused field.
    /// True for Control+Enter, which asks to save (the caller saves).
    bool key(keys::Code code, std::string_view typed, std::uint32_t modifiers);
};

}  // namespace ov::hotbar
