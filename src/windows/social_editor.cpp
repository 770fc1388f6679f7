/*
 * Draws the social editor's six text fields with their labels, the key hints, the error from the
 * last save attempt, and Save and Cancel. The focused field shows the text-edit line's own
 * measured view, and every other field shows the widest prefix of its text that fits, computed by
 * text_head. Unlike the roster windows, the first action found returns at once, so controls after
 * it are not drawn in that frame.
 */
#include "windows/social_editor.hpp"

#include <string>

#include "common/utf8.hpp"
#include "ui/social_edit.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kEditorTextWidth = 544.0f;
constexpr float kEditorTextSize = 14.0f;
constexpr ui::Color kError{1.0f, 0.6f, 0.4f, 1.0f};
constexpr ui::Color kBoxEdge{0.353f, 0.29f, 0.227f, 1.0f};

// Field 0 holds the button name and fields 1 to 5 hold commands, labelled "Command 1" to "Command
// 5".
std::string field_label(std::size_t i) { return i == 0 ? "Button name" : "Command " + std::to_string(i); }

}  // namespace

// Steps through whole UTF-8 characters and measures each longer prefix, stopping at the first one
// wider than `width`. If "ab" fits and "abc" does not, the result is "ab". An empty text, or a
// first character that is already too wide, gives an empty string.
std::string text_head(const ui::UiRenderer& ui, std::string_view text, float size, float width) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t next = utf8::next(text, i);
        if (ui.measure(text.substr(0, next), size) > width) break;
        end = i = next;
    }
    return std::string(text.substr(0, end));
}

std::optional<UiAction> social_editor(ui::UiRenderer& ui, const SocialEditorView& v) {
    // A view without an editor draws nothing and asks for nothing.
    if (!v.editor) return std::nullopt;
    const hotbar::Editor& e = *v.editor;
    const WindowBox b = WindowBox::centred(600, 492, v.w, v.h);
    // The close box cancels before any field is drawn.
    if (window_with_close(ui, "Edit Social", b)) return UiAction::CancelSocial{};
    for (std::size_t i = 0; i < hotbar::Editor::kFields; ++i) {
        // Each field takes 53 pixels: a label, then a 29-pixel box 17 pixels below it.
        const float row = 53.0f * static_cast<float>(i);
        const bool focused = i == e.focus;
        ui.text(kMuted, field_label(i), b.x + 20, b.y + 44 + row, 12);
        ui.panel(kFieldFill, focused ? kGold : kBoxEdge, b.x + 20, b.y + 61 + row, 560, 29);
        const text_edit::Line& f = e.fields[i];
        const std::string shown =
            focused
                ? f.measured_view(kEditorTextWidth, [&](std::string_view s) { return ui.measure(s, kEditorTextSize); })
                : text_head(ui, f.text, kEditorTextSize, kEditorTextWidth);
        ui.text(kCream, shown, b.x + 28, b.y + 67 + row, kEditorTextSize);
        // A click moves the focus to this field and returns immediately, so the fields after it
        // are skipped for this frame.
        if (ui.clicked_in(b.x + 20, b.y + 61 + row, 560, 29)) return UiAction::SocialEditorField{i};
    }
    // U+00B7 between the hints.
    ui.text(kMuted, "Tab: next field  \xC2\xB7  Ctrl+A: select all  \xC2\xB7  Ctrl+Enter: save", b.x + 20, b.y + 372,
            12);
    ui.text(kMuted, "Example: /pause 10, /cast 1     %t = target     /stopsocial = cancel", b.x + 20, b.y + 390, 12);
    // At most two wrapped lines of the error are shown, in the error colour.
    if (!e.error.empty()) {
        const auto lines = wrap(ui, e.error, 12, 560);
        for (std::size_t i = 0; i < lines.size() && i < 2; ++i)
            ui.text(kError, lines[i], b.x + 20, b.y + 409 + 14.0f * static_cast<float>(i), 12);
    }
    if (button(ui, "Save", true, b.x + 20, b.y + 451, 130, 28)) return UiAction::SaveSocial{};
    if (button(ui, "Cancel", false, b.x + 165, b.y + 451, 130, 28)) return UiAction::CancelSocial{};
    return std::nullopt;
}

}  // namespace ov::screens
