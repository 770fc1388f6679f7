/*
 * The out-of-line special members let the header hold UiRenderer incomplete inside its unique_ptr;
 * open_options also resets the tab and row.
 */
#include "ui/interface_state.hpp"

#include "ui/ui.hpp"

namespace ov::ui {

Interface::Interface() = default;
Interface::~Interface() = default;
Interface::Interface(Interface&&) noexcept = default;
Interface& Interface::operator=(Interface&&) noexcept = default;

void Interface::open_options() {
    options_open = true;
    options_tab = 0;
    options_row = 0;
}

}  // namespace ov::ui
