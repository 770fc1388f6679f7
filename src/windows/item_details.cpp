/*
 * Draws the item details window for an inspection, sized to the surface through ItemDetailsLayout.
 * The inspection becomes label and value rows: item_details::rows, with spell ids named from the
 * catalogue, when it holds an item, or one "Details" row when only a name is known. The rows are
 * wrapped to the value column and shown one page at a time, with a pager and a Close button at the
 * foot. item_display reuses the same window for a bare item name and keeps only its close request.
 */
#include "windows/item_details.hpp"

#include <algorithm>

#include "game/db.hpp"
#include "game/item_details_rows.hpp"
#include "game/item_inspection.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kDetailsFixedHeight = 170.0f;  // the heading, the note and the bottom bar
constexpr float kDetailsLineStep = 20.0f;
constexpr float kLabelWidth = 186.0f;  // the value column starts 166 in, 20 from the right edge

constexpr std::string_view kSnapshotNote = "Server item snapshot; base values, not character totals";
constexpr std::string_view kNameOnlyNote = "Name only; no server item details supplied";
constexpr std::string_view kNameOnlyDetails = "Unavailable. A name alone cannot identify authoritative item stats.";

}  // namespace

// On a 1920 x 1080 surface the window is min(1888, 620) = 620 by min(1032, 560) = 560. The line
// count per page comes from the height left after the fixed 170 parts, at 20 a line.
ItemDetailsLayout ItemDetailsLayout::on(float w, float h) {
    ItemDetailsLayout l;
    l.width = std::min(w - 32.0f, 620.0f);
    l.height = std::min(h - 48.0f, 560.0f);
    l.lines_per_page = screens::lines_per_page(l.height, kDetailsFixedHeight, kDetailsLineStep);
    return l;
}

std::vector<DetailLine> detail_lines(const ui::UiRenderer& ui, const item_details::Inspection& inspection,
                                     const db::Db* db, float width) {
    std::vector<item_details::Row> rows;
    if (inspection.item) {
        // Turns a spell id into its name: no catalogue, or an id it lacks, gives no name.
        rows = item_details::rows(*inspection.item, [db](std::uint32_t id) -> std::optional<std::string> {
            if (!db) return std::nullopt;
            const auto found = db->spells_by_id.find(id);
            if (found == db->spells_by_id.end()) return std::nullopt;
            return found->second.n;
        });
    } else {
        // Without an item record there is a single row, so a name alone never yields made-up
        // stats.
        rows.emplace_back("Details", kNameOnlyDetails);
    }
    std::vector<DetailLine> lines;
    for (auto& [label, value] : rows) {
        std::vector<std::string> wrapped = wrap(ui, value, 13, width);
        for (std::size_t i = 0; i < wrapped.size(); ++i)
            lines.push_back({i == 0 ? label : std::string(), std::move(wrapped[i])});
    }
    return lines;
}

std::optional<UiAction> item_inspection(ui::UiRenderer& ui, const ItemDetailsView& v) {
    const ItemDetailsLayout layout = ItemDetailsLayout::on(v.w, v.h);
    const WindowBox box = WindowBox::centred(layout.width, layout.height, v.w, v.h);
    if (window_with_close(ui, "Item Details", box)) return UiAction::CloseInspection{};
    const item_details::Inspection& in = v.inspection;

    ui.panel(window_colors::kSlotFill, window_colors::kEdge, box.x + 18, box.y + 43, 52, 52);
    if (in.item && in.item->icon >= kFirstItemIcon) ui.item_icon(in.item->icon, box.x + 21, box.y + 46, 46);
    const std::vector<std::string> name = wrap(ui, in.name, 16, box.w - 104);
    // The name is cut to its first two wrapped lines so it stays above the note at 86.
    for (std::size_t i = 0; i < std::min<std::size_t>(name.size(), 2); ++i)
        ui.text(kCream, name[i], box.x + 84, box.y + 43 + 19.0f * static_cast<float>(i), 16);
    ui.text(kMuted, in.item ? kSnapshotNote : kNameOnlyNote, box.x + 84, box.y + 86, 11);

    const std::vector<DetailLine> lines = detail_lines(ui, in, v.db, box.w - kLabelWidth);
    // The page drawn is p.shown as paging reports it, not the stored in.page itself.
    const Paging p = paging(in.page, lines.size(), layout.lines_per_page);
    const std::size_t first = static_cast<std::size_t>(p.shown) * layout.lines_per_page;
    for (std::size_t k = 0; k < layout.lines_per_page && first + k < lines.size(); ++k) {
        const float y = box.y + 116 + kDetailsLineStep * static_cast<float>(k);
        ui.text(kMuted, lines[first + k].label, box.x + 20, y, 12);
        ui.text(kCream, lines[first + k].value, box.x + 166, y, 13);
    }

    // The bar's y is an offset from the box top, 36 above its bottom edge.
    const float y = box.h - 36.0f;
    const PagerLayout bar{
        .prev_x = 20, .next_x = 220, .y = y, .button_w = 80, .button_h = 25, .label_x = 115, .label_y = y + 6};
    // The pager is checked before Close is drawn, so a page click returns first.
    if (const auto page = pager(ui, box, p, bar)) return UiAction::InspectionPage{*page};
    if (button(ui, "Close", false, box.x + box.w - 110, box.y + y, 90, 25)) return UiAction::CloseInspection{};
    return std::nullopt;
}

std::optional<UiAction> item_display(ui::UiRenderer& ui, const db::Db* db, std::string_view name, float w, float h) {
    const item_details::Inspection named = item_details::Inspection::named(std::string(name));
    const auto asked = item_inspection(ui, {named, db, w, h});
    // Only CloseInspection is passed on, and it becomes a plain Close; page turns and any other
    // request are dropped.
    if (asked && asked->get<UiAction::CloseInspection>()) return UiAction::Close{};
    return std::nullopt;
}

}  // namespace ov::screens
