// The tracking window (window 16): the spawns the server says the player can track, twelve a
// page with their consider colour and distance, the Refresh / Track / Cancel buttons and, on the
// right, the tracking options (listed players for everyone; sort order and six consider-colour
// filters for a Ranger). Page, selection and options are the tracking state's.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::tracking {
struct Tracking;
struct Row;
}  // namespace ov::tracking

namespace ov::screens {

struct TrackingView {
    const tracking::Tracking& state;
    std::span<const tracking::Row> rows;  ///< already filtered and sorted (Tracking::display_rows)
    float w = 1, h = 1;
};

inline constexpr std::size_t kTrackingRowsPerPage = 12;

/// 700 x 450, centred: Close, SelectTracked, TrackingPage, RefreshTracking, StartTracking (only
/// while the selection is among the rows), StopTracking and SetTrackingOptions.
std::optional<UiAction> tracking_window(ui::UiRenderer& ui, const TrackingView& v);

}  // namespace ov::screens
