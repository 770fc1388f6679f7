// A glTF 2.0 document as the loaders of this program read it: the parts they use, copied out
// of the glTF reader into plain types, plus bounds-checked accessor reading. Only gltf.cpp
// sees the reader library itself, so this header stays light.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ov::gltf {

/// Largest glTF, buffer, mesh or BSP file read. A converted zone of a few million triangles
/// stays well under a quarter of this; the bound keeps a damaged or hostile file from taking
/// memory without limit.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// glTF component type codes.
inline constexpr int kByte = 5120;
inline constexpr int kUnsignedByte = 5121;
inline constexpr int kShort = 5122;
inline constexpr int kUnsignedShort = 5123;
inline constexpr int kUnsignedInt = 5125;
inline constexpr int kFloat = 5126;

struct BufferView {
    int buffer = -1;
    std::size_t byte_offset = 0;
    std::size_t byte_length = 0;
    std::size_t byte_stride = 0;  ///< 0: tightly packed
};

struct Accessor {
    int buffer_view = -1;  ///< -1: all zeros (before sparse values)
    std::size_t byte_offset = 0;
    int component_type = 0;
    bool normalized = false;
    std::size_t count = 0;
    int components = 0;  ///< 1 scalar, 2, 3, 4 vectors, 16 for MAT4; 0 for MAT2 and MAT3 (never read here)
    struct Sparse {
        std::size_t count = 0;  ///< 0: no sparse storage
        int indices_view = -1;
        std::size_t indices_offset = 0;
        int indices_component_type = 0;
        int values_view = -1;
        std::size_t values_offset = 0;
    } sparse;
};

struct Image {
    std::string uri;  ///< empty when the image lives in a buffer view
    int buffer_view = -1;
};

struct Material {
    std::string name;
    std::string alpha_mode = "OPAQUE";
    double alpha_cutoff = 0.5;
    bool double_sided = false;
    std::array<double, 4> base_color{1.0, 1.0, 1.0, 1.0};
    int base_color_image = -1;  ///< image index of the base-colour texture, -1 none
    int normal_image = -1;      ///< image index of the normal texture, -1 none
    bool has_normal_texture = false;
    bool unlit = false;                 ///< KHR_materials_unlit present
    std::optional<std::string> extras;  ///< the extras as JSON text, when given
};

struct Primitive {
    std::map<std::string, int> attributes;
    int indices = -1;
    int material = -1;
    std::vector<std::map<std::string, int>> targets;
};

struct Mesh {
    std::string name;
    bool has_name = false;  ///< the file gives a "name" (an empty one counts)
    std::vector<Primitive> primitives;
    std::vector<double> weights;
};

struct Node {
    std::string name;
    int mesh = -1;
    std::vector<int> children;
    std::vector<double> matrix;       ///< 16 values column-major, or empty
    std::vector<double> translation;  ///< 3 or empty
    std::vector<double> rotation;     ///< 4 (x, y, z, w) or empty
    std::vector<double> scale;        ///< 3 or empty
    std::vector<double> weights;
};

struct AnimationChannel {
    int sampler = -1;
    int target_node = -1;
    std::string target_path;
};

struct AnimationSampler {
    int input = -1;
    int output = -1;
    std::string interpolation = "LINEAR";
};

struct Animation {
    std::string name;
    std::vector<AnimationChannel> channels;
    std::vector<AnimationSampler> samplers;
};

struct Scene {
    std::vector<int> nodes;
};

struct Skin {
    std::vector<int> joints;         ///< node indices, as stored (not checked against the node list)
    int inverse_bind_matrices = -1;  ///< accessor index, -1 when the skin gives none
};

/// The folders whose files an asset may name as its buffers and textures: the assets folder the
/// client was given and the folders given beside it (a character-model folder, the start-up zone
/// or model named from elsewhere). Each is held in canonical form; one that does not resolve is
/// left out. A file is held when it lies inside one of them (`inside`), whatever the folder of
/// the asset that names it: zones share buffers and textures through folders beside theirs.
class AssetFolders {
public:
    AssetFolders() = default;
    AssetFolders(std::initializer_list<std::filesystem::path> folders);

