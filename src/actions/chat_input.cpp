/*
 * Drives the chat line kept as an optional in Parts' chat input. enter_chat fills it, on_key edits
 * or submits it while it is present, and submit empties it and passes the text to the host. on_key
 * and submit do nothing while the line is absent. enter_chat also clears held movement and pointer
 * state, so keys typed into the line do not also act in the world.
 */
#include "actions/chat_input.hpp"

#include <utility>

#include "settings/pointer_input.hpp"

namespace ov::chat_input {

void enter_chat(actions::Parts& p, std::string text) {
    input::PointerInput& in = p.input;
    const bool autorun = in.keys.autorun;
    // The autorun flag is read before clear() and written back after it, so the player keeps
    // running while typing.
    in.keys.clear();
    in.keys.autorun = autorun;
    in.cancel();
    in.left_press.distance = 0.0;
    in.right_press.distance = 0.0;

    p.chat_input.history.browsing.reset();
    p.chat_input.history.draft.clear();
    text_edit::Line line;
    // The cursor is taken from the text's size before the text is moved into the line.
    line.cursor = text.size();
    line.text = std::move(text);
    p.chat_input.line = std::move(line);
    p.host.sync_mouse_capture();
}

void on_key(actions::Parts& p, const actions::KeyEvent& key) {
    if (!p.chat_input.line || !key.pressed) return;
    text_edit::Line& line = *p.chat_input.line;
    switch (key.code) {
        case keys::kArrowUp:
        case keys::kArrowDown:
            // When recall gives nothing, the line and its cursor are left untouched.
            if (auto recalled = p.chat_input.history.recall(key.code == keys::kArrowUp, line.text)) {
                line.text = std::move(*recalled);
                line.cursor = line.text.size();
                line.anchor.reset();
            }
            return;
        case keys::kEnter:
        case keys::kNumpadEnter:
            submit(p);
            return;
        default:
            // An unidentified key passes no code, only its text, which is empty when the event
            // carries none.
            line.input(key.code == keys::kUnidentified ? std::nullopt : std::optional(key.code), key.text.value_or(""),
                       p.input.modifier_bits, kMaxChars);
            return;
    }
}

void submit(actions::Parts& p) {
    if (!p.chat_input.line) return;
    // The line is emptied before remember and send_chat run, so whatever the command does sees the
    // chat line closed.
    std::string text = std::move(p.chat_input.line->text);
    p.chat_input.line.reset();
    p.chat_input.history.remember(text);
    p.host.send_chat(std::move(text));
}

}  // namespace ov::chat_input
