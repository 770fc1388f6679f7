// Text functions of the chat: greedy word wrapping to a pixel width, the readable form of item
// links inside server chat text, the attack command's argument, and the folding of the newest log
// lines into the wrapped lines a chat panel shows. Pure functions: nothing here draws or keeps
// state, and text width comes from a measuring function the caller chooses (a face and a size).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ov::chat {

/// Width in pixels of a text as it would be drawn.
using Measure = std::function<float(std::string_view)>;

/// Item links in chat text sit between two of these bytes.
inline constexpr char kLinkDelimiter = '\x12';
/// A link starts with this many hexadecimal digits of item data, then the item's name.
inline constexpr std::size_t kLinkDataDigits = 45;

/// The text broken into lines no wider than `width` (when a single character is wider, it still
/// gets a line of its own). Each newline starts a paragraph; words are separated by runs of
/// white space and joined again by one space; a word wider than the line is broken between
/// characters, never hyphenated. An empty paragraph gives one empty line, a paragraph of only
/// white space none.
std::vector<std::string> wrap_text(std::string_view text, float width, const Measure& measure);

/// The text with every well-formed item link shown as its item name in square brackets; the link
/// delimiters are dropped. A link segment that is not 45 hexadecimal digits followed by a name is
/// kept as it is. An unterminated link is still converted.
std::string visible_text(std::string_view text);

/// The attack command's argument applied to the current auto-attack state: empty toggles, "on"
/// and "off" (any ASCII case, surrounding white space ignored) set it; anything else fails with
/// "Usage: /attack [ON/OFF]".
Result<bool> attack_state(std::string_view argument, bool current);

/// The lines a chat panel shows: the `count` newest log lines (oldest first), each made readable
/// with visible_text and wrapped to `width`, and of all those wrapped lines the last `count`.
std::vector<std::string> fold_log(std::span<const std::string> log, std::size_t count, float width,
                                  const Measure& measure);

}  // namespace ov::chat
