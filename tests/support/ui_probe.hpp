// Looking into what an interface function drew, without a GPU: quads back in pixel coordinates,
// recorded panels, and whether a batch holds exactly the vertices a given drawing call makes.
// Header-only; the test program links ov_ui.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "ui/ui.hpp"

namespace ov::test {

/// A drawing-only interface renderer begun at 1280 x 720 (the reference window size) for each test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        ui = std::move(*r);
        ui->begin(1280, 720);
    }
    std::unique_ptr<ui::UiRenderer> ui;
};

/// One quad of a batch in pixels, with the colours of its top and bottom edges.
struct PixelQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ui::Color top{}, bottom{};
};

inline std::vector<PixelQuad> pixel_quads(const ui::UiRenderer& ui, const ui::VertexList& v) {
    const auto [w, h] = ui.surface;
    auto px = [&](const ui::UiVertex& p) {
        return std::array<float, 2>{(p.pos[0] + 1.0f) * w / 2.0f, (1.0f - p.pos[1]) * h / 2.0f};
    };
    std::vector<PixelQuad> out;
    for (std::size_t i = 0; i + 6 <= v.size(); i += 6) {
        const auto tl = px(v[i]), br = px(v[i + 5]);
        out.push_back({tl[0], tl[1], br[0], br[1], v[i].color, v[i + 5].color});
    }
    return out;
}

inline bool near(float a, float b, float tol = 0.01f) { return std::fabs(a - b) <= tol; }
inline bool near(const ui::Color& a, const ui::Color& b, float tol = 1e-4f) {
    for (int i = 0; i < 4; ++i)
        if (!near(a[i], b[i], tol)) return false;
    return true;
}

/// The quad of `v` covering exactly (x, y, w, h), when there is one (the first such).
inline std::optional<PixelQuad> quad_at(const ui::UiRenderer& ui, const ui::VertexList& v, float x, float y, float w,
                                        float h) {
    for (const auto& q : pixel_quads(ui, v))
        if (near(q.x0, x) && near(q.y0, y) && near(q.x1, x + w) && near(q.y1, y + h)) return q;
    return std::nullopt;
}

/// Whether a panel with this rectangle was drawn since `begin`.
inline bool has_panel(const ui::UiRenderer& ui, float x, float y, float w, float h) {
    return std::any_of(ui.panels.begin(), ui.panels.end(), [&](const std::array<float, 4>& p) {
        return near(p[0], x) && near(p[1], y) && near(p[2], w) && near(p[3], h);
    });
}

/// The top colour of the first quad covering exactly (x, y, w, h): for a panel, its body, whose
/// gradient starts at the fill with each colour channel times 1.16 (its drop shadows are offset).
inline std::optional<ui::Color> panel_top(const ui::UiRenderer& ui, float x, float y, float w, float h) {
    auto q = quad_at(ui, ui.base_verts, x, y, w, h);
    if (!q) return std::nullopt;
    return q->top;
}

/// Whether `list` holds, as one contiguous run, exactly the vertices that `draw` appends to it
/// (compared in clip space to within a hundredth of a pixel). What `draw` appended is removed.
template <class Draw>
bool holds_run(ui::UiRenderer& ui, ui::VertexList& list, Draw&& draw) {
    const std::size_t n = list.size();
    draw();
    const ui::VertexList want(list.begin() + static_cast<std::ptrdiff_t>(n), list.end());
    list.resize(n);
    if (want.empty()) return false;
    const float tol = 0.02f / std::max(ui.surface[0], ui.surface[1]);
    auto same = [&](const ui::UiVertex& a, const ui::UiVertex& b) {
        return near(a.pos[0], b.pos[0], tol) && near(a.pos[1], b.pos[1], tol) && near(a.uv[0], b.uv[0], 1e-6f) &&
               near(a.uv[1], b.uv[1], 1e-6f) && near(a.color, b.color, 1e-6f);
    };
    for (std::size_t start = 0; start + want.size() <= n; start += 6)
        if (std::equal(want.begin(), want.end(), list.begin() + static_cast<std::ptrdiff_t>(start), same)) return true;
    return false;
}

}  // namespace ov::test
