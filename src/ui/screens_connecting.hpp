// The full-screen overlay shown instead of the phase's screens while a connection is being made
// and after it failed: what the connection says about itself, a step counter with progress bars
// while it runs, and once it failed the error with "Retry" and "Back to login". It draws into the
// current layer (its opaque backdrop covers the whole surface) and changes no state.
#pragma once

#include <cstdint>
#include <string_view>

#include "net/connect_state.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

enum class ConnectChoice : std::uint8_t { None, Retry, BackToLogin };

/// The overlay for `progress` on a w x h surface, with the build id in its footer. Always None
/// while the connection runs.
ConnectChoice connecting(ui::UiRenderer& ui, const connect::Progress& progress, std::string_view build_id, float w,
                         float h);

}  // namespace ov::screens
