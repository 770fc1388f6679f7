// The application's logger as the frame's stages write to it (shared by their source files).
#pragma once

#include "common/log.hpp"

namespace ov::frame {

inline spdlog::logger& app_log() { return log::get("ov_client"); }

}  // namespace ov::frame
