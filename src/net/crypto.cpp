/*
 * Builds the login cipher on nettle's DES and CBC routines. parse_key turns hex text into key
 * bytes and refuses weak keys, and key_from chooses between that result and the built-in key.
 * encrypt zero-pads to whole blocks before chaining, while decrypt accepts only whole blocks. Each
 * call makes its own DES context and IV copy, so no state is shared between calls.
 */
#include "net/crypto.hpp"

#include <fmt/format.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <algorithm>
#include <cstdlib>

#include "common/ascii.hpp"
#include "common/log.hpp"

namespace ov::crypto {
namespace {

// A DES block and a DES key are both 8 bytes, which is what lets a Key be copied straight into the
// IV below.
constexpr std::size_t kBlock = DES_BLOCK_SIZE;

// Gives the value of one hex digit in either case, or -1 for any other character, which parse_key
// treats as failure.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Adapters with the exact signature nettle's CBC mode calls through.
void des_encrypt_blocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void des_decrypt_blocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

}  // namespace

std::optional<Key> parse_key(std::string_view hex) {
    hex = ascii::trim(hex);
    // Trimming comes first, so white space around the digits is allowed; exactly 16 digits must
    // remain.
    if (hex.size() != 2 * kBlock) return std::nullopt;
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The high digit is weighted by 16: "a3" gives hi 10 and lo 3, so the byte is 163.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    des_ctx ctx;
    // The context here only checks the key; encrypt and decrypt set the key again for each
    // message.
    if (des_set_key(&ctx, key.data()) == 0) return std::nullopt;  // a weak key
    return key;
}

Key key_from(std::optional<std::string_view> value) {
    // An unset variable means the built-in key without a warning; only a set value that cannot be
    // parsed is reported, and the warning names the variable, not the value.
    if (!value) return kBuiltInKey;
    if (auto key = parse_key(*value)) return *key;
    log::get("ov_client::net")
        .warn("crypto: {} ignored (not 16 hex digits of a usable DES key); using the built-in key", kKeyVariable);
    return kBuiltInKey;
}

Bytes encrypt(ByteSpan plain, const Key& key) {
    // Rounds the length up to whole blocks: 13 bytes give (13 + 7) / 8 * 8 = 16, 16 stays 16 and 0
    // gives 0.
    Bytes out((plain.size() + kBlock - 1) / kBlock * kBlock, 0);
    // Empty input returns the empty buffer without calling nettle.
    if (out.empty()) return out;
    Bytes padded(out.size(), 0);
    // The bytes past the end of plain stay zero; this padding is what decrypt later hands back
    // unchanged.
    std::copy(plain.begin(), plain.end(), padded.begin());
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    // cbc_encrypt advances the IV in place: each message starts from a fresh copy.
    std::array<std::uint8_t, kBlock> iv = key;
    cbc_encrypt(&ctx, des_encrypt_blocks, kBlock, iv.data(), padded.size(), out.data(), padded.data());
    return out;
}

Result<Bytes> decrypt(ByteSpan cipher, const Key& key) {
    // Checked before any work: a 12-byte blob gives the error naming 12.
    if (cipher.size() % kBlock != 0)
        return fail(fmt::format("DES blob must be a multiple of 8, got {}", cipher.size()));
    Bytes out(cipher.size(), 0);
    // Empty input is not an error; it gives an empty result.
    if (out.empty()) return out;
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    // This is the same fresh IV that encrypt uses, so a blob made by encrypt with this key
    // deciphers to its padded plaintext.
    std::array<std::uint8_t, kBlock> iv = key;
    cbc_decrypt(&ctx, des_decrypt_blocks, kBlock, iv.data(), cipher.size(), out.data(), cipher.data());
    return out;
}

}  // namespace ov::crypto
