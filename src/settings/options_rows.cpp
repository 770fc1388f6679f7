/*
 * Holds the table of 32 row bindings, each pairing a row description with a member pointer into
 * Settings, along with the tab lists, the choice texts and the quality presets. Settings::display,
 * adjust and set_frac each look a row up in kRows and reach its setting through the member
 * pointer. The order of kRows must therefore match the row numbers named in the header. Every
 * change goes through after_change, which may clear the classic framing or apply a quality preset
 * to several other settings.
 */
#include "settings/options_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/convert.hpp"
#include "settings/settings.hpp"

namespace ov::options_rows {
namespace {

// A row and the setting it edits: `number` for numeric and choice rows, `flag` for toggles.
struct Binding {
    Row row;
    // The kind chooses which pointer is set: number for numeric and choice rows, flag for toggles.
    // display, adjust and set_frac dereference the one the kind names.
    float settings::Settings::*number = nullptr;
    bool settings::Settings::*flag = nullptr;
};

using S = settings::Settings;

constexpr Binding toggle(std::string_view label, bool S::*flag) { return {{label, Kind::Toggle}, nullptr, flag}; }

constexpr Binding numeric(std::string_view label, float S::*number, float min, float max, float step, bool whole,
                          std::string_view suffix = {}) {
    return {{label, Kind::Numeric, min, max, step, whole, suffix}, number, nullptr};
}

// A choice row always runs from 0 to max in steps of 1, so its value works as an index into a list
// of texts.
constexpr Binding choice(std::string_view label, float S::*number, float max) {
    return {{label, Kind::Choice, 0.0f, max, 1.0f, true, {}}, number, nullptr};
}

const std::array<Binding, kRowCount> kRows = {{
    numeric("Custom Vertical FOV", &S::fov_deg, 40, 100, 5, true, "\u00B0"),
    toggle("Original Vantrel Framing", &S::vantrel_framing),
    numeric("Draw Distance", &S::draw_distance, 5000, 40000, 2500, true),
    numeric("Brightness", &S::brightness, 0.5f, 1.6f, 0.05f, false),
    toggle("Distance Fog", &S::fog),
    toggle("VSync", &S::vsync),
    numeric("Camera Distance", &S::cam_distance, 1.5f, 6, 0.25f, false, "x"),
    numeric("Mouse Sensitivity", &S::mouse_sens, 0.2f, 3, 0.1f, false),
    toggle("Invert Look", &S::invert_pitch),
    numeric("Walk Speed", &S::walk_speed, 1, 8, 0.5f, false),
    numeric("Run Speed", &S::run_speed, 2, 15, 0.5f, false),
    numeric("Master Volume", &S::master_vol, 0, 100, 5, true, "%"),
    numeric("Music Volume", &S::music_vol, 0, 100, 5, true, "%"),
    numeric("Effects Volume", &S::sfx_vol, 0, 100, 5, true, "%"),
    numeric("Ambient Volume", &S::ambient_vol, 0, 100, 5, true, "%"),
    numeric("Max FPS", &S::max_fps, 30, 144, 5, true),
    choice("Resolution", &S::res_index, 4),
    choice("MSAA (on restart)", &S::msaa_level, 3),
    choice("Quality Preset", &S::quality, 3),
    toggle("Sun Shadows", &S::shadows),
    toggle("Ambient Occlusion (SSAO)", &S::ssao),
    toggle("Post-processing (bloom+grade)", &S::postfx),
    numeric("Bloom", &S::bloom, 0, 150, 5, true, "%"),
    numeric("Saturation", &S::saturation, 0, 200, 5, true, "%"),
    numeric("Render Scale (SSAA)", &S::render_scale, 50, 200, 10, true, "%"),
    toggle("Show Target Ring", &S::target_ring),
    toggle("Fullscreen (native 4K)", &S::fullscreen),
    numeric("UI Scale", &S::ui_scale, 0.8f, 1.5f, 0.05f, false, "x"),
    toggle("Show Radar", &S::show_radar),
    toggle("Show FPS", &S::show_fps),
    toggle("Show PC Names", &S::show_pc_names),
    toggle("Show NPC Names", &S::show_npc_names),
}};

// Row numbers into kRows, in the order each tab shows them; the display tab opens with the quality
// preset (18) and MSAA (17).
constexpr std::uint8_t kDisplayTab[] = {18, 16, 0, 2, 3, 15, 26, 25, 4, 5, 17, 19, 20, 21, 22, 23, 24};
constexpr std::uint8_t kCameraTab[] = {1, 6, 7, 8};
constexpr std::uint8_t kAudioTab[] = {11, 12, 13, 14};
constexpr std::uint8_t kInterfaceTab[] = {27, 28, 29, 30, 31};

constexpr std::string_view kTabLabels[kTabCount] = {"Display", "Camera", "Audio", "Interface", "Controls"};
constexpr std::string_view kMsaaNames[] = {"Off", "2x", "4x", "8x"};
constexpr std::string_view kQualityNames[] = {"Low", "Medium", "High", "Ultra"};

struct Preset {
    float draw_distance, render_scale;
    bool shadows, ssao, postfx;
};
// Indexed by the quality value 0..3 (Low..Ultra). Each entry overwrites draw distance, render
// scale and the three effect toggles.
constexpr Preset kPresets[] = {
    {8000, 75, false, false, true},
    {14000, 100, true, false, true},
    {20000, 100, true, true, true},
    {32000, 150, true, true, true},
};

// Truncated toward zero, negative and NaN as 0, at most `last`.
std::uint32_t list_index(float value, std::uint32_t last) {
    // Example: 2.7 gives 2, and 5 with last 3 gives 3.
    return std::min(saturate_cast<std::uint32_t>(value), last);
}

std::string two_decimals(float value, std::string_view suffix) {
    char buf[64];
    // 64 bytes hold any float printed with two decimals, even the largest at about 39 digits plus
    // sign and decimals.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    return std::string(buf) + std::string(suffix);
}

}  // namespace

std::optional<Row> describe(std::uint8_t row) {
    if (row >= kRowCount) return std::nullopt;
    return kRows[row].row;
}

std::span<const std::uint8_t> tab_rows(std::uint8_t tab) {
    switch (tab) {
        case 0:
            return kDisplayTab;
        case 1:
            return kCameraTab;
        case 2:
            return kAudioTab;
        case 3:
            return kInterfaceTab;
        default:
            return {};
    }
}

std::size_t tab_length(std::uint8_t tab) {
    // The bindings tab has no rows in kRows; its positions are the 30 Keybinds slots.
    return tab == kBindingsTab ? settings::Keybinds::kCount : tab_rows(tab).size();
}

std::string_view tab_label(std::uint8_t tab) { return tab < kTabCount ? kTabLabels[tab] : std::string_view{}; }

bool exceeds_monitor(std::pair<std::uint32_t, std::uint32_t> size,
                     std::optional<std::pair<std::uint32_t, std::uint32_t>> monitor) {
    // Example: 1920x1080 on a 1920x1080 monitor fits in width, but 1080 + 80 = 1160 is over 1080,
    // so it is refused. The 64-bit sum keeps a height near the 32-bit limit from wrapping when the
    // decoration is added.
    if (!monitor || monitor->first == 0 || monitor->second == 0) return false;
    return size.first > monitor->first || std::uint64_t{size.second} + kWindowDecoration > monitor->second;
}

}  // namespace ov::options_rows

