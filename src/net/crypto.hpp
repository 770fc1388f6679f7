// The login credential cipher: DES in CBC mode over 8-byte blocks, with one 8-byte key that
// also serves as the initialisation vector. Every message is enciphered or deciphered from
// the start of the chain; nothing carries over between messages.
//
// The key the login servers expect is built in; OV_LOGIN_KEY (16 hex digits) replaces it for
// a server family that uses another one. The key never reaches a log line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.hpp"
#include "common/result.hpp"

namespace ov::crypto {

using Key = std::array<std::uint8_t, 8>;

/// The key built into the program (hex 7d3a91c5e2b84f06).
inline constexpr Key kBuiltInKey = {0x7d, 0x3a, 0x91, 0xc5, 0xe2, 0xb8, 0x4f, 0x06};

/// Name of the environment variable that replaces the built-in key.
inline constexpr std::string_view kKeyVariable = "OV_LOGIN_KEY";

/// Parses 16 hex digits (white space around them allowed) into a key; nothing for any other
/// text or for one of DES's weak keys.
std::optional<Key> parse_key(std::string_view hex);

/// The key in force for the value of OV_LOGIN_KEY (absent when unset): the value's key when it
/// is valid, else the built-in key (an invalid value is reported with a warning that does not
/// repeat it).
Key key_from(std::optional<std::string_view> value);

/// A copy of `plain` padded with zero bytes to a multiple of 8 (empty stays empty), enciphered.
Bytes encrypt(ByteSpan plain, const Key& key);

/// Deciphers whole 8-byte blocks; padding is kept. A length that is not a multiple of 8 is
/// a caller's mistake and gives the error "DES blob must be a multiple of 8, got {}".
Result<Bytes> decrypt(ByteSpan cipher, const Key& key);

}  // namespace ov::crypto
