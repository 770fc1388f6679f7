// The loggers of the renderers and of the skinned models (shared by their source files).
#pragma once

#include "common/log.hpp"

namespace ov::render {

inline spdlog::logger& render_log() { return log::get("ov_client::render"); }

}  // namespace ov::render

namespace ov::skinned {

inline spdlog::logger& logger() { return log::get("ov_client::skinned"); }

}  // namespace ov::skinned
