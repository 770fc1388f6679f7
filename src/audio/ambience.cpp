/*
 * Parses instance-file lines into AmbientInstance values and supplies the per-frame pieces the
 * engine combines: the day/night class of a minute, the generator step, an emitter's range test
 * and a voice's volume and stereo update. parse_ambient_instance splits a line on commas, picks
 * columns by file kind and field count, validates every number and fills in defaults. Each frame,
 * an Emitter's in_range decides whether it may sound. AmbientVoice::update then sets each voice's
 * channel volume from the fade state that current_volume returns, and for the positional kinds its
 * left and right gains too.
 */
#include "audio/ambience.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "audio/clip.hpp"

namespace ov::audio {
namespace {

// A kind-1 emitter with radius 0 is heard everywhere in the zone.
constexpr float kEverywhereRadius = 10000000.0f;
// Positional sounds are never heard farther than this.
constexpr float kPositionalReach = 100.0f;

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts only an optional sign followed by at least one decimal digit; spaces, hex and a bare
// sign give none.
std::optional<std::int32_t> parse_int(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // The value may reach exactly 2^31 so that "-2147483648" parses; one more digit stops the
        // loop long before int64 could overflow, and the range test below then rejects
        // "+2147483648".
        if (v > std::int64_t{1} << 31) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// std::from_chars takes no leading '+', so one is stripped here; a second one as in "++1" is
// refused, as are trailing text, inf and nan.
std::optional<float> parse_float(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

float distance(spatial::Vec3 a, spatial::Vec3 b) {
    const double dx = double{a[0]} - b[0], dy = double{a[1]} - b[1], dz = double{a[2]} - b[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace

std::optional<AmbientInstance> parse_ambient_instance(std::string_view line, bool two_d, bool night) {
    line = trim(line);
    if (line.empty() || line.front() == '#') return std::nullopt;

    // A line with more than 16 comma-separated fields is refused before the 17th is stored; empty
    // text between two commas becomes an empty field that the number parsers reject.
    constexpr std::size_t kMaxFields = 16;
    std::array<std::string_view, kMaxFields> f{};
    std::size_t n = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        if (n == kMaxFields) return std::nullopt;
        f[n++] = trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }

    AmbientInstance out;
    // fade starts as 0 so lines without a fade column pass the check below with no fade-out;
    // delay, variance and volume start empty and must each parse.
    std::optional<std::int32_t> delay, variance, fade = 0;
    std::optional<float> volume;
    if (!two_d) {
        if (n != 9 && n != 10 && n != 11) return std::nullopt;
        // A 3D line of 10 or 11 fields carries a type column that must read "2".
        if (n >= 10 && f[9] != "2") return std::nullopt;
        out.kind = kAmbientPositional;
        out.clip = f[4];
        delay = parse_int(f[5]);
        variance = parse_int(f[6]);
        volume = parse_float(f[7]);
        const auto payload = parse_int(f[8]);
        if (!payload) return std::nullopt;
        out.payload = *payload;
        if (n == 11) fade = parse_int(f[10]);
    } else {
        if (n != 11 && n != 13 && n != 16) return std::nullopt;
        // The night columns sit one to the right of the day ones: clip at 4 or 5, delay at 6 or 7,
        // volume at 9 or 10, while the variance at 8 is shared.
        const std::size_t side = night ? 1 : 0;
        out.clip = f[4 + side];
        delay = parse_int(f[6 + side]);
        variance = parse_int(f[8]);
        volume = parse_float(f[9 + side]);
        if (n == 11) {
            out.kind = kAmbientLegacy;
        } else {
            if (f[11] == "0")
                out.kind = kAmbientEverywhere;
            else if (f[11] == "3")
                out.kind = kAmbientAround;
            else
                return std::nullopt;
            // A 13-field line has one payload column at 12; a 16-field line has day and night
            // payloads at 12 and 13 and fades at 14 and 15.
            const auto payload = parse_int(f[n == 13 ? 12 : 12 + side]);
            if (!payload) return std::nullopt;
            out.payload = *payload;
            if (n == 16) fade = parse_int(f[14 + side]);
        }
    }
    if (!delay || !variance || !volume || !fade) return std::nullopt;
    out.fade_out_ms = *fade;

    for (std::size_t i = 0; i < 3; ++i) {
        const auto v = parse_float(f[i]);
        if (!v) return std::nullopt;
        out.position[i] = *v;
    }
    const auto radius = parse_float(f[3]);
    if (!radius) return std::nullopt;
    out.radius = *radius;
    // A zero radius is refused for legacy lines, becomes the everywhere radius for type "0" and
    // the positional reach for the rest; the test below then rejects a negative radius.
    if (out.radius == 0.0f) {
        if (out.kind == kAmbientLegacy) return std::nullopt;
        out.radius = out.kind == kAmbientEverywhere ? kEverywhereRadius : kPositionalReach;
    }
    if (!(out.radius > 0.0f)) return std::nullopt;

    if (*volume < 0.0f) return std::nullopt;
    out.volume = std::min(*volume, 1.0f);

    // Only a positive delay repeats, and a positive variance adds 500 ms to the base: delay 1000
    // with variance 200 gives Repeat{1500, 200}, with variance -5 Repeat{1000, 0}. The sum is
    // checked in 64 bits so base plus variance still fits an int32.
    if (*delay > 0) {
        const std::int64_t base = *variance > 0 ? std::int64_t{*delay} + 500 : *delay;
        const std::int64_t var = *variance > 0 ? *variance : 0;
        if (base + var > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        out.repeat = Repeat{static_cast<std::int32_t>(base), static_cast<std::int32_t>(var)};
    }
    if (out.clip.empty()) return std::nullopt;
    return out;
}

// Example: minutes 1100 and 239.5 are night, 240 and 1079.9 day; NaN, -1 and 1440 are unknown.
DayNight day_night_at(bool known, float minute) {
    if (!known || !std::isfinite(minute) || minute < 0.0f || minute >= 1440.0f) return DayNight::Unknown;
    return minute >= 1080.0f || minute < 240.0f ? DayNight::Night : DayNight::Day;
}

// The seed wraps modulo 2^32 and bits 16 to 30 are returned: from the default seed 1 the first
// call sets the seed to 2745024 and returns 41.
std::uint32_t Lcg::next() {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFFu;
}

namespace imp {

bool Emitter::in_range(spatial::Vec3 listener) const {
    const float d = distance(listener, position);
    if (!std::isfinite(d) || !std::isfinite(radius) || radius < 0.0f) return false;
    float reach = radius;
    if (reach == 0.0f) {
        if (kind == kAmbientLegacy) return false;
        reach = kEverywhereRadius;
    }
    // Positional and around kinds are capped at the positional reach whatever their radius, so an
    // around emitter of radius 250 with the listener 120 away is out of range; the strict test
    // also puts a listener exactly at the reach out.
    if (kind == kAmbientPositional || kind == kAmbientAround) reach = std::min(reach, kPositionalReach);
    return d < reach;
}

// Linear from start_volume down to 0: start 0.8, duration 2000 ms and 500 ms elapsed give 0.6. A
// clock before the fade start counts as no time elapsed, and a zero duration is silent at once.
float AmbientVoice::current_volume(std::uint64_t now_ms, float emitter_volume) const {
    if (!fade) return emitter_volume;
    const std::uint64_t elapsed = now_ms > fade->start_ms ? now_ms - fade->start_ms : 0;
    if (elapsed >= fade->duration_ms) return 0.0f;
    return fade->start_volume *
           static_cast<float>(1.0 - static_cast<double>(elapsed) / static_cast<double>(fade->duration_ms));
}

void AmbientVoice::update(std::uint64_t now_ms, const Emitter& emitter, const Listener& listener) {
    const float v = current_volume(now_ms, emitter.volume);
    // A placed voice's own position replaces the emitter's for distance and direction.
    const spatial::Vec3 p = position.value_or(emitter.position);
    switch (emitter.kind) {
        case kAmbientLegacy: {
            const float d = distance(p, listener.position);
            float a = 0.0f;
            if (std::isfinite(d) && d >= 0.0f && std::isfinite(emitter.radius) && emitter.radius > 0.0f &&
                emitter.radius > d) {
                // Legacy voices fall off with the square of the remaining share: radius 10 and
                // distance 5 give (1 - 0.5)^2 = 0.25 of the volume.
                const float near = std::clamp(1.0f - d / emitter.radius, 0.0f, 1.0f);
                a = near * near;
            }
            channel.set_volume(listener.gain * v * a);
            break;
        }
        case kAmbientEverywhere:
            channel.set_volume(listener.gain * v);
            break;
        // Here the voice volume v goes into the per-side gains stored in the gain cell, while the
        // channel carries only the listener gain; a voice without a cell stays silent.
        default: {
            if (!gains) {
                channel.set_volume(0.0f);
                break;
            }
            // Kind 2 uses its payload as minimum distance when at least 3, else 3; other kinds
            // reaching here use 8.
            const float min_distance = emitter.kind == kAmbientPositional
                                           ? (emitter.payload >= 3 ? static_cast<float>(emitter.payload) : 3.0f)
                                           : 8.0f;
            const float h = listener.heading;
            std::pair<float, float> lr{0.0f, 0.0f};
            if (std::isfinite(h)) {
                // Heading 0 looks along +x with right toward -z; a non-finite heading leaves both
                // gains at 0.
                const spatial::Vec3 forward{std::cos(h), 0.0f, std::sin(h)};
                const spatial::Vec3 right{std::sin(h), 0.0f, -std::cos(h)};
                lr = spatial::provider_position_gains(p, listener.position, forward, right, min_distance,
                                                      kPositionalReach, v);
            }
            const auto unit = [](float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f; };
            gains->store(unit(lr.first), unit(lr.second));
            channel.set_volume(listener.gain);
            break;
        }
    }
}

}  // namespace imp
}  // namespace ov::audio
