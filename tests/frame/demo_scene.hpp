// The demo content's zone under its sky with a crowd, drawn through the frame's stages on an
// offscreen device at a fixed camera, time and pose: every run draws the same pictures. The frame
// picture test and the frame cost benchmark share it.
//
// Shots: the login screen (the front door's passes and the login screen over them), and the
// courtyard by day (half past ten) and by night (half past eleven) under the demo sky, with or
// without the player and 99 others around the point the camera looks at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/result.hpp"

struct WGPUCommandEncoderImpl;
struct WGPUTextureViewImpl;

namespace ov::gpu {
struct Context;
}
namespace ov::zone {
class ZoneMesh;
}

namespace ov::test {

enum class Shot : std::uint8_t { Login, Day, Night };

class DemoScene {
public:
    /// The scene at `width` x `height` over the demo assets in `assets` (tools/demo_content's
    /// output): the zone, its sky, the player and the crowd, with every renderer and pipeline
    /// used once.
    static Result<std::unique_ptr<DemoScene>> make(const std::filesystem::path& assets, std::uint32_t width,
                                                   std::uint32_t height);
    ~DemoScene();

    /// Records the frame of `shot` (from the renderer state to the interface) into `encoder`,
    /// its picture into `target` (the context's picture format, `width` x `height`).
    void record(Shot shot, bool actors, WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target);
    /// One frame of `shot` into a fresh picture, submitted, awaited and read back: RGBA bytes,
    /// row by row, as stored (sRGB).
    Result<std::vector<std::uint8_t>> picture(Shot shot, bool actors);
    /// Submits the encoder's commands and waits until the device has run them.
    void submit_and_wait(WGPUCommandEncoderImpl* encoder);

    const gpu::Context& gpu() const;
    const zone::ZoneMesh& zone() const;
    /// The camera's view-projection matrix, column-major.
    const float* view_projection() const;
    std::uint32_t width() const;
    std::uint32_t height() const;

    struct Parts;

private:
    DemoScene() = default;
    std::unique_ptr<Parts> p_;
};

}  // namespace ov::test
