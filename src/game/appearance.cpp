/*
 * Builds the cache-key pieces for a model variant and computes how far an actor's server position
 * sits above its model's feet. Keys append a face, a skin and a hexadecimal tint block to the
 * model code. The offset multiplies size, 0.2 and a per-race factor from a fixed table, and
 * usable_size replaces a bad size with a per-race default.
 */
#include "game/appearance.hpp"

#include <cmath>
#include <cstdio>

namespace ov::appearance {
namespace {

struct RaceFactor {
    std::uint32_t race;
    float factor;
};

// Per-race origin factors; the models of these races stand on feet far from (or near to) the
// usual height below their server position.
constexpr RaceFactor kFactors[] = {
    {90, 0.5f},    {187, 0.5f},   {190, 0.5f},  {430, 0.5f},   {547, 0.5f},   {548, 0.5f},   {549, 0.5f},
    {437, 0.527f}, {436, 0.577f}, {183, 0.6f},  {8, 0.7f},     {438, 0.776f}, {452, 0.776f}, {479, 0.8f},
    {441, 0.816f}, {451, 0.816f}, {435, 0.93f}, {440, 0.938f}, {450, 0.938f}, {46, 1.0f},    {66, 1.0f},
    {415, 1.0f},   {459, 1.0f},   {468, 1.0f},  {14, 1.2f},    {530, 1.2f},   {604, 1.2f},   {216, 1.4f},
    {462, 1.5f},   {439, 1.536f}, {63, 1.75f},  {175, 1.75f},  {432, 1.9f},   {686, 2.0f},   {687, 2.0f},
    {147, 4.0f},   {658, 4.0f},   {664, 4.0f},  {323, 5.0f},   {663, 5.0f},   {668, 5.0f},   {653, 5.9f},
    {158, 7.0f},   {669, 7.0f},   {49, 9.0f},   {703, 9.0f},
};
// Used by every race with no row in kFactors, so an unlisted race still gets an offset.
constexpr float kDefaultFactor = 3.125f;

// Linear search; the first row whose race matches wins.
float factor_of(std::uint32_t race) {
    for (const RaceFactor& f : kFactors)
        if (f.race == race) return f.factor;
    return kDefaultFactor;
}

}  // namespace

std::string skin_cache_key(std::string_view model_code, std::uint8_t face, std::uint8_t skin) {
    std::string key(model_code);
    if (face != 0) key += "~" + std::to_string(face);
    if (skin != 0) key += "@" + std::to_string(skin);
    return key;
}

std::string tint_cache_key(std::string key, const std::array<std::uint32_t, 9>& tints) {
    bool any = false;
    for (std::uint32_t t : tints) any = any || tint_active(t);
    if (!any) return key;
    key.reserve(key.size() + 1 + 9 * 8);
    key += '$';
    for (std::uint32_t t : tints) {
        char digits[9];
        // Each tint fills exactly eight lower-case digits plus the terminating NUL in the
        // nine-byte buffer. For example, the active tint 0xFF00FF00 writes ff00ff00, while
        // 0x00123456, whose top byte is 0, writes 00000000.
        std::snprintf(digits, sizeof digits, "%08x", tint_active(t) ? static_cast<unsigned>(t) : 0u);
        key += digits;
    }
    return key;
}

OriginOffset server_origin_offset(std::uint32_t race, float size) {
    const float factor = factor_of(race);
    // For race 8 at size 4 this gives 4 × 0.2 × 0.7 = 0.56; an unlisted race at size 6 gives 6 ×
    // 0.2 × 3.125 = 3.75.
    return {size * 0.2f * factor, factor};
}

float race_default_size(std::uint32_t race) {
    switch (race) {
        case 2:
            return 7.0f;
        case 3:
            return 6.0f;
        case 4:
            return 5.0f;
        case 5:
            return 6.0f;
        case 6:
            return 5.0f;
        case 7:
            return 5.5f;
        case 8:
            return 4.0f;
        case 9:
            return 8.0f;
        case 10:
            return 9.0f;
        case 11:
            return 3.5f;
        case 12:
            return 3.0f;
        case 130:
            return 7.0f;
        case 330:
            return 5.0f;
        default:
            return 6.0f;
    }
}

float usable_size(std::uint32_t race, float size) {
    // NaN and infinities fail isfinite, and 0, negatives and 1000 or more fall back too; for
    // example, race 11 with size 0 is placed at 3.5.
    return std::isfinite(size) && size > 0.0f && size < 1000.0f ? size : race_default_size(race);
}

}  // namespace ov::appearance
