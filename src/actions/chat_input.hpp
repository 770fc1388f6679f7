// The chat line the player types commands and speech into, and the history of submitted lines.
// The line opens over the world (Enter, "/", the reply and tell keys), takes the keys while it
// is open, and on Enter hands its text to the command interpreter; the chat window draws it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "actions/host.hpp"
#include "ui/text_edit.hpp"

namespace ov::chat_input {

/// Characters the chat line accepts.
inline constexpr std::size_t kMaxChars = 128;

struct ChatInput {
    std::optional<text_edit::Line> line;  ///< absent while the player is not typing
    text_edit::History history;           ///< the last 100 submitted lines
};

/// Opens the chat line holding `text`, caret at its end: held keys are let go (an autorun goes
/// on), the mouse buttons, presses, mouse look and the world click are dropped, history browsing
/// ends, and the pointer is released.
void enter_chat(actions::Parts& p, std::string text);

/// A key press while the line is open: Up and Down browse the history, Enter and Numpad Enter
/// submit, every other key edits the line.
void on_key(actions::Parts& p, const actions::KeyEvent& key);

/// Takes the text and closes the line before anything runs, records it in the history, and
/// hands it to the command interpreter.
void submit(actions::Parts& p);

}  // namespace ov::chat_input
