/*
 * Orders the queued translucent draws farthest first and replays each one through the renderer
 * that queued it.
 */
#include "render/transparency.hpp"

#include <algorithm>
#include <bit>

namespace ov::render {

namespace {

/// A key whose unsigned order is the total order of floats.
std::uint32_t total_order_key(float f) {
    // Negative floats have all bits flipped, so larger magnitudes get smaller keys; non-negative
    // floats get the sign bit set, so they rank above every negative. For example, -1.0
    // (0xBF800000) maps to 0x407FFFFF and +1.0 (0x3F800000) to 0xBF800000.
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return (bits & 0x8000'0000u) ? ~bits : bits | 0x8000'0000u;
}

bool farther(const TransparentDraw& a, const TransparentDraw& b) {
    return total_order_key(a.depth) > total_order_key(b.depth);
}

}  // namespace

void sort_transparent(std::span<TransparentDraw> list) {
    if (list.size() > kInsertionSortMax) {
        std::stable_sort(list.begin(), list.end(), farther);
        return;
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        const TransparentDraw item = list[i];
        std::size_t j = i;
        // Shifting only while item is strictly farther keeps equal depths in their queueing order,
        // just as stable_sort does.
        for (; j > 0 && farther(item, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = item;
    }
}

void draw_transparency(std::span<TransparentDraw> list, WGPURenderPassEncoderImpl* pass) {
    sort_transparent(list);
    // Entries with no source are skipped.
    for (const auto& entry : list)
        if (entry.source) entry.source->draw_transparent_entry(pass, entry.draw, entry.instance);
}

}  // namespace ov::render
