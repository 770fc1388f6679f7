/*
 * Edits a hotbar social as a set of text fields: field 0 holds the name and the rest hold its
 * lines. `open` copies a `Social` in with each cursor at the end of its text, and `value` reads
 * the fields back. `key` handles field navigation and passes everything else to the focused line.
 */
#include "ui/social_edit.hpp"

#include "settings/input.hpp"

namespace ov::hotbar {

Editor Editor::open(std::optional<std::uint64_t> slot, std::uint64_t index, const Social& social) {
    Editor e;
    e.slot = slot;
    e.index = index;
    for (std::size_t i = 0; i < kFields; ++i) {
        text_edit::Line& f = e.fields[i];
        // Field i > 0 maps to `lines[i - 1]`.
        f.text = i == 0 ? social.name : social.lines[i - 1];
        f.cursor = f.text.size();
    }
    return e;
}

Social Editor::value() const {
    Social s;
    s.name = fields[0].text;
    for (std::size_t i = 0; i + 1 < kFields; ++i) s.lines[i] = fields[i + 1].text;
    return s;
}

// The name field and the line fields have different character limits.
std::size_t Editor::limit(std::size_t field) { return field == 0 ? Social::kNameChars : Social::kLineChars; }

bool Editor::key(keys::Code code, std::string_view typed, std::uint32_t modifiers) {
    // An out-of-range focus falls back to the first field before use.
    if (focus >= kFields) focus = 0;
    const bool shift = (modifiers & input::Modifiers::kShiftBit) != 0;
    const bool control = (modifiers & input::Modifiers::kControlBit) != 0;
    if (code == keys::kTab) {
        // Adding kFields - 1 steps backward without unsigned underflow: from field 0 it wraps to
        // the last field.
        focus = shift ? (focus + kFields - 1) % kFields : (focus + 1) % kFields;
        return false;
    }
    if (code == keys::kEnter || code == keys::kNumpadEnter) {
        // Control+Enter is the only key that returns true; plain Enter moves to the next field.
        if (control) return true;
        focus = (focus + 1) % kFields;
        return false;
    }
    // An unidentified key is passed on as no code, together with the typed text and the focused
    // field's limit.
    fields[focus].input(code == keys::kUnidentified ? std::nullopt : std::optional(code), typed, modifiers,
                        limit(focus));
    return false;
}

}  // namespace ov::hotbar
