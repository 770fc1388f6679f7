// What the character select and creation screens share: the fills of their two-tone panels and
// the preview image the frame's preview pass renders into a 512 x 640 target.
#pragma once

#include "ui/ui.hpp"

namespace ov::screens {

inline constexpr ui::Color kOuterFill{0.1f, 0.09f, 0.05f, 0.98f};
inline constexpr ui::Color kInnerFill{0.04f, 0.05f, 0.08f, 0.98f};

/// Width over height of the preview image; it keeps this aspect on screen.
inline constexpr float kPreviewAspect = 0.8f;
inline constexpr const char* kPreviewTexture = "char:preview";

}  // namespace ov::screens
