// The frame's transparent draw queue: every renderer appends its visible translucent draws with
// a depth key, and one stable far-to-near sort over all of them decides the blending order, so
// water, glass, foliage cards and translucent actor parts of different renderers blend right.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct WGPURenderPassEncoderImpl;

namespace ov::render {

/// A renderer that can draw one of its queued translucent draws on its own: it binds its
/// transparent pipeline and every group again, since consecutive entries share no state. The
/// world renderer and the skinned renderer are the two kinds.
class TransparentSource {
public:
    virtual void draw_transparent_entry(WGPURenderPassEncoderImpl* pass, std::uint32_t draw,
                                        std::uint32_t instance) const = 0;

protected:
    ~TransparentSource() = default;
};

/// One queued draw. The list lives for one frame and points into renderers that outlive it.
struct TransparentDraw {
    const TransparentSource* source = nullptr;
    std::uint32_t draw = 0;      ///< index in the renderer's draw list
    std::uint32_t instance = 0;  ///< skinned instance; 0 for a world draw
    float depth = 0.0f;          ///< clip-space z / w of the draw's centre; larger is farther
};

/// Lists up to this length are sorted by insertion.
inline constexpr std::size_t kInsertionSortMax = 20;

/// Sorts farthest first under the total order of floats (negative below positive, -0 below +0,
/// infinities at the ends, NaN beyond them by sign); equal depths keep their queueing order.
void sort_transparent(std::span<TransparentDraw> list);

/// Sorts the list and records every entry with its renderer's transparent pipeline.
void draw_transparency(std::span<TransparentDraw> list, WGPURenderPassEncoderImpl* pass);

}  // namespace ov::render
