// The chat log: the lines the player reads in the chat window (results, refusals, speech),
// oldest first. Every sentence an event or an action reports is appended here; the log lives
// for the whole run and nothing empties it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace ov::chat_log {

/// Only the newest lines are kept; the chat window shows ten at most and the log is never saved.
inline constexpr std::size_t kMaxLines = 200;

struct Log {
    std::deque<std::string> lines;  ///< oldest first, at most kMaxLines

    /// Appends `line` after the newest; the oldest lines go so that at most kMaxLines remain.
    void push(std::string line) {
        lines.push_back(std::move(line));
        while (lines.size() > kMaxLines) lines.pop_front();
    }
};

}  // namespace ov::chat_log
