// Pointer capture for mouse look: grabs and hides the cursor when looking starts and gives it
// back where it was when looking ends. Mouse look itself runs on raw relative motion, so a
// window system that refuses every kind of grab still gets a working (uncaptured) look.
#pragma once

#include <array>

namespace ov::platform {
class PointerGrab;
}

namespace ov::pointer_capture {

/// Brings the window's grab in line with `wanted` and returns the new captured flag. Capturing
/// locks the cursor, or else confines it, or else warns and goes on uncaptured; it always hides
/// the cursor. Releasing ends any grab, puts the cursor back at `cursor` (physical pixels, the
/// position before the capture) when the window has the keyboard focus, and shows it.
bool sync(bool wanted, bool captured, std::array<float, 2> cursor, platform::PointerGrab& window);

}  // namespace ov::pointer_capture
