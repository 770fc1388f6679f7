// The byte test the widgets use to cut text between whole characters, never inside one.
#pragma once

namespace ov::screens {

/// A UTF-8 continuation byte (10xxxxxx): it never starts a character.
inline bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace ov::screens
