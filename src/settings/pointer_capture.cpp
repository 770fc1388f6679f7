/*
 * Carries out the capture handshake for mouse look; the caller keeps the returned flag and passes
 * it back as `captured` on the next call.
 */
#include "settings/pointer_capture.hpp"

#include "common/log.hpp"
#include "platform/window.hpp"

namespace ov::pointer_capture {

bool sync(bool wanted, bool captured, std::array<float, 2> cursor, platform::PointerGrab& window) {
    // Already in the wanted state: no window calls at all, so calling this every frame costs
    // nothing.
    if (wanted == captured) return captured;
    if (wanted) {
        if (!window.lock_pointer() && !window.confine_pointer())
            log::get("ov_client").warn("mouse capture unavailable; using uncaptured relative input");
        window.set_cursor_visible(false);
        return true;
    }
    window.release_pointer();
    if (window.has_keyboard_focus()) window.warp_pointer(cursor[0], cursor[1]);
    window.set_cursor_visible(true);
    return false;
}

}  // namespace ov::pointer_capture
