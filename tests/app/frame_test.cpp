// The frame without a display: the time step runs every frame, and a click made before a frame
// whose image cannot be acquired is still there for the next presented frame.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "platform/surface.hpp"
#include "ui/ui.hpp"

namespace {

using namespace std::chrono_literals;
using ov::app::State;

TEST(Frame, ClicksSurviveAFailedAcquisitionAndLiveForOnePresentedFrame) {
    ov::ManualClock clock;
    State s;
    s.clocks.start(&clock);
    s.clocks.world_clock = 100.0f;
    auto ui = ov::ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(ui);
    s.interface.renderer = std::move(*ui);
    s.input.pointer.left_click = std::array<float, 2>{5.0f, 5.0f};

    s.forced_surface_error = ov::gpu::SurfaceError::Timeout;
    clock.advance(3s);
    EXPECT_EQ(s.render(), ov::gpu::SurfaceError::Timeout);
    EXPECT_NEAR(*s.clocks.world_clock, 101.0f, 1e-3f);  // the time step ran all the same
    EXPECT_DOUBLE_EQ(s.clocks.last_frame_seconds, 3.0);
    EXPECT_TRUE(s.input.pointer.left_click);
    EXPECT_TRUE(s.interface.renderer->serif_verts.empty());  // no interface drawn

    s.forced_surface_error.reset();
    clock.advance(16ms);
    EXPECT_EQ(s.render(), std::nullopt);
    EXPECT_FALSE(s.input.pointer.left_click);
    EXPECT_FALSE(s.interface.renderer->serif_verts.empty());
    EXPECT_FALSE(s.interface.renderer->fg_verts.empty());
}

}  // namespace
