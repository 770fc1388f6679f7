// The immediate-mode interface renderer. Each frame: `begin` with the surface size, drawing calls
// that append quads to the current batches in painter's order (`begin_layer`/`begin_window` put
// later drawing over everything earlier), then one `flush` that records the "ui pass".
//
// The drawing half (batches, text, shapes, click routing) needs no GPU, so it can be exercised on
// its own (`create_cpu_only`); `create` adds the GPU objects. The GPU header stays out of here.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "settings/character_actions.hpp"
#include "settings/pointer_input.hpp"
#include "ui/font.hpp"

struct WGPUDeviceImpl;
struct WGPUCommandEncoderImpl;
struct WGPUTextureViewImpl;
namespace ov::gpu {
struct Context;
}

namespace ov::ui {

using Color = std::array<float, 4>;

/// The vertex of every interface quad: clip-space position, uv in the batch's texture, colour.
struct UiVertex {
    std::array<float, 2> pos{};
    std::array<float, 2> uv{};
    Color color{};
};
static_assert(sizeof(UiVertex) == 32);

using VertexList = std::vector<UiVertex>;
/// Vertex lists of named textures, by key.
using TexturedLists = std::map<std::string, VertexList, std::less<>>;

/// One closed layer: its batches as they stood when the next layer began.
struct UiLayer {
    VertexList skin_verts, base_verts, fg_verts, serif_verts;
    TexturedLists textured;
};

/// A window begun in a frame; `layer` is the number of closed layers right after it began.
struct WindowRect {
    std::size_t layer = 0;
    float x = 0, y = 0, w = 0, h = 0;
};

/// What a hot-bar drag source would drag or activate.
using HotbarSource = hotbar::Source;

struct HotSource {
    float x = 0, y = 0, w = 0, h = 0;
    std::size_t layer = 0;
    HotbarSource source;
};

struct ItemSource {
    float x = 0, y = 0, w = 0, h = 0;
    std::size_t layer = 0;
    std::array<std::uint32_t, 2> ids{};
};

/// The texture a collected draw is made with.
enum class DrawTexture : std::uint8_t { Skin, Sans, Serif, Named };

/// One draw of a flush: a non-empty vertex list and its texture.
struct UiDraw {
    DrawTexture texture = DrawTexture::Sans;
    std::string_view key;  ///< the named texture's key (Named only)
    const VertexList* verts = nullptr;
};

struct TextureBinding;  // the GPU bind group of a named texture (ui_gpu.cpp)
struct UiGpu;           // pipeline, atlases, sampler (ui_gpu.cpp)

/// A line of a tooltip.
struct TooltipLine {
    std::string text;
    Color color{};
};

class UiRenderer {
public:
    /// Builds the atlases, the GPU objects (drawing in the context's picture format) and the
    /// named textures of the icons directory (none when it is empty). Fails with "font" when a
    /// stored face cannot be parsed.
    static Result<std::unique_ptr<UiRenderer>> create(const gpu::Context& gpu, const std::string& icons_dir);
    /// The same with atlases built beforehand (`build_interface_atlases`, on another thread).
    static Result<std::unique_ptr<UiRenderer>> create(const gpu::Context& gpu, const std::string& icons_dir,
                                                      Result<InterfaceAtlases> atlases);
    /// The drawing half only: atlases and glyph tables, no GPU objects; `flush` records nothing.
    static Result<std::unique_ptr<UiRenderer>> create_cpu_only();

    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // ---- Frame and layers ----------------------------------------------------------------
    /// Begins a frame whose widgets read and take the clicks of `pointer`: the application's one
    /// pointer, bound for the frame and never copied.
    void begin(std::uint32_t width, std::uint32_t height, input::Pointer& pointer);
    /// Begins a frame on the renderer's own pointer (the renderer drawn alone: tests, tools).
    void begin(std::uint32_t width, std::uint32_t height);
    void begin_layer();
    void begin_window(float x, float y, float w, float h);
    /// Records the "ui pass" over `target` when anything was drawn; returns whether it did.
    bool flush(WGPUDeviceImpl* device, WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target);
    /// The draws a flush makes, in order: every closed layer, then the current batches.
    std::vector<UiDraw> collect_draws() const;

