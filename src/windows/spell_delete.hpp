// The question before a learned spell is deleted from the spell book: a modal dialog over every
// window, drawn while the spell book asks for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

enum class DeleteChoice : std::uint8_t { Keep = 0, Delete = 1, None = 2 };

struct SpellDeleteView {
    std::string_view spell_name;  ///< empty when nothing is selected
    float w = 1, h = 1;
};

/// The surface dimmed, then 480 x 190 centred, titled "Delete learned spell?", with "Keep spell"
/// and "Delete spell".
DeleteChoice spell_delete_confirmation(ui::UiRenderer& ui, const SpellDeleteView& v);

}  // namespace ov::screens
