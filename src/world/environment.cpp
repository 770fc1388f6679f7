/*
 * Turns zone sky settings, the viewer's vision and actor brightness into the light colors a
 * renderer uses. encode_zone and encode_base pack ambient, special and directional light into
 * bytes, and world and actor unpack them to floats, actor scaling them by a brightness. Vision
 * comes from innate values or from the vision effects of active buffs, and each vision has its own
 * floor color. toward_light turns a day fraction into a light direction through a 512-bearing
 * cosine table, ActorState::sample eases an actor's ground brightness over time, and BoundsCatalog
 * loads actor radii from JSON keyed by model paths relative to the assets folder.
 */
#include "world/environment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/json.hpp"
#include "common/read_file.hpp"
#include "common/utf8.hpp"
#include "world/zone_mesh.hpp"

namespace ov::environment {
namespace {

namespace fs = std::filesystem;

// 1/255 as an f32, applied in double precision and rounded back: the classic client's division.
constexpr double kInv255 = 0.003921568859368563;

// Multiplies by the stored reciprocal rather than dividing by 255, so results round like that
// reciprocal; 255 still gives 1.0f after the rounding back to float.
float div255(std::uint8_t v) { return static_cast<float>(static_cast<double>(v) * kInv255); }

bool unit(float v) { return v >= 0.0f && v <= 1.0f; }  // -0 passes, NaN does not

// v x 255 in double precision, limited to 0..255 and truncated.
std::uint8_t to_byte(float v) {
    const double d = static_cast<double>(v) * 255.0;
    // Catches negatives, zero and NaN alike; for example 0.5 gives 127.5, which truncates to 127.
    if (!(d > 0.0)) return 0;
    return static_cast<std::uint8_t>(std::min(d, 255.0));
}

// Day fractions of the sun: 5:55 up to 18:20.
constexpr float kDayStart = 0.24652778f;
constexpr float kDayEnd = 0.7638889f;

// The classic cosine table over 512 bearings, with exact values at the quarters.
float table_cos(std::int64_t k) {
    // The remainder keeps the sign of k, so a negative bearing is moved into 0..511; -1 becomes
    // 511.
    k %= 512;
    if (k < 0) k += 512;
    // The quarter bearings are exact so that axis directions come out as exact 0 and ±1 rather
    // than tiny nonzero values.
    switch (k) {
        case 0:
            return 1.0f;
        case 128:
            return 0.0f;
        case 256:
            return -1.0f;
        case 384:
            return 0.0f;
        default:
            return static_cast<float>(std::cos(static_cast<double>(k) * 0.012271846302734375));
    }
}

// Vision effect ids of the spell table.
constexpr std::int32_t kInfravisionEffect = 65;
constexpr std::int32_t kUltravisionEffect = 66;
// Buff slots holding one of these spell ids are empty.
constexpr std::uint32_t kNoSpell[] = {0, 65535, 4294967295u};

bool valid_model_path(const std::string& p) {
    // Accepts only relative forward-slash paths ending in ".gltf", with no drive colon or
    // backslash.
    if (p.empty() || p.front() == '/' || p.find_first_of(":\\") != std::string::npos || !p.ends_with(".gltf"))
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = p.find('/', start);
        // When no further '/' exists, substr with npos takes the rest of the string as the last
        // segment.
        const std::string_view part = std::string_view(p).substr(start, cut == std::string::npos ? cut : cut - start);
        // Rejects "a//b.gltf", "./b.gltf" and "x/../y.gltf", so a key can never climb out of the
        // assets folder.
        if (part.empty() || part == "." || part == "..") return false;
        if (cut == std::string::npos) return true;
        start = cut + 1;
    }
}

// The components of a path, without empty and "." ones after the first.
std::vector<fs::path> components(const fs::path& p) {
    // For "./a/./b", the first "." is kept and the later one dropped, giving ".", "a", "b"; an
    // empty component from a trailing separator is skipped.
    std::vector<fs::path> out;
    for (const fs::path& c : p) {
        if (c.empty()) continue;
        if (c == "." && !out.empty()) continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace

Rgb floor(Vision vision) {
    switch (vision) {
        case Vision::Infra:
            return {0.25490198f, 0.19607845f, 0.19607845f};
        case Vision::Ultra:
            return {0.3137255f, 0.3137255f, 0.47058827f};
        case Vision::Normal:
            break;
    }
    // Reached for Normal and for any value outside the enumeration.
    return {0.08f, 0.08f, 0.08f};
}

const char* name(Vision vision) {
    switch (vision) {
        case Vision::Infra:
            return "Infra";
        case Vision::Ultra:
            return "Ultra";
        case Vision::Normal:
            break;
    }
    return "Normal";
}

Vision innate_vision(std::uint32_t infravision, std::uint32_t ultravision) {
    // Ultravision wins over infravision; kNoInnate marks an innate value as absent.
    if (ultravision != kNoInnate) return Vision::Ultra;
    if (infravision != kNoInnate) return Vision::Infra;
    return Vision::Normal;
}

Result<Vision> buff_vision(std::uint32_t infravision, std::uint32_t ultravision, std::span<const character::Buff> buffs,
                           const std::map<std::uint32_t, character::BuffLevel>& modifiers,
                           const std::map<std::uint32_t, std::uint8_t>& effect_types,
                           const breath::SpellEffects& spell_effects) {
    // Signed sums per vision kind; any nonzero sum, even a negative one, or any innate value
    // selects that vision, ultra first.
    std::int32_t infra = 0, ultra = 0;
    for (const character::Buff& buff : buffs) {
        if (std::find(std::begin(kNoSpell), std::end(kNoSpell), buff.spell) != std::end(kNoSpell)) continue;
        const auto spell = spell_effects.by_spell.find(buff.spell);
        // One missing table entry fails the whole result instead of skipping the buff.
        if (spell == spell_effects.by_spell.end()) return fail("active vision spell missing from source table");
        for (const breath::Effect& effect : spell->second) {
            if (effect.effect_id != kInfravisionEffect && effect.effect_id != kUltravisionEffect) continue;
            const auto type = effect_types.find(buff.slot);
            if (type == effect_types.end()) return fail("missing vision buff effect type");
            // Effect type 0 contributes nothing, and type 4 below subtracts, so a type-4 buff can
            // cancel another buff's sum back to 0.
            if (type->second == 0) continue;
            if (effect.base != 1 || effect.max != 0 || effect.formula != 100)
                return fail("unsupported source vision formula");
            const auto modifier = modifiers.find(buff.slot);
            if (modifier == modifiers.end()) return fail("missing vision buff modifier");
            const std::uint8_t r = modifier->second.modifier;
            // Full strength from modifier 46 up; below it a tenth of the modifier, truncated.
            std::int32_t value = r >= 46 ? 1 : static_cast<std::int32_t>(r / 10);
            if (type->second == 4) value = -value;
            std::int32_t& sum = effect.effect_id == kInfravisionEffect ? infra : ultra;
            if (__builtin_add_overflow(sum, value, &sum)) return fail("vision buff sum overflow");
        }
    }
    if (ultra != 0 || ultravision != kNoInnate) return Vision::Ultra;
    if (infra != 0 || infravision != kNoInnate) return Vision::Infra;
    return Vision::Normal;
}

std::optional<EncodedEnvironment> encode_zone(std::uint8_t sky_type, const std::optional<Rgb8>& sky_ambient,
                                              const std::optional<Rgb8>& sky_fog, const Rgb& floor_color,
                                              float own_brightness) {
    Rgb ambient{};
    Rgb8 directional{};
    // Sky types 1, 2 and 5 need both byte colors, or there is no result; the fog bytes become the
    // directional light. Other types use grey ambient, 0.5 for type 4 and 0.1 otherwise, with
    // black directional light.
    if (sky_type == 1 || sky_type == 2 || sky_type == 5) {
        if (!sky_ambient || !sky_fog) return std::nullopt;
        for (int k = 0; k < 3; ++k) ambient[k] = div255((*sky_ambient)[k]);
        directional = *sky_fog;
    } else {
        const float grey = sky_type == 4 ? 0.5f : 0.1f;
        ambient = {grey, grey, grey};
    }
    return encode_base(ambient, directional, floor_color, Rgb8{}, own_brightness);
}

std::optional<EncodedEnvironment> encode_base(const Rgb& ambient, const Rgb8& directional, const Rgb& floor_color,
                                              const Rgb8& extra, float x) {
    // Own brightness and the floor color must lie in 0..1 (NaN fails); out-of-range ambient is
    // only clamped by to_byte.
    if (!unit(x) || !unit(floor_color[0]) || !unit(floor_color[1]) || !unit(floor_color[2])) return std::nullopt;
    EncodedEnvironment e;
    for (int k = 0; k < 3; ++k) {
        // Ambient is raised to at least the floor, and a NaN ambient takes the floor. Special is
        // floor·(1−x): floor 0.08 with x 0 gives 20.4, stored as 20, and x 1 gives 0.
        const float a = std::isnan(ambient[k]) ? floor_color[k] : std::max(ambient[k], floor_color[k]);
        e.ambient[k] = to_byte(a);
        e.special[k] = to_byte(floor_color[k] * (1.0f - x));
    }
    e.extra = extra;
    e.directional = directional;
    return e;
}

Colors world(const EncodedEnvironment& e) {
    Colors c;
    for (int k = 0; k < 3; ++k) {
        c.ambient[k] = div255(e.ambient[k]);
        // Special plus extra is capped at full intensity.
        c.special[k] = std::min(div255(e.special[k]) + div255(e.extra[k]), 1.0f);
        c.directional[k] = div255(e.directional[k]);
    }
    return c;
}

std::optional<Colors> actor(const EncodedEnvironment& e, float b) {
    if (!unit(b)) return std::nullopt;
    Colors c;
    for (int k = 0; k < 3; ++k) {
        // The ambient byte is scaled and truncated before special and extra are added: ambient
        // 200, b 0.5, special 20 and extra 0 give 120, which becomes 120/255.
        const double lit = std::trunc(static_cast<double>(e.ambient[k]) * b) + e.special[k] + e.extra[k];
        c.ambient[k] = static_cast<float>(std::min(lit, 255.0) * kInv255);
        c.directional[k] = div255(e.directional[k]) * b;
    }
    return c;
}

std::optional<Vec3> toward_light(float f) {
    if (!(f >= 0.0f && f <= 1.0f)) return std::nullopt;
    float h = f * 512.0f;
    // Noon (f 0.5) gives bearing 0, and f 0.75 gives 128; at night the moon uses f·512 directly,
    // so midnight is also 0.
    if (f >= kDayStart && f < kDayEnd) h -= 256.0f;  // by day the sun, 0 at noon; by night the moon
    h = std::fmod(h, 512.0f);
    if (h < 0.0f) h += 512.0f;
    return toward_light_bearing(h);
}

std::optional<Vec3> toward_light_bearing(float h) {
    if (!(h >= 0.0f && h <= 512.0f)) return std::nullopt;
    // b lies in 0..512, so the truncated and floored parts agree and y interpolates between
    // adjacent table entries. With h 0, b is 512, giving (0, 1, 0); with h 128, b is 384, giving
    // (0, 0, 1).
    const float b = 512.0f - h;
    const float magnitude = std::fabs(b);
    const float e = std::trunc(magnitude);
    const float l = std::floor(b);
    const auto ei = static_cast<std::int64_t>(e), li = static_cast<std::int64_t>(l);
    const float y = table_cos(ei) + (magnitude - e) * (table_cos(ei + 1) - table_cos(ei));
    const float z = -(table_cos(li + 384) + (b - l) * (table_cos(li + 385) - table_cos(li + 384)));
    return Vec3{0.0f, y, z};
}

std::optional<std::pair<float, float>> ActorState::sample(std::optional<ActorState>& state, const Vec3& position,
                                                          std::uint32_t now_ms, const zone::ZoneMesh& mesh,
                                                          float radius) {
    // Invalid radius or position returns nothing and leaves the state untouched.
    if (!std::isfinite(radius) || !(radius > 0.0f)) return std::nullopt;
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2])) return std::nullopt;
    // The state is created on the first call, or rebuilt when the radius changes, and seeded from
    // a ground sample.
    if (!state || state->radius != radius) {
        const auto ground = mesh.source_actor_brightness(position, radius);
        if (!ground) return std::nullopt;
        const auto eased = fog::Brightness::make(now_ms, *ground);
        if (!eased) return std::nullopt;
        state = ActorState{*eased, position, radius, now_ms};
    }
    std::optional<float> fresh;
    // Sampling again only after the actor moved, and at most once a second.
    if (position != state->position && now_ms - state->sampled_at >= 1001) {
        fresh = mesh.source_actor_brightness(position, radius);
        if (!fresh) return std::nullopt;
        state->position = position;
        state->sampled_at = now_ms;
    }
    // fresh is set only when resampled; otherwise advance is given no new sample and keeps easing
    // toward its target.
    const auto shown = state->brightness.advance(now_ms, fresh);
    if (!shown) return std::nullopt;
    return std::pair{state->brightness.current, *shown};
}