    /// Adds a folder, unless it does not resolve or lies inside one already held.
    void add(const std::filesystem::path& folder);
    bool holds(const std::filesystem::path& path) const;
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

private:
    std::vector<std::filesystem::path> folders_;
};

struct Document {
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<BufferView> buffer_views;
    std::vector<Accessor> accessors;
    std::vector<Image> images;
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    std::vector<Node> nodes;
    std::vector<Animation> animations;
    std::vector<Scene> scenes;
    std::vector<Skin> skins;
    int default_scene = -1;
    std::filesystem::path base_dir;  ///< canonical directory of the file
    AssetFolders folders;            ///< where the files it names must lie

    /// Values (elements x components) that reads of accessors without a buffer view, or with
    /// sparse values, may still give, over all reads together. Such an accessor holds millions
    /// of zeros in a few bytes, and one accessor can be used by any number of primitives or
    /// animation channels: the budget keeps a small file from making the loaders allocate
    /// gigabytes. A read that would pass it gives nothing and sets `over_budget`.
    mutable std::uint64_t values_left = 0;
    mutable bool over_budget = false;
};

/// A document's read budget for values that are not in its buffers.
inline constexpr std::uint64_t kMaxMadeUpValues = std::uint64_t{1} << 22;

/// The error text of a loader whose document ran out of its read budget.
std::string over_budget_text();

/// Reads a ".gltf" or ".glb" file (chosen by its first bytes) with its buffers. Error texts:
/// "open gltf: {}", "resolve glTF directory {}: {}", "read {:?}: {}", "glb has no blob".
/// Buffers given as "data:" URIs are treated as file names, like every other buffer URI; a
/// buffer URI is joined to the glTF's own directory and the file must lie inside `folders`
/// ("read {:?}: outside the asset folder" otherwise). Images are never opened.
Result<Document> load(const std::string& path, const AssetFolders& folders);

/// Base-colour textures a loader left out because they lie outside the document's folders.
struct RefusedTextures {
    std::size_t count = 0;
    std::filesystem::path first;
};

/// A material's base-colour texture file: the URI of its image, percent-decoded and joined to the
/// document's directory, when the image is given by URI and the file lies inside the document's
/// folders. A file outside them is counted in `refused` (the first one kept) and not used. The
/// file is not opened here.
std::optional<std::filesystem::path> base_color_file(const Document& doc, const Material& material,
                                                     RefusedTextures& refused);

/// One warning on `target` for the textures a loader refused, naming the first: "{what} {:?}: {}
/// texture(s) outside the asset folders not used (first {:?})"; nothing when none was.
void warn_refused(std::string_view target, std::string_view what, std::string_view model,
                  const RefusedTextures& refused);

/// Accessor reads. Each gives nothing when the accessor is missing, has a component type or
/// count not in the accepted set, or points outside its buffer. Normalized integer types
/// convert to [0, 1]; sparse values are applied.
std::optional<std::vector<std::array<float, 3>>> read_vec3(const Document& doc, int accessor);
/// Texture coordinates: float, normalized u8 or u16, 2 components.
std::optional<std::vector<std::array<float, 2>>> read_uv(const Document& doc, int accessor);
/// Colours: float, normalized u8 or u16, 3 components (alpha 1) or 4.
std::optional<std::vector<std::array<float, 4>>> read_color(const Document& doc, int accessor);
/// Index data: u8, u16 or u32 scalars.
std::optional<std::vector<std::uint32_t>> read_indices(const Document& doc, int accessor);
/// Scalars as floats: float, or any integer type (normalized or not); used for key times
/// and morph weights.
std::optional<std::vector<float>> read_scalars(const Document& doc, int accessor);
/// Four floats per element, float components only (tangents).
std::optional<std::vector<std::array<float, 4>>> read_vec4(const Document& doc, int accessor);
/// Rotation quaternions (x, y, z, w): float, or normalized signed/unsigned 8- and 16-bit.
std::optional<std::vector<std::array<float, 4>>> read_rotations(const Document& doc, int accessor);
/// Skin weights: float, normalized u8 or u16, 4 components.
std::optional<std::vector<std::array<float, 4>>> read_weights(const Document& doc, int accessor);
/// Skin joint indices: u8 or u16 (not normalized), 4 components.
std::optional<std::vector<std::array<std::uint16_t, 4>>> read_joints(const Document& doc, int accessor);
/// 4x4 float matrices, column-major as stored (inverse bind matrices).
std::optional<std::vector<std::array<float, 16>>> read_mat4(const Document& doc, int accessor);

