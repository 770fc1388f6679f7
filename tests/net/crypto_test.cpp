/*
 * Tests the credential cipher in four ways: encryption against fixed ciphertexts, round trips at
 * lengths around the eight-byte block, refusal of partial blocks on decrypt, and how a key text
 * replaces or falls back to the built-in key.
 */
#include "net/crypto.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

Bytes from_text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes from_hex(std::string_view hex) {
    Bytes out;
    // Reads two hex digits per byte; the i + 1 bound drops an odd trailing digit, so "abc" gives
    // one byte and "" gives none.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Expected ciphertexts were computed with an independent DES-CBC implementation, key and IV
// both 7d3a91c5e2b84f06.
TEST(CredentialCipher, MatchesIndependentlyComputedCiphertext) {
    struct Case {
        std::string plain;
        std::string cipher_hex;
    };
    const Case cases[] = {
        {std::string("ab\0cd\0", 6), "cc78d1521de509be"},  // zero-padded to one block
        {std::string("abc\0def\0", 8), "9cf1892dd17e7c7a"},
        {std::string(8, '\0'), "e2d37110f21e332c"},
        {std::string("player\0secretpw\0player\0secretpw\0", 32),
         "6429ba97bfb660ca40d7d41713c151245b3d097c9d702151baaf15363e4d5d65"},  // chained blocks
        {"", ""},
    };
    for (const auto& c : cases) {
        // The empty case expects empty output, so encrypt adds no block for empty input.
        EXPECT_EQ(crypto::encrypt(from_text(c.plain), crypto::kBuiltInKey), from_hex(c.cipher_hex)) << c.cipher_hex;
        // A second message starts the chain afresh.
        EXPECT_EQ(crypto::encrypt(from_text(c.plain), crypto::kBuiltInKey), from_hex(c.cipher_hex)) << c.cipher_hex;
    }
}

TEST(CredentialCipher, DecryptInvertsEncryptAndKeepsPadding) {
    // Zero, plus lengths on, just below and just past block boundaries.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 17u, 64u}) {
        Bytes plain(n);
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 1);
        Bytes cipher = crypto::encrypt(plain, crypto::kBuiltInKey);
        ASSERT_EQ(cipher.size() % 8, 0u);
        auto back = crypto::decrypt(cipher, crypto::kBuiltInKey);
        ASSERT_TRUE(back.ok());
        Bytes padded = plain;
        // Decrypt keeps the zero fill: for n = 9 the cipher is 16 bytes, so 7 zeros follow the
        // plain bytes.
        padded.resize(cipher.size(), 0);
        EXPECT_EQ(*back, padded) << n;
    }
    // Nine bytes is one full block plus one byte, so decrypt fails with this message instead of
    // ignoring the tail.
    auto bad = crypto::decrypt(Bytes(9), crypto::kBuiltInKey);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "DES blob must be a multiple of 8, got 9");
}

TEST(CredentialCipher, KeyVariableReplacesTheBuiltInKey) {
    const Bytes plain = from_text(std::string("ab\0cd\0", 6));
    // The spaces around the hex text are accepted, and the result differs from the built-in key's
    // cipher for the same input.
    EXPECT_EQ(crypto::encrypt(plain, crypto::key_from(" 0123456789ABCDEF ")), from_hex("73f5e30df72c4508"));
    EXPECT_EQ(crypto::key_from(std::nullopt), crypto::kBuiltInKey);
    for (const char* invalid : {"", "0123", "0123456789abcdeg", "0101010101010101" /* weak */})
        EXPECT_EQ(crypto::key_from(invalid), crypto::kBuiltInKey) << invalid;
    // Seventeen digits are refused outright, while upper-case digits parse to the same key as the
    // built-in one.
    EXPECT_FALSE(crypto::parse_key("0123456789abcdef0"));
    EXPECT_EQ(crypto::parse_key("7D3A91C5E2B84F06"), crypto::kBuiltInKey);
}

}  // namespace
}  // namespace ov
