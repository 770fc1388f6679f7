// The command help card (window 21): the slash commands the client's command line understands,
// one line each, and a last row on what becomes of any other slash word.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

struct HelpRow {
    std::string_view command;
    std::string_view description;
};
/// The card's rows, in order.
extern const std::array<HelpRow, 24> kHelpRows;

struct HelpView {
    float w = 1, h = 1;
};

/// 470 x 430, centred, titled "Help — Commands". Close from the close box.
std::optional<UiAction> help_window(ui::UiRenderer& ui, const HelpView& v);

}  // namespace ov::screens
