// The interface part of the application: the interface renderer and the flags of what the
// interface shows (the open in-world window, the options window and its dragged row, the whole
// interface hidden). The renderer is built with the GPU; tests may give it a drawing-only one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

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
    std::uint32_t disciplines_page = 0;            ///< page of the disciplines window

    /// Whether a window that takes the pointer and the keyboard from the world is open.
    bool blocks_world() const { return options_open; }
    /// The options window on its first tab and row.
    void open_options();
    /// Opens window `code`, or closes it when it is the one open.
    void toggle_window(std::uint8_t code) { open_window = open_window == code ? 0 : code; }
};

}  // namespace ov::ui
