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
    std::optional<std::uint8_t> options_drag_row;  ///< the options row whose slider is dragged
    bool hidden = false;                           ///< the whole interface is hidden

    /// Whether a window that takes the pointer and the keyboard from the world is open.
    bool blocks_world() const { return options_open; }
    /// Escape closes the topmost thing first; whether it closed something.
    bool close_topmost();
};

}  // namespace ov::ui
