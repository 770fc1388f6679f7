// The logger of the GPU context and device code (shared by its source files).
#pragma once

#include "common/log.hpp"

namespace ov::gpu {

inline spdlog::logger& gpu_log() { return log::get("ov_client::render"); }

}  // namespace ov::gpu
