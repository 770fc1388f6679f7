// The hot-bar picker (window 24): what one hot-bar place is to hold. For a hot-bar slot, the
// eighteen built-in actions, the eight spell gems, a social to make or edit, or nothing; a combat
// slot takes only a discipline, so its small form leads to the disciplines window instead.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

struct HotbarPickerView {
    std::uint64_t place = 0;  ///< 0..99 a hot-bar slot, 100..107 a combat slot
    float w = 1, h = 1;
};

/// 570 x 470 for a hot-bar slot ("Assign hotbutton {} · Page {}"), 420 x 170 for a combat slot
/// ("Combat button {}", no close box); centred. The first control hit returns its request.
std::optional<UiAction> hotbar_picker(ui::UiRenderer& ui, const HotbarPickerView& v);

}  // namespace ov::screens
