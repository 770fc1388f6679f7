/*
 * Draws the merchant window each frame from the merchant session. The Buy or Sell tab chooses the
 * row list (stock_rows or sale_rows), rebuilt every frame; paging picks sixteen of those rows,
 * drawn as two columns of eight. The selection's quantity controls and the buy or sell button
 * follow. Nothing is changed here: every request comes back as a UiAction. The close box, tab,
 * quantity, buy, sell and page buttons return at once and so override a row pick or right-click
 * inspection made earlier in the same frame.
 */
#include "windows/merchant.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "game/db.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

namespace {

using namespace palette;

constexpr std::size_t kRowsPerPage = 16;
constexpr float kW = 560, kH = 510;

/// One line of either list.
struct Row {
    // A row's key is what SelectMerchantItem sends and what the session's selection is compared
    // against.
    std::uint32_t key = 0;  ///< the stock slot, or the carried item's slot
    std::string name;
    std::uint32_t icon = 0;
    std::string detail;
    const net::InvItem* item = nullptr;  ///< the item a right click shows, when there is one
};

// db::coin takes a signed 64-bit value, so amounts above its maximum are shown as that maximum.
std::string coin_text(std::uint64_t copper) {
    return db::coin(
        static_cast<std::int64_t>(std::min<std::uint64_t>(copper, std::numeric_limits<std::int64_t>::max())));
}

// A name and icon come from the game data when it knows the item id. Failing that they come from
// the session's record for the stock slot, and failing both the name is "Unknown Item".
std::vector<Row> stock_rows(const MerchantView& v) {
    std::vector<Row> rows;
    for (const merchant::StockEntry& e : v.session.offers) {
        Row r{.key = e.slot};
        const auto record = v.session.items.find(e.slot);
        const net::InvItem* item = record != v.session.items.end() ? &record->second : nullptr;
        if (const db::Item* known = v.db ? v.db->item_by_id(e.item_id) : nullptr) {
            r.name = known->n;
            r.icon = known->ic > 0 ? static_cast<std::uint32_t>(known->ic) : 0;
        } else if (item) {
            r.name = item->name;
            r.icon = item->icon;
        } else {
            r.name = "Unknown Item";
        }
        // The stock count comes from the record's header4: -1 is unlimited, zero or more is a
        // count, and anything else (or no record) is unknown.
        std::string stock = "unknown";
        if (item && item->header4 && *item->header4 == -1)
            stock = "unlimited";
        else if (item && item->header4 && *item->header4 >= 0)
            stock = std::to_string(*item->header4);
        // A negative price is shown as zero.
        r.detail = fmt::format("{} / each | stock: {}", db::coin(std::max<std::int64_t>(e.price, 0)), stock);
        r.item = item;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<Row> sale_rows(const MerchantView& v) {
    std::vector<Row> rows;
    for (const auto& [slot, item] : v.inventory) {
        // Only slots 22..29 and 251..330 are listed, and only their droppable items.
        const bool carried = (slot >= 22 && slot <= 29) || (slot >= 251 && slot <= 330);
        if (!carried || !item.droppable) continue;
        rows.push_back(
            {slot, item.name, item_icon_of(item, v.db), fmt::format("Carried: {}", merchant::sale_limit(item)), &item});
    }
    return rows;
}

}  // namespace

std::optional<UiAction> merchant_window(ui::UiRenderer& ui, const MerchantView& v) {
    const WindowBox box = WindowBox::centred(kW, kH, v.w, v.h);
    const float left = box.x, top = box.y, bottom = box.y + kH;
    if (window_with_close(ui, "Merchant", box)) return UiAction::Close{};
    const merchant::MerchantSession& s = v.session;
    if (button(ui, "Buy", !s.selling, left + 20, top + 34, 90, 20)) return UiAction::MerchantMode{0};
    if (button(ui, "Sell", s.selling, left + 120, top + 34, 90, 20)) return UiAction::MerchantMode{1};

    const std::vector<Row> rows = s.selling ? sale_rows(v) : stock_rows(v);
    // The page drawn, the row offset and the Previous and Next buttons all follow page.shown, not
    // the session's offset directly.
    const Paging page = paging(s.list_offset, rows.size(), kRowsPerPage);
    ui.text(kMuted, fmt::format("{} items - page {}/{}", rows.size(), page.shown + 1, page.pages), left + 230, top + 38,
            13);
    if (rows.empty())
        ui.text(kMuted, s.selling ? "No tradable carried items." : "Waiting for merchant stock...", left + 20, top + 70,
                13);

    std::optional<UiAction> picked;
    const std::size_t first = static_cast<std::size_t>(page.shown) * kRowsPerPage;
    for (std::size_t k = 0; k < kRowsPerPage && first + k < rows.size(); ++k) {
        const Row& r = rows[first + k];
        // Row k on a page goes in column k / 8 and row k % 8: k = 9 lands at left + 285, top +
        // 104.
        const float x = left + 20 + 265 * static_cast<float>(k / 8), y = top + 60 + 44 * static_cast<float>(k % 8);
        ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, 38, 38);
        if (r.icon != 0) ui.item_icon(r.icon, x + 3, y + 3, 32);
        // The name is cut to 197 pixels so that it fits the 205 pixel button; a row is highlighted
        // when the session's selection equals its key.
        if (button(ui, fit_text(ui, r.name, 14, 197), s.selection == r.key, x + 46, y, 205, 20))
            picked = UiAction::SelectMerchantItem{r.key};
        ui.text(kMuted, r.detail, x + 46, y + 24, 10);
        // A right click anywhere on the row's 251 x 44 area inspects its item record, or the item
        // by name when the row has none.
        if (ui.right_clicked_in(x, y, 251, 44)) {
            if (r.item)
                picked = UiAction::InspectItem{Box<net::InvItem>(*r.item)};
            else
                picked = UiAction::InspectItemNamed{r.name};
        }
    }

    const std::uint32_t limit = s.selection_limit(v.inventory);
    // The quantity shown is clamped to 1..limit: a stored 0 shows as 1, and a stored 9 with a
    // limit of 5 shows as 5.
    const std::uint32_t q = std::min(std::max<std::uint32_t>(s.quantity, 1), limit);
    if (!s.selection || limit == 0) {
        ui.text(kMuted, "Select an item to choose a quantity.", left + 20, bottom - 70, 13);
    } else {
        ui.text(kCream, fmt::format("Quantity: {} / {}", q, limit), left + 20, bottom - 74, 13);
        const float qy = bottom - 78;
        // Each of -, + and Max is drawn only when pressing it would change the quantity.
        if (q > 1 && button(ui, "-", false, left + 165, qy, 28, 22)) return UiAction::SetMerchantQuantity{q - 1};
        if (q < limit && button(ui, "+", false, left + 200, qy, 28, 22)) return UiAction::SetMerchantQuantity{q + 1};
        if (q != limit && button(ui, "Max", false, left + 235, qy, 45, 22)) return UiAction::SetMerchantQuantity{limit};
        if (s.selling) {
            if (button(ui, "Sell selected quantity", false, left + 350, qy, 170, 24))
                return UiAction::SellItem{*s.selection, q};
            ui.text(kMuted, "Sale price is confirmed by the server.", left + 20, qy + 29, 11);
        } else {
            const auto entry = std::find_if(s.offers.begin(), s.offers.end(),
                                            [&](const merchant::StockEntry& e) { return e.slot == *s.selection; });
            // The unit price is that of the offer whose slot matches the selection; a negative
            // price counts as zero.
            const std::uint64_t unit =
                entry != s.offers.end() ? static_cast<std::uint64_t>(std::max<std::int64_t>(entry->price, 0)) : 0;
            const std::uint64_t total = unit * q;
            // The total and the Buy button appear only when both the unit price and the total fit
            // in 32 bits.
            if (entry != s.offers.end() && entry->price <= std::numeric_limits<std::uint32_t>::max() &&
                total <= std::numeric_limits<std::uint32_t>::max()) {
                ui.text(kCream, "Total: " + coin_text(total), left + 20, qy + 29, 11);
                // When the total exceeds the coin carried, the text replaces the Buy button.
                if (total > v.pack_copper) {
                    ui.text(kMuted, "Not enough coin", left + 350, qy + 5, 12);
                } else if (button(ui, "Buy selected quantity", false, left + 350, qy, 170, 24)) {
                    return UiAction::BuyItem{*s.selection, q};
                }
            }
        }
    }

    ui.text(kCream, "Your coin:  " + coin_text(v.pack_copper), left + 20, bottom - 28, 14);
    if (page.shown > 0 && button(ui, "Previous", false, left + 350, bottom - 32, 80, 20))
        return UiAction::MerchantPage{page.shown - 1};
    if (page.shown + 1 < page.pages && button(ui, "Next", false, left + 440, bottom - 32, 80, 20))
        return UiAction::MerchantPage{page.shown + 1};
    // A row pick or inspection is returned only when no button returned first.
    return picked;
}

}  // namespace ov::screens