namespace ov::settings {

using options_rows::Kind;

RowDisplay Settings::display(std::uint8_t row) const {
    if (row >= options_rows::kRowCount) return {};
    const auto& b = options_rows::kRows[row];
    if (b.row.kind == Kind::Toggle) {
        const bool on = this->*b.flag;
        return {on ? "On" : "Off", on ? 1.0f : 0.0f, true, on};
    }
    const float value = this->*b.number;
    RowDisplay d;
    // Resolution is a choice row, but it shows the size that resolution() returns instead of a
    // text from a list. Its fraction divides by 4, its max, where the other choice rows divide by
    // 3.
    if (row == options_rows::row::kResolution) {
        const auto [w, h] = resolution();
        d.text = std::to_string(w) + "x" + std::to_string(h);
        d.fraction = std::clamp(value * 0.25f, 0.0f, 1.0f);
    } else if (b.row.kind == Kind::Choice) {
        // Only choice rows 17 and 18 reach here; any other choice row would be shown with the
        // quality names.
        const auto& names = row == options_rows::row::kMsaa ? options_rows::kMsaaNames : options_rows::kQualityNames;
        d.text = std::string(names[options_rows::list_index(value, 3)]);
        d.fraction = std::clamp(value / 3.0f, 0.0f, 1.0f);
    } else {
        // Example: brightness 1.0 shows "1.00", and master volume 85 shows "85%".
        d.text = b.row.whole ? std::to_string(saturate_cast<std::int64_t>(value)) + std::string(b.row.suffix)
                             : options_rows::two_decimals(value, b.row.suffix);
        d.fraction = std::clamp((value - b.row.min) / (b.row.max - b.row.min), 0.0f, 1.0f);
    }
    // A NaN value stays NaN through the clamps above; the slider shows it at its start.
    if (std::isnan(d.fraction)) d.fraction = 0.0f;
    return d;
}

void Settings::apply_quality_preset() {
    // Example: quality 2 (High) sets draw distance 20000 and render scale 100, and turns shadows,
    // SSAO and post-processing on.
    const auto& p = options_rows::kPresets[options_rows::list_index(quality, 3)];
    draw_distance = p.draw_distance;
    render_scale = p.render_scale;
    shadows = p.shadows;
    ssao = p.ssao;
    postfx = p.postfx;
}

namespace {

// What changing a row brings along: a chosen field of view is no longer the classic framing's,
// and a quality preset sets the values it stands for.
void after_change(Settings& s, std::uint8_t row) {
    if (row == options_rows::row::kFov) s.vantrel_framing = false;
    if (row == options_rows::row::kQuality) s.apply_quality_preset();
}

}  // namespace

void Settings::adjust(std::uint8_t row, int direction) {
    if (row >= options_rows::kRowCount) return;
    const auto& b = options_rows::kRows[row];
    if (b.row.kind == Kind::Toggle) {
        this->*b.flag = !(this->*b.flag);
    } else {
        float& v = this->*b.number;
        // Example: FOV 95 stepped up gives 100, and stepping up again stays at 100. Choice rows
        // step by 1 within 0..max, so raising quality at 3 keeps 3 but still applies the preset
        // again.
        v = std::clamp(v + static_cast<float>(direction) * b.row.step, b.row.min, b.row.max);
    }
    after_change(*this, row);
}

void Settings::set_frac(std::uint8_t row, float fraction) {
    if (row >= options_rows::kRowCount) return;
    const auto& b = options_rows::kRows[row];
    if (b.row.kind == Kind::Toggle) return;
    const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    // Rounds to a multiple of the step itself, not of the step counted from min, then clamps back
    // into range. Example: brightness (0.5..1.6, step 0.05) at 0.3 gives 0.83 / 0.05 = 16.6,
    // rounded to 17, so 0.85.
    const float v = b.row.step * std::round((b.row.min + (b.row.max - b.row.min) * f) / b.row.step);
    this->*b.number = std::clamp(v, b.row.min, b.row.max);
    after_change(*this, row);
}

}  // namespace ov::settings
