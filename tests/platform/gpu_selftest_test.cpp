/*
 * Runs the library self-test in a separate process and passes only when it reports no failed
 * checks.
 */
#include "platform/gpu_selftest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/isolated.hpp"

namespace {

TEST(GpuSelfTest, HeaderMatchesTheLibraryBinary) {
    const auto result = ov::test::run_isolated([] {
        ov::gpu::SelfTestReport r = ov::gpu::run_self_test();
        std::string text;
        for (const auto& f : r.failures) text += "failed: " + f + "\n";
        // On failure the report names the adapter and the number of checks run before listing each
        // failure.
        if (!text.empty()) text = "adapter: " + r.adapter + ", checks run: " + std::to_string(r.checks) + "\n" + text;
        return text;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
