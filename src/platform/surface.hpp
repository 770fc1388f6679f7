// The window's GPU surface: creation from the Xlib window, the choice of format and present
// mode, configuration, and the per-frame acquire whose failures the event handler treats.
// Include from .cpp files only (GPU header).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "platform/gpu.hpp"
#include "platform/window.hpp"

namespace ov::gpu {

bool is_srgb(WGPUTextureFormat f);

/// The first sRGB format offered, else the first format; Undefined when none is offered.
WGPUTextureFormat choose_format(std::span<const WGPUTextureFormat> offered);

/// With vsync: first-in-first-out. Without: mailbox when offered, else immediate when offered,
/// else first-in-first-out (which every surface supports).
WGPUPresentMode choose_present_mode(std::span<const WGPUPresentMode> offered, bool vsync);

Result<Surface> create_surface(WGPUInstance instance, const platform::XlibHandles& xlib);

struct SurfaceSetup {
    WGPUSurfaceConfiguration config{};           ///< device, format, usage, size, alpha and present mode
    std::vector<WGPUPresentMode> present_modes;  ///< what the surface offers
};

/// Reads the surface's capabilities for the adapter and builds the configuration (render
/// attachment usage, the chosen format and present mode, the first alpha mode, no extra view
/// formats, each side at least 1). The library has no frame-latency setting; its default queue
/// depth applies.
Result<SurfaceSetup> plan_surface(WGPUSurface surface, WGPUAdapter adapter, WGPUDevice device, std::uint32_t width,
                                  std::uint32_t height, bool vsync);

/// Why a frame could not get its swap-chain image.
enum class SurfaceError : std::uint8_t { Timeout, Outdated, Lost, OutOfMemory };

/// The library has no out-of-memory status: its generic error is how that condition arrives.
std::optional<SurfaceError> surface_error(WGPUSurfaceGetCurrentTextureStatus status);

}  // namespace ov::gpu
