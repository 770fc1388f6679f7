// The interface part of the application: the interface renderer and the flags of what the
// interface shows (the open in-world window, the options window and its dragged row, the whole
// interface hidden), and the state the game windows show but keep none of themselves: their
// pages, tabs and open bag, the quantity prompt and the Item Details subject. Windows change it
// only through the requests they return (app/ui_action_table.cpp). The renderer is built with the
// GPU; tests may give it a drawing-only one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/item_inspection.hpp"
#include "game/item_use.hpp"
#include "ui/social_edit.hpp"
#include "ui/stack_quantity.hpp"
#include "ui/window_codes.hpp"

namespace ov::ui {

class UiRenderer;

struct Interface {
    Interface();
    ~Interface();
    Interface(Interface&&) noexcept;
    Interface& operator=(Interface&&) noexcept;

    std::unique_ptr<UiRenderer> renderer;
    std::uint8_t open_window = 0;  ///< which in-world window is open (1 the inventory); 0 none
    bool options_open = false;
    std::uint8_t options_tab = 0;
    std::uint8_t options_row = 0;
    std::optional<std::uint8_t> options_drag_row;  ///< the options row whose slider is dragged
    std::optional<std::uint8_t> rebinding;         ///< the binding (0..29) waiting for its new key
    bool hidden = false;                           ///< the whole interface is hidden (F10)
    bool show_diagnostics = false;                 ///< the connection's diagnostic line in world (F11)

    // ---- What the game windows show of their own (pages, tabs, what they were opened on) -------
    std::uint64_t disciplines_page = 0;          ///< page of the disciplines window
    std::uint64_t spellbook_page = 0;            ///< the spell book's spread, 0..24
    std::uint8_t actions_tab = 0;                ///< 0 combat, 1 socials, 2 abilities, 3 main
    std::optional<std::uint32_t> open_bag;       ///< the inventory slot of the open bag window
    std::string item_display_name;               ///< what the item display (window 11) shows
    std::optional<std::uint64_t> hotbar_picker;  ///< the hot-bar place being assigned (window 24)
    std::optional<std::uint64_t> ability_slot;   ///< the ability slot being edited (window 25)
    /// The social being edited (window 19); while it exists it takes the keys.
    std::optional<hotbar::Editor> social_editor;

    // ---- Prompts and views over every window -----------------------------------------------
    /// The quantity prompt; while it exists it takes every key and the pointer.
    std::optional<stack_quantity::Request> quantity_prompt;
    /// The Item Details subject; while it exists the view swallows keys (Escape closes it).
    std::optional<item_details::Inspection> item_inspection;
    /// The presses on the inventory's item cells: right (use or inspect) and left (move or drag
    /// to the hot bar), from the button going down until they resolve.
    std::optional<item_use::Press> item_press;
    std::optional<item_use::LeftPress> item_left_press;

    /// Whether a window that takes the pointer and the keyboard from the world is open.
    bool blocks_world() const { return options_open || quantity_prompt.has_value(); }
    /// The options window on its first tab and row.
    void open_options();
    /// Opens window `code`, or closes it when it is the one open.
    void toggle_window(std::uint8_t code) { open_window = open_window == code ? 0 : code; }
};

}  // namespace ov::ui
