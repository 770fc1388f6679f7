/*
 * Draws the tracking window: a status line, one page of tracked rows with their distances, a page
 * control, the Refresh, Track and Cancel controls, and an options column. Every control that fires
 * overwrites the pending request, so the last one evaluated in the frame wins. Option buttons ask
 * for a complete copy of the options with one field changed, and never edit the state themselves.
 * Without the advanced flag, the column stops after the players mode and shows text in place of
 * the sort and colour filter controls.
 */
#include "windows/tracking.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "game/tracking.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kTrackingFirstRow = 72, kTrackingRowStep = 24, kRowX = 12, kRowW = 416, kTrackingNameWidth = 322,
                kDistanceRight = 422;
constexpr float kOptionsX = 456, kOptionW = 224, kButtonH = 28;
constexpr ui::Color kHighlight{0.3f, 0.27f, 0.18f, 1.0f};

// Any status other than the three named ones falls to the last message.
std::string_view tracking_status_line(std::uint8_t status, bool any_row) {
    switch (status) {
        case tracking::kStatusNone:
            return "Request a list from the server.";
        case tracking::kStatusReceived:
            return any_row ? "Server-provided entries and distance snapshot."
                           : "No server entries match the current filters.";
        case tracking::kStatusNotSent:
            return "Tracking requires a live, living character.";
        default:
            return "No server list received. Tracking requires an eligible class.";
    }
}

// The return after the switch covers values outside the enum's named members.
std::string_view label(tracking::Players p) {
    switch (p) {
        case tracking::Players::Off:
            return "Off";
        case tracking::Players::On:
            return "On";
        case tracking::Players::Group:
            return "Group";
    }
    return "On";
}

std::string_view label(tracking::Sort s) {
    switch (s) {
        case tracking::Sort::Normal:
            return "Normal";
        case tracking::Sort::Distance:
            return "Distance";
        case tracking::Sort::Consider:
            return "Consider";
        case tracking::Sort::ReverseDistance:
            return "Reverse distance";
        case tracking::Sort::ReverseConsider:
            return "Reverse consider";
    }
    return "Normal";
}

// Cycles Off, On, Group and back to Off; an unnamed value moves to On.
tracking::Players next(tracking::Players p) {
    switch (p) {
        case tracking::Players::Off:
            return tracking::Players::On;
        case tracking::Players::On:
            return tracking::Players::Group;
        case tracking::Players::Group:
            return tracking::Players::Off;
    }
    return tracking::Players::On;
}

// Cycles through the five sorts in order and wraps from ReverseConsider to Normal; an unnamed
// value moves to Normal.
tracking::Sort next(tracking::Sort s) {
    switch (s) {
        case tracking::Sort::Normal:
            return tracking::Sort::Distance;
        case tracking::Sort::Distance:
            return tracking::Sort::Consider;
        case tracking::Sort::Consider:
            return tracking::Sort::ReverseDistance;
        case tracking::Sort::ReverseDistance:
            return tracking::Sort::ReverseConsider;
        case tracking::Sort::ReverseConsider:
            return tracking::Sort::Normal;
    }
    return tracking::Sort::Normal;
}

/// The colour toggles in their grid order: two columns, three rows.
struct Toggle {
    std::uint8_t bit;
    std::string_view name;
};
// Entry i sits in column i % 2 and row i / 2, so Blue (i = 3) is in column 1, row 1.
constexpr std::array<Toggle, 6> kToggles{{{tracking::kHideRed, "Red"},
                                          {tracking::kHideYellow, "Yellow"},
                                          {tracking::kHideWhite, "White"},
                                          {tracking::kHideBlue, "Blue"},
                                          {tracking::kHideLightBlue, "Lt blue"},
                                          {tracking::kHideGreen, "Green"}}};

/// The distance with no decimals; a value that is not finite draws as "?".
std::string distance_text(float d) {
    // The value is clamped to plus or minus 1e9 so that lround always gets a value its result can
    // hold. lround rounds halves away from zero, so 12.5 reads "13".
    if (!std::isfinite(d)) return "?";
    return std::to_string(std::lround(std::clamp(static_cast<double>(d), -1e9, 1e9)));
}

}  // namespace

