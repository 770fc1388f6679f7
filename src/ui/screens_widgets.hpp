// The standard widgets every screen and window is built from: the in-world button, the window
// frame, the previous/next selector, the text-fitting and wrapping helpers, and the two widgets
// of the front-door screens (a labelled text field and a large button).
//
// Immediate mode: each call draws into the renderer's current batches and, where the widget reacts
// to the pointer, takes the pending left click by the rule of `ui::UiRenderer::clicked_in` (refused
// under a later window of the previous frame, otherwise taken when it lies in the widget's
// rectangle, edges included). Hovering means the pointer lies in the rectangle, edges included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"

namespace ov::screens {

/// The interface palette shared by the front-door screens and the HUD.
namespace palette {
inline constexpr ui::Color kGold{0.784f, 0.659f, 0.306f, 1.0f};
inline constexpr ui::Color kCream{0.961f, 0.929f, 0.863f, 1.0f};
inline constexpr ui::Color kMuted{0.604f, 0.541f, 0.478f, 1.0f};
inline constexpr ui::Color kBronze{0.353f, 0.29f, 0.227f, 1.0f};  ///< plain borders
inline constexpr ui::Color kDimEdge{0.3f, 0.26f, 0.14f, 1.0f};
inline constexpr ui::Color kFieldFill{0.015f, 0.02f, 0.04f, 0.98f};
inline constexpr ui::Color kPlainFill{0.051f, 0.051f, 0.063f, 0.92f};
inline constexpr ui::Color kRule{0.55f, 0.46f, 0.22f, 0.85f};  ///< the thin rules under titles
inline constexpr ui::Color kTitleWhite{1.0f, 0.965f, 0.875f, 1.0f};
}  // namespace palette

/// Whether the pointer lies in the rectangle, edges included.
bool hovered(const ui::UiRenderer& ui, float x, float y, float w, float h);

/// A framed button with a centred sans label; `active` draws it highlighted. True when it took the
/// click.
bool button(ui::UiRenderer& ui, std::string_view label, bool active, float x, float y, float w, float h);

/// Begins a window (a new layer over everything drawn before, with its rectangle recorded for the
/// next frame's click routing) and draws its frame and serif title. Returns the title's width.
float window(ui::UiRenderer& ui, std::string_view title, float x, float y, float w, float h);

enum class Spin : std::uint8_t { None, Previous, Next };

/// A labelled value between "<" and ">" arrow squares, `w` wide, 48 pixels high with its label.
Spin spinner(ui::UiRenderer& ui, std::string_view label, std::string_view value, float x, float y, float w);

/// Width and height of a front-door field's box.
inline constexpr float kFieldWidth = 362.0f;
inline constexpr float kFieldHeight = 34.0f;

/// A serif label over a 362 x 34 text box 20 pixels below `y`. The text is shown as given (the
/// caller masks secrets), followed by "_" while focused. True when the box took the click.
bool fd_field(ui::UiRenderer& ui, std::string_view label, std::string_view text, bool focused, float x, float y);

/// The large serif-labelled button of the front-door screens; `primary` draws it in gold. True
/// when it took the click.
bool fd_button(ui::UiRenderer& ui, std::string_view label, bool primary, float x, float y, float w, float h);

/// The serif label size of an `fd_button` of height h: 0.46 h, kept within 15..22.
float fd_button_label_size(float h);

/// The text when it fits `max` pixels in the sans face at `size`; otherwise its longest prefix (cut
/// at a character boundary) that fits with "…" appended, and that prefix followed by "…".
std::string fit_text(const ui::UiRenderer& ui, std::string_view text, float size, float max);

/// The text broken into lines no wider than `width` pixels in the sans face at `size` (each
/// newline starts a paragraph; a word wider than the line is broken between characters).
std::vector<std::string> wrap(const ui::UiRenderer& ui, std::string_view text, float size, float width);

/// A thin rule `w` pixels wide with a 3 x 3 gold square at each end, as under the front-door
/// titles: the line at (x, y), the squares at (x - 4, y - 1) and (x + w + 1, y - 1).
void gold_rule(ui::UiRenderer& ui, float x, float y, float w);

/// Serif text whose horizontal centre is `cx`.
void serif_centered(ui::UiRenderer& ui, const ui::Color& color, std::string_view s, float cx, float y, float size);

}  // namespace ov::screens
