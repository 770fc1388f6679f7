/*
 * Builds appearance cache keys and reads them back into model code, face, skin, head variant, robe
 * and tints. The builders append each non-zero part behind its marker, and the readers peel the
 * parts off in reverse order. split_full_key cuts the tint and robe tails, then hands the rest to
 * split_skin_key and from there to split_key. Every returned view points into the caller's key, so
 * that key must outlive the result.
 */
#include "game/appearance_key.hpp"

#include <cstdio>
#include <optional>

#include "common/decimal.hpp"

namespace ov::appearance {
namespace {

/// The number of a marker: the text after it, "+" allowed, in the range of T.
template <class T>
std::optional<T> marker_number(std::string_view digits) {
    return parse_decimal<T>(digits);
}

// The value of one hexadecimal digit in either case, or -1 so that key_tints can reject the whole
// block.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string skin_cache_key(std::string_view model, std::uint8_t face, std::uint8_t skin) {
    std::string key(model);
    if (face != 0) key += "~" + std::to_string(face);
    if (skin != 0) key += "@" + std::to_string(skin);
    return key;
}

std::string tint_cache_key(std::string key, const Tints& tints) {
    bool any = false;
    for (std::uint32_t t : tints) any |= tint_active(t);
    if (!any) return key;
    key += '$';
    for (std::uint32_t t : tints) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(tint_active(t) ? t : 0u));
        key += digits;
    }
    return key;
}

SplitKey split_key(std::string_view key) {
    const std::size_t at = key.find('~');
    if (at != std::string_view::npos)
        if (auto face = marker_number<std::uint8_t>(key.substr(at + 1))) return {key.substr(0, at), *face};
    return {key, 0};
}

SkinKey split_skin_key(std::string_view key) {
    const std::size_t at = key.find('@');
    std::uint8_t skin = 0;
    std::string_view rest = key;
    if (at != std::string_view::npos) {
        // The skin is read before the face because the '@' part follows it; given "hum~3@2",
        // split_key alone would fail to parse the face text "3@2".
        if (auto n = marker_number<std::uint8_t>(key.substr(at + 1))) {
            skin = *n;
            rest = key.substr(0, at);
        }
    }
    const SplitKey s = split_key(rest);
    return {s.model, s.face, skin};
}

// For "hum~3@2^1!12$…", the cuts at '$' and then '!' leave "hum~3@2^1" and the head is 1.
// split_skin_key of "hum~3@2" then gives skin 2, face 3 and model "hum".
FullKey split_full_key(std::string_view key) {
    std::string_view rest = key.substr(0, key.find('$'));
    rest = rest.substr(0, rest.find('!'));
    const std::size_t at = rest.find('^');
    std::uint8_t head = 0;
    if (at != std::string_view::npos) {
        if (auto n = marker_number<std::uint8_t>(rest.substr(at + 1))) {
            head = *n;
            rest = rest.substr(0, at);
        }
    }
    const SkinKey s = split_skin_key(rest);
    return {s.model, s.face, s.skin, head};
}

std::uint32_t key_robe(std::string_view key) {
    const std::size_t at = key.find('!');
    if (at == std::string_view::npos) return 0;
    std::string_view digits = key.substr(at + 1);
    digits = digits.substr(0, digits.find('$'));
    const auto robe = marker_number<std::uint32_t>(digits);
    // Robe numbers outside 10..16, and robe text that does not parse, both read as no robe.
    return robe && *robe >= 10 && *robe <= 16 ? *robe : 0;
}

Tints key_tints(std::string_view key) {
    Tints tints{};
    const std::size_t at = key.find('$');
    // Requires exactly 72 characters after the first '$', nine tints of eight digits; a shorter,
    // longer or missing block yields nine zeros.
    if (at == std::string_view::npos || key.size() - at - 1 != 72) return tints;
    const std::string_view digits = key.substr(at + 1);
    for (std::size_t slot = 0; slot < tints.size(); ++slot) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const int d = hex_digit(digits[slot * 8 + k]);
            if (d < 0) return Tints{};
            // Digits are read most significant first, matching the %08x writer, so "ff00ff00"
            // gives 0xFF00FF00.
            v = v << 4 | static_cast<std::uint32_t>(d);
        }
        tints[slot] = v;
    }
    return tints;
}

}  // namespace ov::appearance
