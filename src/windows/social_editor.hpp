// The social editor (window 19): a social's button name and its five command lines in six
// fields, the error of the last save attempt, Save and Cancel. Typing reaches the fields through
// the key dispatch; a click on a field moves the focus there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::hotbar {
struct Editor;
}

namespace ov::screens {

struct SocialEditorView {
    const hotbar::Editor* editor = nullptr;  ///< nothing is drawn without one
    float w = 1, h = 1;
};

/// 600 x 492, centred, titled "Edit Social". The close box and "Cancel" cancel the edit.
std::optional<UiAction> social_editor(ui::UiRenderer& ui, const SocialEditorView& v);

/// The longest beginning of `text` (whole characters) no wider than `width` at `size`, without an
/// ellipsis: an unfocused field's text.
std::string text_head(const ui::UiRenderer& ui, std::string_view text, float size, float width);

}  // namespace ov::screens
