// The Item Details view: one item's icon and name, where its values come from, and its rows
// (game/item_details_rows.hpp) in pages, with Previous, Next and Close. Drawn over every window
// while an inspection is held; the item window (window 11) shows an item known by name only
// through the same layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}
namespace ov::item_details {
struct Inspection;
}

namespace ov::screens {

/// The view's size on a surface of w x h: min(w - 32, 620) by min(h - 48, 560), and the rows a
/// page holds, max(1, (height - 170) / 20).
struct ItemDetailsLayout {
    float width = 0, height = 0;
    std::size_t lines_per_page = 1;
    static ItemDetailsLayout on(float w, float h);
};

/// One drawn line: a row's label with the first line of its wrapped value, or an empty label
/// with a further line.
struct DetailLine {
    std::string label, value;
    bool operator==(const DetailLine&) const = default;
};

/// The inspection's lines with values wrapped to `width` at size 13: the item's rows (spells
/// named from the game data, when loaded), or the one "Details" row of a name alone.
std::vector<DetailLine> detail_lines(const ui::UiRenderer& ui, const item_details::Inspection& inspection,
                                     const db::Db* db, float width);

struct ItemDetailsView {
    const item_details::Inspection& inspection;
    const db::Db* db = nullptr;
    float w = 1, h = 1;
};

/// Centred, titled "Item Details". CloseInspection from the close box or Close; InspectionPage
/// from Previous or Next.
std::optional<UiAction> item_inspection(ui::UiRenderer& ui, const ItemDetailsView& v);

/// Window 11: an inspection of `name` alone, always on its first page. Close when the view asks to
/// close; page requests are dropped.
std::optional<UiAction> item_display(ui::UiRenderer& ui, const db::Db* db, std::string_view name, float w, float h);

}  // namespace ov::screens
