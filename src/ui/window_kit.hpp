// The pieces every in-world game window is built from, so that a window function reads as its
// layout and nothing else: the centred window with its close box, the standard button (also
// disabled), the paged footer, table cells cut to their column, item slot cells that register
// their item source, and spell icon cells. Immediate mode, like the other widgets
// (ui/screens_widgets.hpp): each call draws and takes the pending click it uses.
//
// Positions in a window's layout are pixels from its top-left corner: `box.x + 24`, `box.y + 50`.
//
// A window function (src/windows) follows one shape:
//
//     std::optional<screens::UiAction> skills_window(ui::UiRenderer& ui, const SkillsView& v) {
//         const screens::WindowBox box = screens::WindowBox::centred(320, 360, v.w, v.h);
//         if (screens::window_with_close(ui, "Skills", box)) return screens::UiAction::Close{};
//         ... rows, cells, buttons; a control that is pressed returns its request ...
//         return std::nullopt;
//     }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace ov::net {
struct InvItem;
}
namespace ov::db {
struct Db;
}

namespace ov::screens {

/// Colours of the game windows (the text colours are the palette's: kCream for values, kMuted
/// for labels and hints, kGold for headings).
namespace window_colors {
inline constexpr ui::Color kBackdrop{0.035f, 0.04f, 0.052f, 1.0f};
inline constexpr ui::Color kFill{0.035f, 0.04f, 0.052f, 0.88f};
inline constexpr ui::Color kEdge{0.55f, 0.43f, 0.22f, 0.92f};
inline constexpr ui::Color kButtonIdle{0.051f, 0.051f, 0.063f, 0.92f};
inline constexpr ui::Color kButtonHover{0.12f, 0.12f, 0.15f, 0.97f};
inline constexpr ui::Color kButtonEdge{0.353f, 0.29f, 0.227f, 1.0f};
inline constexpr ui::Color kSlotFill{0.025f, 0.03f, 0.04f, 0.94f};
}  // namespace window_colors

/// A window's rectangle on the surface.
struct WindowBox {
    float x = 0, y = 0, w = 0, h = 0;

    /// A w x h window centred on a surface of sw x sh (it may start off the surface when larger).
    static WindowBox centred(float w, float h, float sw, float sh) { return {sw / 2 - w / 2, sh / 2 - h / 2, w, h}; }
};

/// The window frame (`screens::window`: its own layer, the rectangle recorded for the next
/// frame's click routing, backdrop, panel, title band, gold rule, serif title) with the close box
/// "X" (22 x 20 at (w - 28, 4)). True when the close box took the click.
bool window_with_close(ui::UiRenderer& ui, std::string_view title, const WindowBox& box);

/// The close box alone at (w - 28, 4) of a window already begun; true when it took the click.
bool close_box(ui::UiRenderer& ui, const WindowBox& box);

/// The standard button with its label centred at size 14. A disabled button draws its label in
/// the muted colour and still takes the click it lies under, reporting no press.
bool button_enabled(ui::UiRenderer& ui, std::string_view label, bool enabled, float x, float y, float w, float h);

// ---- Paged windows ------------------------------------------------------------------------------

/// The page shown and how many there are (at least 1).
struct Paging {
    std::uint64_t shown = 0;
    std::uint64_t pages = 1;
    bool operator==(const Paging&) const = default;
};

/// max(1, (height - fixed) / step) as a whole number; 1 for a step that is not above 0.
std::size_t lines_per_page(float height, float fixed, float step);

/// The pages of `lines` lines at `per_page` a page (1 when there are none), with the stored page
/// limited to the last one.
Paging paging(std::uint64_t stored_page, std::size_t lines, std::size_t per_page);

/// "Page {} / {}" with the page shown + 1 and the page count.
std::string page_label(const Paging& p);

/// Where a window puts its page controls, from its corner.
struct PagerLayout {
    float prev_x = 0, next_x = 0, y = 0;  ///< the two buttons' left edges and their top
    float button_w = 80, button_h = 24;
    float label_x = 0, label_y = 0;  ///< the label's left edge (or centre) and top
    bool label_centred = false;      ///< label_x is the label's centre
    bool with_word = true;           ///< "Page {} / {}"; false for "{} / {}"
};

/// "Previous" while an earlier page exists, "Next" while a later one does, the page label between
/// them (size 12, muted). The page asked for, when a button took the click.
std::optional<std::uint64_t> pager(ui::UiRenderer& ui, const WindowBox& box, const Paging& p, const PagerLayout& l);

// ---- Cells ----------------------------------------------------------------------------------------

/// A table cell: the text cut to the column's width as measured at size 12 (the longest prefix
/// that fits followed by "…"), drawn at `size`.
void cell(ui::UiRenderer& ui, const ui::Color& color, std::string_view text, float x, float y, float width,
          float size = 12.0f);

/// Item icons are numbered from here; the windows draw no item icon for a smaller number.
inline constexpr std::uint32_t kFirstItemIcon = 500;

/// The icon number to draw for an item: its own, else the catalogue's for its id (needs the
/// game data); 0 when neither is known.
std::uint32_t item_icon_of(const net::InvItem& item, const db::Db* db);

/// What an item slot cell took this frame.
struct SlotPress {
    bool left = false;   ///< a left click: the slot click
    bool right = false;  ///< a right click on a filled cell: details (or the window's own use)
};

/// An item slot cell of side `size`: a slot panel (fill kSlotFill, the window edge), the item's
/// icon inset 3 pixels, and one item source registered (slot, item id, 0 when empty) for the
/// pointer presses between frames. `icon` as `item_icon_of` gives it.
SlotPress item_slot(ui::UiRenderer& ui, float x, float y, float size, std::uint32_t slot, const net::InvItem* item,
                    std::uint32_t icon);

/// A spell icon: icon n (0..251) is cell n mod 36 of the sheet "spell:{}" numbered n div 36 + 1;
/// other numbers draw nothing.
void draw_spell_icon(ui::UiRenderer& ui, std::uint32_t icon, float x, float y, float size);

}  // namespace ov::screens
