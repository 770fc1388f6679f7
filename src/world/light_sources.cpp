/*
 * Turns the zone's light text and the reference-lighting value into numbers and lights, and picks
 * the light-source type the player carries from inventory. Both texts are checked as UTF-8 and
 * then cut into fields by the one comma splitter, `numbers`. `load_instances` finds the file
 * beside the zone's glTF, hands its text to `parse_instances` and puts the path in front of any
 * error. `ReferenceTrace` keeps the last logged pair between calls, so a carried light is logged
 * only when it changes.
 */
#include "world/light_sources.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/float_text.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/read_file.hpp"
#include "common/utf8.hpp"

namespace ov::lighting {
namespace {

namespace fs = std::filesystem;

spdlog::logger& lighting_log() { return log::get("ov_client::lighting"); }

// A zone's light file holds one short line per light; a zone with tens of thousands is still far
// below this.
constexpr std::uint64_t kMaxInstancesBytes = 16u * 1024 * 1024;
// The text the reader gives for bytes that are not UTF-8.
constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

bool valid_utf8(std::string_view text) {
    return utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The fields of a line cut at each comma, each trimmed and read as a number; nothing when one
// is not a number (an empty field included).
std::optional<std::vector<float>> numbers(std::string_view line) {
    std::vector<float> out;
    while (true) {
        const std::size_t cut = line.find(',');
        // When no comma is left, cut is npos and substr takes the rest, so "1, 2,3" gives [1, 2,
        // 3] and a text without commas gives one value.
        const auto value = parse_f32(utf8::trim(line.substr(0, cut)));
        if (!value) return std::nullopt;
        out.push_back(*value);
        if (cut == std::string_view::npos) return out;
        line.remove_prefix(cut + 1);
    }
}

bool finite_all(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

std::string floats(const std::array<float, 4>& v) {
    return "[" + json::f32_text(v[0]) + ", " + json::f32_text(v[1]) + ", " + json::f32_text(v[2]) + ", " +
           json::f32_text(v[3]) + "]";
}

}  // namespace

Result<std::vector<PointLight>> parse_instances(std::string_view text) {
    // Checked on the whole text first, so a bad byte fails before any line is numbered.
    if (!valid_utf8(text)) return fail(kNotUtf8);
    std::vector<PointLight> lights;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t cut = text.find('\n');
        const std::string_view raw = text.substr(0, cut);
        // A final '\n' leaves an empty rest, so no extra line is counted after it.
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
        // Counted before the skip below, so blank and "#" lines still count in the line numbers of
        // error texts.
        ++number;
        const std::string_view line = utf8::trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto v = numbers(line);
        if (!v) return fail(fmt::format("light_instances line {}: invalid number", number));
        // Seven finite fields, radius not negative, each colour channel within [0, 1];
        // "0,0,0,10,1.2,0,0" fails on red.
        if (v->size() != 7 || !finite_all(*v) || (*v)[3] < 0.0f || (*v)[4] < 0.0f || (*v)[4] > 1.0f || (*v)[5] < 0.0f ||
            (*v)[5] > 1.0f || (*v)[6] < 0.0f || (*v)[6] > 1.0f)
            return fail(fmt::format("light_instances line {}: invalid position/radius/color", number));
        // Tested only after the rules above, so a radius-0 line with a bad colour still fails the
        // text.
        if ((*v)[3] == 0.0f) continue;  // accepted, but no light
        lights.push_back(PointLight{{(*v)[0], (*v)[1], (*v)[2]}, (*v)[3], {(*v)[4], (*v)[5], (*v)[6]}, 0.0f});
    }
    return lights;
}

std::uint8_t inventory_light(std::span<const net::InvItem* const> items) {
    // Sorted by slot so the scan runs in slot order; stable, so items sharing a slot keep their
    // given order.
    std::vector<const net::InvItem*> sorted(items.begin(), items.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const net::InvItem* a, const net::InvItem* b) { return a->slot < b->slot; });
    std::uint8_t worn = 0, general = 0;
    // In the pack branch the last qualifying item is kept without comparing levels, so the highest
    // slot wins even over a brighter lower one.
    for (const net::InvItem* item : sorted) {
        if (item->slot <= 20) {
            if (light_level(item->light) > light_level(worn)) worn = item->light;
        } else if (item->slot >= 22 && item->slot <= 29) {
            // Only loose light sources in the packs count: lanterns and glowing stones (9..13).
            if (item->item_class == 0 && item->light >= 9 && item->light <= 13) general = item->light;
        }
    }
    // Strictly higher only: worn type 4 (level 6) against pack type 11 (level 9) gives 11; against
    // pack type 9 (level 3) it gives 4.
    return light_level(general) > light_level(worn) ? general : worn;
}

std::uint8_t inventory_light(std::span<const net::InvItem> items) {
    // Pointers into `items`, which outlives the call, let the pointer overload do the work.
    std::vector<const net::InvItem*> refs;
    refs.reserve(items.size());
    for (const net::InvItem& item : items) refs.push_back(&item);
    return inventory_light(refs);
}

Result<std::vector<PointLight>> load_instances(const std::string& zone_gltf) {
    fs::path dir = fs::path(zone_gltf).parent_path();
    // A bare file name has no parent; "." looks in the current directory instead.
    if (dir.empty()) dir = ".";
    const fs::path path = dir / "light_instances.txt";
    std::error_code ec;
    // Only a missing file means no lights; any other status error falls through, so the read below
    // reports it with the path.
    if (fs::status(path, ec).type() == fs::file_type::not_found) return std::vector<PointLight>{};
    const std::string shown = path.string();
    auto text = read_file::whole(shown, kMaxInstancesBytes, "file too large");
    if (!text) return fail(shown + ": " + text.error());
    if (!valid_utf8(*text)) return fail(shown + ": " + kNotUtf8);
    auto lights = parse_instances(*text);
    if (!lights) return fail(shown + ": " + lights.error());
    return lights;
}

std::optional<ReferenceEnvironment> reference_environment(const std::optional<std::string>& value) {
    // Unset and non-UTF-8 values both give no override, without a warning.
    if (!value || !valid_utf8(*value)) return std::nullopt;
    const auto v = numbers(*value);
    if (!v) return std::nullopt;  // a field that is not a number: silently no override
    const bool colours_ok =
        v->size() == 9 && finite_all(*v) && std::all_of(v->begin(), v->begin() + 6, [](float x) { return x >= 0.0f; });
    // The size test keeps indexes 6..8 in range, and `!(len2 >= 0.001f)` also rejects NaN; a
    // toward-sun of (0, 0.03, 0) gives 0.0009 and warns.
    const float len2 = v->size() == 9 ? (*v)[6] * (*v)[6] + (*v)[7] * (*v)[7] + (*v)[8] * (*v)[8] : 0.0f;
    if (!colours_ok || !(len2 >= 0.001f)) {
        lighting_log().warn("invalid REFERENCE_LIGHTING; expected ambient RGB, directional RGB, toward-sun render XYZ");
        return std::nullopt;
    }
    lighting_log().info("reference-only captured lighting override active; not production environment selection");
    return ReferenceEnvironment{{(*v)[0], (*v)[1], (*v)[2]}, {(*v)[3], (*v)[4], (*v)[5]}, {(*v)[6], (*v)[7], (*v)[8]}};
}

std::string debug_text(const PointLight& light) {
    // Radius is shown as the fourth value of the position and `extra` as the fourth colour value,
    // the order of the 32-byte record.
    return "PointLight { position_radius: " +
           floats({light.position[0], light.position[1], light.position[2], light.radius}) +
           ", color: " + floats({light.color[0], light.color[1], light.color[2], light.extra}) + " }";
}

void ReferenceTrace::trace(bool override_active, std::uint8_t type, const std::optional<PointLight>& light) {
    // Returns before touching last_, so after the override goes off and on again an unchanged pair
    // is still not logged again.
    if (!override_active) return;
    // Compared as numbers: 0 and -0 are the same light, and a NaN never matches.
    const bool unchanged = last_ && last_->type == type && last_->light.has_value() == light.has_value() &&
                           (!light || *last_->light == *light);
    if (unchanged) return;
    lighting_log().info("reference local light: type={} definition={}", type,
                        light ? "Some(" + debug_text(*light) + ")" : std::string("None"));
    last_ = Logged{type, light};
}

}  // namespace ov::lighting
