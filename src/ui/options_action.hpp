// What the options window returns: one tag with a byte, a fraction and an index of payload. The
// window changes nothing; the frame applies the action through the options actions
// (actions/options_input) in the same frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::screens {

struct OptionsAction {
    enum class Tag : std::uint8_t {
        KeyPreset = 0,  ///< a preset button: `byte` 0 the default bindings, 1 the WASD bindings
        Tab = 1,        ///< a tab: `index` 0..4
        SelectRow = 2,  ///< a row's label area or a binding row: `index` its position in the tab
        Toggle = 3,     ///< a toggle: `byte` the row id, `index` its position in the tab
        SetSlider = 4,  ///< a slider clicked or dragged: `byte` the row id, `fraction` 0..1, `index` its position
        None = 255,     ///< nothing happened this frame
    };

    Tag tag = Tag::None;
    std::uint8_t byte = 0;
    float fraction = 0.0f;
    std::size_t index = 0;

    static constexpr OptionsAction none() { return {}; }
    static constexpr OptionsAction key_preset(std::uint8_t preset) { return {Tag::KeyPreset, preset, 0.0f, 0}; }
    static constexpr OptionsAction tab(std::size_t t) { return {Tag::Tab, 0, 0.0f, t}; }
    static constexpr OptionsAction select_row(std::size_t position) { return {Tag::SelectRow, 0, 0.0f, position}; }
    static constexpr OptionsAction toggle(std::uint8_t row, std::size_t position) {
        return {Tag::Toggle, row, 0.0f, position};
    }
    static constexpr OptionsAction set_slider(std::uint8_t row, float fraction, std::size_t position) {
        return {Tag::SetSlider, row, fraction, position};
    }
    bool operator==(const OptionsAction&) const = default;
};

}  // namespace ov::screens
