/*
 * Builds the window's GPU surface and the settings it is configured with. create_surface chains an
 * Xlib window source into a surface descriptor. plan_surface reads the surface's capabilities for
 * one adapter, chooses a format through choose_format and a present mode through
 * choose_present_mode, and returns a configuration for the caller to apply; the device must exist
 * first because the configuration carries it. surface_error turns each per-frame acquire status
 * into no error or into one of the client's error values.
 */
#include "platform/surface.hpp"

#include <algorithm>

namespace ov::gpu {

bool is_srgb(WGPUTextureFormat f) {
    return f == WGPUTextureFormat_RGBA8UnormSrgb || f == WGPUTextureFormat_BGRA8UnormSrgb;
}

WGPUTextureFormat choose_format(std::span<const WGPUTextureFormat> offered) {
    for (auto f : offered)
        if (is_srgb(f)) return f;
    // Reached only when no sRGB format is offered. For example, {RGBA8Unorm, BGRA8Unorm} yields
    // RGBA8Unorm, and an empty list yields Undefined, which plan_surface reports as a failure.
    return offered.empty() ? WGPUTextureFormat_Undefined : offered.front();
}

WGPUPresentMode choose_present_mode(std::span<const WGPUPresentMode> offered, bool vsync) {
    // With vsync on, the offered list is not read at all.
    if (vsync) return WGPUPresentMode_Fifo;
    auto has = [&](WGPUPresentMode m) { return std::find(offered.begin(), offered.end(), m) != offered.end(); };
    if (has(WGPUPresentMode_Mailbox)) return WGPUPresentMode_Mailbox;
    if (has(WGPUPresentMode_Immediate)) return WGPUPresentMode_Immediate;
    return WGPUPresentMode_Fifo;
}

Result<Surface> create_surface(WGPUInstance instance, const platform::XlibHandles& xlib) {
    WGPUSurfaceSourceXlibWindow source{};
    source.chain.sType = WGPUSType_SurfaceSourceXlibWindow;
    source.display = xlib.display;
    source.window = xlib.window;
    WGPUSurfaceDescriptor desc{};
    desc.nextInChain = &source.chain;
    desc.label = sv("surface");
    Surface surface(wgpuInstanceCreateSurface(instance, &desc));
    if (!surface) return fail("cannot create a surface for the window");
    return surface;
}

Result<SurfaceSetup> plan_surface(WGPUSurface surface, WGPUAdapter adapter, WGPUDevice device, std::uint32_t width,
                                  std::uint32_t height, bool vsync) {
    WGPUSurfaceCapabilities caps{};
    if (wgpuSurfaceGetCapabilities(surface, adapter, &caps) != WGPUStatus_Success)
        return fail("cannot read the surface's capabilities");
    SurfaceSetup s;
    std::span<const WGPUTextureFormat> formats(caps.formats, caps.formatCount);
    std::span<const WGPUPresentMode> modes(caps.presentModes, caps.presentModeCount);
    // Copied into the result because the capability arrays are released a few steps below; the
    // present-mode choice reads this copy, not caps.
    s.present_modes.assign(modes.begin(), modes.end());
    WGPUTextureFormat format = choose_format(formats);
    // Read before the free for the same reason. A surface that lists no alpha mode falls back to
    // Auto.
    WGPUCompositeAlphaMode alpha = caps.alphaModeCount ? caps.alphaModes[0] : WGPUCompositeAlphaMode_Auto;
    wgpuSurfaceCapabilitiesFreeMembers(caps);
    // Checked only after the free, so this early return does not leave the capability arrays
    // allocated.
    if (format == WGPUTextureFormat_Undefined) return fail("the surface offers no format");
    s.config.device = device;
    s.config.format = format;
    s.config.usage = WGPUTextureUsage_RenderAttachment;
    // A zero side, such as width 0 and height 480 from a collapsed window, becomes 1 by 480, so
    // the configuration never asks for an empty texture.
    s.config.width = std::max<std::uint32_t>(width, 1);
    s.config.height = std::max<std::uint32_t>(height, 1);
    s.config.alphaMode = alpha;
    s.config.presentMode = choose_present_mode(s.present_modes, vsync);
    return s;
}

std::optional<SurfaceError> surface_error(WGPUSurfaceGetCurrentTextureStatus status) {
    switch (status) {
        case WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal:
        case WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal:
            return std::nullopt;
        case WGPUSurfaceGetCurrentTextureStatus_Timeout:
            return SurfaceError::Timeout;
        case WGPUSurfaceGetCurrentTextureStatus_Outdated:
            return SurfaceError::Outdated;
        case WGPUSurfaceGetCurrentTextureStatus_Lost:
            return SurfaceError::Lost;
        // Error lands here, and so does any status not listed above, including 0.
        default:
            return SurfaceError::OutOfMemory;
    }
}

}  // namespace ov::gpu
