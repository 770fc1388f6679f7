#pragma once

namespace ov {

/// The build id logged at start-up and drawn on the front-door screens.
inline constexpr const char* kBuildId = "20261001-260000";

}  // namespace ov
