/*
 * Tests the choice functions behind surface setup: which offered texture format to configure,
 * which present mode follows from the vsync setting, and how a texture-acquire status maps to a
 * SurfaceError or to none.
 */
#include "platform/surface.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ov::gpu;

TEST(SurfaceChoice, FirstSrgbFormatElseFirstFormat) {
    struct Case {
        std::vector<WGPUTextureFormat> offered;
        WGPUTextureFormat expected;
    };
    // The first sRGB format in offered order wins whatever its channel order; with no sRGB format
    // the first format is taken, and an empty list gives Undefined.
    const Case cases[] = {
        // Vulkan offers BGRA sRGB first, OpenGL ES the linear RGBA first.
        {{WGPUTextureFormat_BGRA8UnormSrgb, WGPUTextureFormat_BGRA8Unorm}, WGPUTextureFormat_BGRA8UnormSrgb},
        {{WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb}, WGPUTextureFormat_RGBA8UnormSrgb},
        {{WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_RGBA8Unorm}, WGPUTextureFormat_BGRA8Unorm},
        {{}, WGPUTextureFormat_Undefined},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_format(c.offered), c.expected);
}

TEST(SurfaceChoice, PresentModeFromVsync) {
    using M = std::vector<WGPUPresentMode>;
    const M all = {WGPUPresentMode_Immediate, WGPUPresentMode_Mailbox, WGPUPresentMode_Fifo};
    struct Case {
        M offered;
        bool vsync;
        WGPUPresentMode expected;
    };
    // With vsync the offered set gives Fifo; without it Mailbox is preferred, then Immediate, and
    // Fifo is the fallback, even when nothing is offered, while FifoRelaxed is never chosen here.
    const Case cases[] = {
        {all, true, WGPUPresentMode_Fifo},
        {all, false, WGPUPresentMode_Mailbox},
        {{WGPUPresentMode_Immediate, WGPUPresentMode_Fifo}, false, WGPUPresentMode_Immediate},
        {{WGPUPresentMode_Fifo, WGPUPresentMode_FifoRelaxed}, false, WGPUPresentMode_Fifo},
        {{}, false, WGPUPresentMode_Fifo},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_present_mode(c.offered, c.vsync), c.expected);
}

TEST(SurfaceChoice, AcquireStatusToSurfaceError) {
    // Both success statuses, optimal and suboptimal, mean no error; the generic Error status is
    // reported as OutOfMemory.
    EXPECT_EQ(surface_error(WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal), std::nullopt);
    EXPECT_EQ(surface_error(WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal), std::nullopt);
    EXPECT_EQ(surface_error(WGPUSurfaceGetCurrentTextureStatus_Timeout), SurfaceError::Timeout);
    EXPECT_EQ(surface_error(WGPUSurfaceGetCurrentTextureStatus_Outdated), SurfaceError::Outdated);
    EXPECT_EQ(surface_error(WGPUSurfaceGetCurrentTextureStatus_Lost), SurfaceError::Lost);
    EXPECT_EQ(surface_error(WGPUSurfaceGetCurrentTextureStatus_Error), SurfaceError::OutOfMemory);
}

}  // namespace
