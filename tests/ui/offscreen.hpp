// One interface frame rendered without a window: a GPU device of its own, the interface renderer
// drawing into a texture of the given size in the swap chain's format, and the pixels read back.
// Tests that need pictures (screenshots kept as build artefacts) use it inside an isolated child.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::test {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  ///< row by row, 4 bytes a pixel, as stored (sRGB-encoded)
    bool ui_pass = false;            ///< whether the interface recorded its pass
    std::uint32_t gpu_errors = 0;    ///< errors the device reported outside any call

    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    /// Pixels of a rectangle whose red channel is above `threshold`.
    int count_red_above(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, int threshold) const;
    bool write_png(const std::filesystem::path& path) const;
};

/// A linear RGBA colour the target is cleared to before the interface draws.
using ClearColor = std::array<double, 4>;

/// Clears a width x height sRGB texture to `clear`, draws `draw` with a fresh interface renderer
/// (begun at that size, with the icon sheets of `icons_dir` when it is not empty) over it, and
/// reads the texture back.
Result<Picture> render_offscreen(std::uint32_t width, std::uint32_t height,
                                 const std::function<void(ui::UiRenderer&)>& draw,
                                 const ClearColor& clear = {0.0, 0.0, 0.0, 1.0}, const std::string& icons_dir = {});

/// Where a test keeps a picture: "artefacts" in the build tree.
std::filesystem::path artefact_path(const std::string& file_name);

}  // namespace ov::test
