#include "ui/interface_state.hpp"

#include "ui/ui.hpp"

namespace ov::ui {

Interface::Interface() = default;
Interface::~Interface() = default;
Interface::Interface(Interface&&) noexcept = default;
Interface& Interface::operator=(Interface&&) noexcept = default;

bool Interface::close_topmost() {
    if (options_open) {
        options_open = false;
        options_drag_row.reset();
        return true;
    }
    return false;
}

}  // namespace ov::ui