    // ---- Named textures --------------------------------------------------------------------
    void register_texture(WGPUDeviceImpl* device, const std::string& key, WGPUTextureViewImpl* view);
    bool has_texture(std::string_view key) const { return textures.find(key) != textures.end(); }
    void image(const std::string& key, float x, float y, float w, float h);

    // ---- Text --------------------------------------------------------------------------------
    float text(const Color& color, std::string_view s, float x, float y, float size);
    float text_serif(const Color& color, std::string_view s, float x, float y, float size);
    void text_centered(const Color& color, std::string_view s, float x, float y, float size);
    float measure(std::string_view s, float size) const;
    float measure_serif(std::string_view s, float size) const;

    // ---- Shapes and icons --------------------------------------------------------------------
    void rect(const Color& color, float x, float y, float w, float h);
    void rect_fg(const Color& color, float x, float y, float w, float h);
    void panel(const Color& fill, const Color& edge, float x, float y, float w, float h);
    void bar(const Color& track, const Color& fill, float x, float y, float w, float h, float fraction);
    void tooltip(const std::vector<TooltipLine>& lines, float x, float y);
    void icon(std::string key, std::uint8_t cell, float x, float y, float size);
    void item_icon(std::uint32_t id, float x, float y, float size);

    // ---- Pointer routing ---------------------------------------------------------------------
    /// Takes the pending left click when it lies in the rectangle (edges included) and no window
    /// of the previous frame begun above the current layer covers it.
    bool clicked_in(float x, float y, float w, float h);
    /// The same rule for the pending right click (slots that react to the right button).
    bool right_clicked_in(float x, float y, float w, float h);
    /// Whether a point is under a window of the previous frame begun after the current layer.
    bool covered(float px, float py) const;
    std::optional<HotbarSource> hot_source_at(float px, float py) const;
    std::optional<std::array<std::uint32_t, 2>> item_source_at(float px, float py) const;
    bool pointer_over_ui(float px, float py) const;
    /// The number of closed layers: the layer a widget drawn now belongs to.
    std::size_t layer_count() const { return layers.size(); }

    // ---- Frame data (read and written by the frame, the event handler and the widgets) -------
    VertexList skin_verts, base_verts, fg_verts, serif_verts;
    TexturedLists textured;
    std::vector<UiLayer> layers;
    std::vector<WindowRect> windows;
    std::vector<WindowRect> prev_windows;
    std::vector<std::array<float, 4>> panels;
    std::vector<HotSource> hot_sources;
    std::vector<ItemSource> item_sources;

    /// Named textures; a null binding marks a key registered without a GPU (drawing-only use).
    std::map<std::string, std::shared_ptr<TextureBinding>, std::less<>> textures;

    GlyphTable glyphs, serif_glyphs;
    std::array<float, 2> white_uv{1.0f / 256.0f, 1.0f / 256.0f};
    float ascent = 0.0f, serif_ascent = 0.0f;
    std::array<float, 2> surface{1.0f, 1.0f};

    /// The pointer of the current frame (see `begin`): its position and the pending clicks.
    input::Pointer& pointer() { return *pointer_; }
    const input::Pointer& pointer() const { return *pointer_; }

    /// Appends one quad (six vertices) with a uv rectangle and one colour top and bottom.
    void quad(VertexList& out, float x0, float y0, float x1, float y1, const std::array<float, 4>& uv, const Color& top,
              const Color& bottom);

private:
    UiRenderer();
    /// Takes the glyph tables and ascenders of the two faces.
    void adopt_fonts(Atlas& sans, Atlas& serif);
    void solid(VertexList& out, const Color& c, float x0, float y0, float x1, float y1) {
        quad(out, x0, y0, x1, y1, {white_uv[0], white_uv[1], white_uv[0], white_uv[1]}, c, c);
    }

    /// Empties the lists of one layer, keeping their capacity.
    static void clear_lists(VertexList& skin, VertexList& base, VertexList& fg, VertexList& serif, TexturedLists& tex);
    /// Exchanges the current lists with a layer's.
    void swap_lists(UiLayer& other);

    std::unique_ptr<UiGpu> gpu_;
    /// Layers of earlier frames, emptied, whose lists the next layers reuse.
    std::vector<UiLayer> spare_layers_;
    input::Pointer own_pointer_;
    input::Pointer* pointer_ = &own_pointer_;
};

/// Each colour channel times f, capped at 1; alpha unchanged.
Color scale(const Color& c, float f);

}  // namespace ov::ui
