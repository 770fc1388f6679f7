#include <gtest/gtest.h>

#include "platform/gpu_selftest.hpp"

namespace {

// Needs a Vulkan (lavapipe) or OpenGL ES driver; no window.
TEST(GpuSelfTest, HeaderMatchesTheLibraryBinary) {
    ov::gpu::SelfTestReport r = ov::gpu::run_self_test();
    for (const auto& f : r.failures) ADD_FAILURE() << f;
    EXPECT_TRUE(r.ok()) << "adapter: " << r.adapter << ", checks run: " << r.checks;
}

}  // namespace