/// How many elements an accessor with `components` components of one of `types` (integer types
/// only when normalized, if asked) gives as floats, checked without reading anything: nothing
/// when the accessor is missing, of another shape, or points outside its buffer.
std::optional<std::size_t> float_count(const Document& doc, int accessor, int components,
                                       std::initializer_list<int> types, bool need_normalized_ints);
/// One readable float attribute, for loaders that fill their vertices a block at a time from
/// several attributes: where its elements lie and how each converts to floats (normalized
/// integer types to [0, 1]).
struct FloatReader {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;  ///< bytes from one element to the next
    std::size_t count = 0;
    int component_type = kFloat;
    int components = 0;
    bool normalized = false;

    /// Elements first .. first + n - 1 (below count) as floats: element k's components at
    /// out + k * out_stride (in bytes).
    void copy(std::size_t first, std::size_t n, std::byte* out, std::size_t out_stride) const;
};

/// A reader for an accessor of `components` components of one of `types`: over the buffer
/// itself when the accessor is plain (a buffer view of float, u8 or u16 data, no sparse values),
/// else over its values read into `storage`. Nothing when the accessor cannot be read.
std::optional<FloatReader> float_reader(const Document& doc, int accessor, int components,
                                        std::initializer_list<int> types, bool need_normalized_ints,
                                        std::vector<float>& storage);

/// Appends an index accessor's values (u8, u16 or u32 scalars) plus `add`, in u32 arithmetic.
/// Gives the largest value read (0 for none), or nothing (with `out` unchanged) when the
/// accessor cannot be read.
std::optional<std::uint32_t> append_indices(const Document& doc, int accessor, std::vector<std::uint32_t>& out,
                                            std::uint32_t add);

/// Percent-decodes URI text (RFC 3986); the bytes are then taken as UTF-8 with invalid
/// sequences replaced by U+FFFD.
std::string percent_decode(std::string_view uri);

/// The URI percent-decoded and joined to `dir`.
std::filesystem::path join_uri(const std::filesystem::path& dir, std::string_view uri);

/// Whether `path` (a URI joined to a canonical directory) names something inside `dir`, which
/// must be a canonical directory: its ".." steps (percent-encoded ones included, since the URI
/// is decoded first) taken, it lies under `dir`, and no symbolic link leads out. A file an asset
/// names is read only when it passes, so a glTF cannot make the program read files elsewhere.
bool inside(const std::filesystem::path& dir, const std::filesystem::path& path);

/// Whether a URI from material extras may be used as a file: it does not begin with "data:"
/// holds no "://", `joined` lies inside `folders` and is an existing regular file.
bool usable_file_uri(std::string_view uri, const AssetFolders& folders, const std::filesystem::path& joined);

/// A text in double quotes with '"', '\' and control characters escaped, as logs and error
/// texts show paths.
std::string debug_quoted(std::string_view text);

/// Reads a whole regular file of at most kMaxFileBytes; the error text is the system's message,
/// "not a regular file" or "file larger than 1073741824 bytes".
Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

/// The error text of a file named by an asset that lies outside the asset's directory.
inline constexpr const char* kOutsideAssets = "outside the asset folder";

/// Whether a loader's error is a refusal by the rules above (a file the asset names lies outside
/// the asset folders, or its accessors ran out of the read budget) rather than a missing or
/// damaged file.
bool refused(std::string_view loader_error);

}  // namespace ov::gltf
