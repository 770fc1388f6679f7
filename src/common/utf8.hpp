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

}  // namespace ov::utf8
