/*
 * Reads the start-up variables into StartOptions and works out the test crowd's placement and the
 * fixed pose's numbers. Numbers go through parse_decimal, while poses go through a local float
 * parser that accepts a lone leading '+'. Headings are reduced into one turn before they become
 * radians or game units.
 */
#include "app/start_options.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/ascii.hpp"
#include "common/decimal.hpp"
#include "common/environment.hpp"

namespace ov::app {
namespace {

struct CrowdTemplate {
    std::uint32_t race;
    std::uint8_t gender;
    const char* label;
};
constexpr CrowdTemplate kCrowdTemplates[] = {
    {39, 2, "Gnoll"}, {1, 0, "Human"}, {8, 0, "Dwarf"}, {6, 1, "DarkElf"}, {60, 0, "Skeleton"},
};

// The first crowd actor stands just in front of the player; the others on rings around it.
constexpr std::array<float, 2> kFirstOffset = {12.0f, 30.0f};
// Actor i sits on the ring of radius 80 + 60·(i % 4): 80, 140, 200 or 260.
constexpr float kRingRadius = 80.0f;
constexpr float kRingStep = 60.0f;

std::optional<float> parse_float(std::string_view s) {
    s = ascii::trim(s);
    // A sign of its own is taken as a number's sign; "+-1" is not a number.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Empty text, a parse error or trailing characters give no number, so '1.5x' fails.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reduced into [0, m): a negative remainder has m added.
float reduce(float v, float m) {
    float r = std::fmod(v, m);
    if (r < 0.0f) r += m;
    // Rounding can make r + m equal m for a tiny negative v, so that case becomes 0.
    return r >= m ? 0.0f : r;
}

}  // namespace

StartOptions read_start_options(const env::Environment& env) {
    StartOptions o;
    // The outer optional is empty when the variable is unset or not text; the inner one is empty
    // when it is text but no number.
    auto number = [&](std::string_view name) -> std::optional<std::optional<std::uint32_t>> {
        const auto v = env.text(name);
        if (!v) return std::nullopt;
        return parse_decimal<std::uint32_t>(*v);
    };
    if (const auto tab = number("OPEN_OPTIONS"))
        o.options_tab = static_cast<std::uint8_t>(std::min(tab->value_or(0), 4u));
    if (const auto n = number("FAKE_CROWD")) o.crowd = n->value_or(kDefaultCrowd);
    o.first_person = env.text("FIRST_PERSON").has_value();
    o.fake_move = env.text("FAKE_MOVE").has_value();
    if (const auto turn = env.text("FAKE_TURN")) {
        if (*turn == "left") o.turn = Turn::Left;
        if (*turn == "right") o.turn = Turn::Right;
    }
    // Set only for a number up to 255, so '300' and 'abc' open no window.
    if (const auto w = number("FAKE_WINDOW"); w && *w && **w <= 255) o.window = static_cast<std::uint8_t>(**w);
    o.zone = env.text("FAKE_ZONE");
    o.pose = env.text("FAKE_POSE");
    o.serversel = env.text("FAKE_SERVERSEL").has_value();
    return o;
}

CrowdActor crowd_actor(std::uint32_t i, std::uint32_t n) {
    // Templates repeat every five actors: actor 5 is a Gnoll again, named Gnoll5.
    const CrowdTemplate& t = kCrowdTemplates[i % std::size(kCrowdTemplates)];
    CrowdActor a;
    a.spawn_id = static_cast<std::uint16_t>(i + 1);
    a.name = t.label + std::to_string(i);
    a.npc = i % 2 == 0;
    a.race = t.race;
    a.gender = t.gender;
    if (i == 0) {
        a.offset = kFirstOffset;
    } else {
        // Worked: i = 1 of 8 gives r = 140 at 45 degrees, about (99, 99). i = 4 gives r = 80 at
        // 180 degrees, (-80, 0).
        const float r = kRingRadius + kRingStep * static_cast<float>(i % 4);
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        a.offset = {r * static_cast<float>(std::cos(angle)), r * static_cast<float>(std::sin(angle))};
    }
    return a;
}

std::optional<Pose> parse_pose(std::string_view text) {
    std::vector<float> values;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const auto v = parse_float(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        // A pose of infinities or NaN would put the player and the camera nowhere.
        if (!v || !std::isfinite(*v)) return std::nullopt;
        values.push_back(*v);
        // A fifth value ends the parse at once.
        if (values.size() > 4) return std::nullopt;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (values.size() != 4) return std::nullopt;
    return Pose{values[0], values[1], values[2], values[3]};
}

// -90 degrees gives about 4.712 radians.
float pose_heading_radians(float degrees) { return reduce(degrees * 0.017453292f, 2.0f * std::numbers::pi_v<float>); }

// -90 degrees reduces to 270 and gives 384 units.
float pose_heading_units(float degrees) { return reduce(degrees, 360.0f) / 360.0f * 512.0f; }

}  // namespace ov::app
