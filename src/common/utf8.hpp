// UTF-8 text from untrusted bytes. Server texts are meant to be UTF-8 but nothing guarantees it;
// decoders either repair them (every invalid sequence becomes U+FFFD) or refuse them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov::utf8 {

/// The bytes as UTF-8, each maximal invalid subpart replaced by U+FFFD (the usual lossy rule).
std::string lossy(std::span<const std::uint8_t> bytes);
inline std::string lossy(std::string_view text) {
    return lossy(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

/// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool valid(std::span<const std::uint8_t> bytes);

/// The text without leading and trailing white space (the Unicode White_Space characters, so
/// a no-break space counts too). The text must be valid UTF-8, e.g. the result of lossy().
std::string_view trim(std::string_view text);

/// Whether a code point is Unicode White_Space (tabs, line breaks, spaces, no-break spaces ...).
bool is_space(char32_t c);

// Stepping through text one character at a time. They accept any bytes: a byte that is not a
// continuation byte (10xxxxxx) starts a character, so malformed text still steps safely.

/// The byte index after the character that starts at i; the text's size at or past the end.
std::size_t next(std::string_view text, std::size_t i);
/// The byte index where the character before byte i starts; 0 at or before the start.
std::size_t prev(std::string_view text, std::size_t i);
/// The code point of the character at byte i; U+FFFD when its bytes are not well-formed.
char32_t code_point(std::string_view text, std::size_t i);
/// The character at byte i, with i moved past it: the code point of a well-formed sequence, or
/// U+FFFD for a maximal invalid subpart (a stray byte, a cut sequence), which is stepped over
/// whole, as lossy() reads it. At or past the end: U+FFFD, with i at the text's size.
char32_t step(std::string_view text, std::size_t& i);

}  // namespace ov::utf8