std::optional<UiAction> tracking_window(ui::UiRenderer& ui, const TrackingView& v) {
    const WindowBox box = WindowBox::centred(700, 450, v.w, v.h);
    std::optional<UiAction> out;
    // The close box comes first, so any later control clicked in the same frame replaces it.
    if (window_with_close(ui, "Tracking", box)) out = UiAction::Close{};
    const float x0 = box.x, y0 = box.y;
    const tracking::Tracking& t = v.state;

    // At most two wrapped lines of the status are drawn.
    const auto status = wrap(ui, tracking_status_line(t.status, !v.rows.empty()), 12, 412);
    for (std::size_t i = 0; i < std::min<std::size_t>(2, status.size()); ++i)
        ui.text(kMuted, status[i], x0 + 14, y0 + 35 + 15 * static_cast<float>(i), 12);

    // The list.
    const Paging p = paging(t.page, v.rows.size(), kTrackingRowsPerPage);
    const std::size_t first = static_cast<std::size_t>(p.shown) * kTrackingRowsPerPage;
    // `last` stops at the end of the rows, so a short final page draws only the rows that remain.
    const std::size_t last = std::min(v.rows.size(), first + kTrackingRowsPerPage);
    for (std::size_t i = first; i < last; ++i) {
        const tracking::Row& row = v.rows[i];
        const float y = y0 + kTrackingFirstRow + kTrackingRowStep * static_cast<float>(i - first);
        // The highlight follows the selected spawn id, not a row index.
        if (t.selected && *t.selected == row.spawn_id) ui.rect(kHighlight, x0 + kRowX, y - 2, kRowW, 24);
        // Only the first wrapped line of a name is drawn, so a name wider than 322 pixels is cut
        // at its wrap point.
        const auto lines = wrap(ui, row.name, 13, kTrackingNameWidth);
        // The row's own colour, made opaque.
        if (!lines.empty()) ui.text({row.color.r, row.color.g, row.color.b, 1.0f}, lines.front(), x0 + 16, y, 13);
        const std::string d = distance_text(row.distance);
        // Distances are right-aligned to 422 pixels from the box's left edge.
        ui.text(kMuted, d, x0 + kDistanceRight - ui.measure(d, 13), y, 13);
        if (ui.clicked_in(x0 + kRowX, y - 2, kRowW, 24)) out = UiAction::SelectTracked{row.spawn_id};
    }
    const PagerLayout layout{.prev_x = 14,
                             .next_x = 358,
                             .y = 366,
                             .button_w = 68,
                             .button_h = 24,
                             .label_x = 220,
                             .label_y = 371,
                             .label_centred = true};
    if (const auto page = pager(ui, box, p, layout)) out = UiAction::TrackingPage{*page};

    // Refresh, Track, Cancel.
    if (button(ui, "Refresh", false, x0 + 14, y0 + 405, 110, kButtonH)) out = UiAction::RefreshTracking{};
    // Track is offered only while the selected spawn is still in the rows; otherwise a muted
    // "Track" label is drawn and takes no click.
    const bool trackable = t.selected && std::any_of(v.rows.begin(), v.rows.end(),
                                                     [&](const tracking::Row& r) { return r.spawn_id == *t.selected; });
    if (trackable) {
        if (button(ui, "Track", true, x0 + 165, y0 + 405, 110, kButtonH)) out = UiAction::StartTracking{};
    } else {
        ui.text(kMuted, "Track", x0 + 194, y0 + 412, 13);
    }
    if (button(ui, "Cancel", false, x0 + 316, y0 + 405, 110, kButtonH)) out = UiAction::StopTracking{};

    // The options.
    const tracking::Options& o = t.options;
    const float ox = x0 + kOptionsX;
    ui.text(kGold, "Track players", ox, y0 + 40, 14);
    // Each option button copies the options, changes one field and asks for the whole set.
    if (button(ui, label(o.players), false, ox, y0 + 64, kOptionW, kButtonH)) {
        tracking::Options n = o;
        n.players = next(o.players);
        out = UiAction::SetTrackingOptions{n};
    }
    ui.text(kGold, "Track sort", ox, y0 + 111, 14);
    // Without the advanced flag, the function returns here, so the sort and filter buttons are
    // neither drawn nor clickable.
    if (!t.advanced) {
        ui.text(kMuted, "Normal (server order)", ox, y0 + 139, 13);
        ui.text(kMuted, "Sorting and colour filters", ox, y0 + 184, 12);
        ui.text(kMuted, "are Ranger-only.", ox, y0 + 202, 12);
        return out;
    }
    if (button(ui, label(o.sort), false, ox, y0 + 135, kOptionW, kButtonH)) {
        tracking::Options n = o;
        n.sort = next(o.sort);
        out = UiAction::SetTrackingOptions{n};
    }
    ui.text(kGold, "NPC colour filters", ox, y0 + 184, 14);
    for (std::size_t i = 0; i < kToggles.size(); ++i) {
        const Toggle& tg = kToggles[i];
        // A set bit hides that colour; a shown colour is drawn as "+" with a highlighted button.
        const bool shown = (o.hidden_colors & tg.bit) == 0;
        const std::string text = std::string(shown ? "+ " : "- ") + std::string(tg.name);
        // Toggle 3 lands at ox + 114 and y0 + 247.
        const float x = ox + 114 * static_cast<float>(i % 2), y = y0 + 211 + 36 * static_cast<float>(i / 2);
        if (button(ui, text, shown, x, y, 108, kButtonH)) {
            tracking::Options n = o;
            // XOR flips only this colour's bit and leaves the other filters unchanged.
            n.hidden_colors = static_cast<std::uint8_t>(o.hidden_colors ^ tg.bit);
            out = UiAction::SetTrackingOptions{n};
        }
    }
    ui.text(kMuted, "+ shown / - hidden", ox, y0 + 326, 12);
    ui.text(kMuted, "Click a mode to cycle it.", ox, y0 + 349, 12);
    return out;
}

}  // namespace ov::screens