Result<BoundsCatalog> BoundsCatalog::load_assets(const fs::path& assets) {
    // Names are tried in this order. The first that exists is loaded and its result returned, even
    // a failure, without trying the others; a status error also skips to the next name.
    for (const char* name : {"actor-bounds-v3.json", "actor-bounds-v2.json", "actor-bounds.json"}) {
        std::error_code ec;
        const fs::path path = assets / name;
        if (fs::status(path, ec).type() == fs::file_type::not_found || ec) continue;
        return load(path);
    }
    return fail("source actor bounds catalog unavailable");
}

Result<BoundsCatalog> BoundsCatalog::load(const fs::path& path) {
    auto text = read_file::whole(path.string(), kMaxBoundsBytes, "actor bounds catalog too large");
    if (!text) return fail(text.error());
    auto parsed = json::parse(*text);
    if (!parsed) return fail(parsed.error());
    const json::Json& root = parsed->value;
    constexpr const char* kInvalid = "invalid source bounds catalog";
    if (!root.is_object()) return fail(kInvalid);
    const auto version = root.find("version");
    const auto radii = root.find("radii");
    if (version == root.end() || !version->is_number_unsigned() || version->get<std::uint64_t>() != 1 ||
        radii == root.end() || !radii->is_object())
        return fail(kInvalid);

    BoundsCatalog catalog;
    for (auto it = radii->begin(); it != radii->end(); ++it) {
        const auto r = json::get_f32(it.value());
        // One bad entry fails the whole catalog; a radius must be finite and in (0, 1000].
        if (!valid_model_path(it.key()) || !r || !std::isfinite(*r) || !(*r > 0.0f) || *r > 1000.0f)
            return fail(kInvalid);
        catalog.radii[it.key()] = *r;
    }
    return catalog;
}

std::optional<float> BoundsCatalog::radius(const fs::path& assets, const fs::path& model) const {
    const auto base = components(assets), full = components(model);
    // The model must lie strictly below assets, component by component: with assets "data/assets",
    // the model "data/assets/zone/a.gltf" gives the key "zone/a.gltf".
    if (full.size() <= base.size() || !std::equal(base.begin(), base.end(), full.begin())) return std::nullopt;
    std::string rest;
    for (std::size_t i = base.size(); i < full.size(); ++i) {
        if (!rest.empty()) rest += '/';
        rest += full[i].native();
    }
    if (!utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()))) return std::nullopt;
    // Backslashes inside component names become '/', matching the forward-slash keys accepted at
    // load.
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const auto it = radii.find(rest);
    if (it == radii.end()) return std::nullopt;
    return it->second;
}

}  // namespace ov::environment
