// The one translation unit that sees the glTF reader library. It parses the document, reads
// buffers through our own file reader (so every buffer URI, "data:" ones included, names a
// file), never decodes images (textures are decoded by the program, and a DDS image would
// otherwise fail the whole load), and copies what the loaders use into gltf::Document.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include "world/gltf.hpp"

// The JSON library before the glTF library, which includes it with hidden visibility: this
// file's own JSON reading then sees the JSON types as every other file does.
// clang-format off
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <type_traits>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/prefault.hpp"
#include "common/read_file.hpp"
#include "common/utf8.hpp"

namespace ov::gltf {
namespace {

// Accessors without a buffer view allocate their zeros; this bounds that allocation (in
// elements, and in values for the 16-component matrices).
constexpr std::size_t kMaxViewlessElements = std::size_t{1} << 24;

// Handed to the glTF reader's file callbacks as their user pointer. It keeps the first failed
// buffer read, so `load` can name that file instead of returning the library's own error text.
struct ReadFailure {
    const AssetFolders& folders;                               // where buffer files must lie
    std::optional<std::pair<std::string, std::string>> first;  // path, error text
};

// Reports success without filling the image, so images stay undecoded and their format can never
// fail the load.
bool no_image_load(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                   void*) {
    return true;
}

// The read is the only check: a file that does not exist fails in `fs_read`, whose error text is
// then recorded in `ReadFailure`.
bool fs_exists(const std::string&, void*) { return true; }  // the read reports a missing file
// No expansion: the path reaches `fs_read` exactly as the library built it.
std::string fs_expand(const std::string& path, void*) { return path; }
// Nothing is ever written through the reader.
bool fs_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// A path outside the asset folders fails with `kOutsideAssets` without being opened. Only the
// first failure is recorded, but every failure still sets the library's `err`.
bool fs_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* failure = static_cast<ReadFailure*>(user);
    auto bytes =
        failure->folders.holds(path) ? read_file(path) : Result<std::vector<std::uint8_t>>(fail(kOutsideAssets));
    if (!bytes) {
        if (!failure->first) failure->first = std::make_pair(path, bytes.error());
        if (err) *err = bytes.error();
        return false;
    }
    *out = std::move(bytes.value());
    return true;
}

// Turns multi-line library text into one line. Example: "a\nb\n\r" becomes "a;b".
std::string trim_message(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ';';
    return s;
}

// The library leaves the stored text empty when a material has no extras, so empty is treated as
// none.
std::optional<std::string> extras_text(const std::string& stored) {
    if (stored.empty()) return std::nullopt;
    return stored;
}

// Copies what the loaders read into a `Document`, keeping the library's indices as given, -1 for
// absent included. Buffer bytes are moved out of the model, not copied.
Document convert(tinygltf::Model& m) {
    Document d;
    d.buffers.reserve(m.buffers.size());
    for (auto& b : m.buffers) d.buffers.push_back(std::move(b.data));
    for (const auto& v : m.bufferViews) d.buffer_views.push_back({v.buffer, v.byteOffset, v.byteLength, v.byteStride});
    for (const auto& a : m.accessors) {
        Accessor out;
        out.buffer_view = a.bufferView;
        out.byte_offset = a.byteOffset;
        out.component_type = a.componentType;
        out.normalized = a.normalized;
        out.count = a.count;
        // Accessor types other than these get 0 components. Callers always ask for 1, 2, 3, 4 or
        // 16, so reads of such accessors are refused.
        switch (a.type) {
            case TINYGLTF_TYPE_SCALAR:
                out.components = 1;
                break;
            case TINYGLTF_TYPE_VEC2:
                out.components = 2;
                break;
            case TINYGLTF_TYPE_VEC3:
                out.components = 3;
                break;
            case TINYGLTF_TYPE_VEC4:
                out.components = 4;
                break;
            case TINYGLTF_TYPE_MAT4:
                out.components = 16;
                break;
            default:
                out.components = 0;
                break;
        }
        // With a sparse count of zero, the sparse fields keep the `Accessor` defaults and the
        // accessor is read as dense.
        if (a.sparse.isSparse && a.sparse.count > 0) {
            out.sparse.count = static_cast<std::size_t>(a.sparse.count);
            out.sparse.indices_view = a.sparse.indices.bufferView;
            // A negative offset becomes SIZE_MAX, which `view_span` then refuses as lying past the
            // end of any view.
            out.sparse.indices_offset =
                a.sparse.indices.byteOffset < 0 ? SIZE_MAX : std::size_t(a.sparse.indices.byteOffset);
            out.sparse.indices_component_type = a.sparse.indices.componentType;
            out.sparse.values_view = a.sparse.values.bufferView;
            out.sparse.values_offset =
                a.sparse.values.byteOffset < 0 ? SIZE_MAX : std::size_t(a.sparse.values.byteOffset);
        }
        d.accessors.push_back(out);
    }
    for (const auto& img : m.images) d.images.push_back({img.uri, img.bufferView});
    // Maps a texture index to its image source. It gives -1 for a texture index out of range, and
    // may also give the library's own -1 for a texture without a source.
    auto image_of = [&](int texture) -> int {
        if (texture < 0 || static_cast<std::size_t>(texture) >= m.textures.size()) return -1;
        return m.textures[static_cast<std::size_t>(texture)].source;
    };
    for (const auto& mat : m.materials) {
        Material out;
        out.name = mat.name;
        out.alpha_mode = mat.alphaMode;
        out.alpha_cutoff = mat.alphaCutoff;
        out.double_sided = mat.doubleSided;
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        // A base colour factor of any other length leaves the `Material`'s default colour.
        if (f.size() == 4) out.base_color = {f[0], f[1], f[2], f[3]};
        out.base_color_image = image_of(mat.pbrMetallicRoughness.baseColorTexture.index);
        // Records that a normal texture is named, even when `normal_image` cannot be resolved.
        out.has_normal_texture = mat.normalTexture.index >= 0;
        out.normal_image = image_of(mat.normalTexture.index);
        out.unlit = mat.extensions.count("KHR_materials_unlit") > 0;
        out.extras = extras_text(mat.extras_json_string);
        d.materials.push_back(std::move(out));
    }
    for (const auto& mesh : m.meshes) {
        Mesh out;
        out.name = mesh.name;
        // Provisional: the library cannot tell an absent name from an empty one, and
        // `mark_empty_mesh_names` corrects this after conversion.
        out.has_name = !mesh.name.empty();
        out.weights = mesh.weights;
        for (const auto& p : mesh.primitives) {
            Primitive prim;
            prim.attributes.insert(p.attributes.begin(), p.attributes.end());
            prim.indices = p.indices;
            prim.material = p.material;
            for (const auto& t : p.targets) prim.targets.emplace_back(t.begin(), t.end());
            out.primitives.push_back(std::move(prim));
        }
        d.meshes.push_back(std::move(out));
    }
    for (const auto& n : m.nodes)
        d.nodes.push_back({n.name, n.mesh, n.children, n.matrix, n.translation, n.rotation, n.scale, n.weights});
    for (const auto& a : m.animations) {
        Animation out;
        out.name = a.name;
        for (const auto& c : a.channels) out.channels.push_back({c.sampler, c.target_node, c.target_path});
        for (const auto& s : a.samplers) out.samplers.push_back({s.input, s.output, s.interpolation});
        d.animations.push_back(std::move(out));
    }
    for (const auto& s : m.scenes) d.scenes.push_back({s.nodes});
    for (const auto& s : m.skins) d.skins.push_back({s.joints, s.inverseBindMatrices});
    d.default_scene = m.defaultScene;
    return d;
}

// The prefix check is case-sensitive and applies to the raw, undecoded URI.
bool is_data_uri(std::string_view uri) { return uri.size() >= 5 && uri.substr(0, 5) == "data:"; }

/// The JSON text of a ".gltf" file, or the JSON chunk of a ".glb" one (empty when it has none).
std::string_view json_text(const std::vector<std::uint8_t>& bytes, bool binary) {
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    if (!binary) return {chars, bytes.size()};
    // header: magic, version, length; then chunk 0: u32 length, u32 type "JSON", data
    if (bytes.size() < 20) return {};
    std::uint32_t length = 0;
    // The chunk length is copied in host byte order. On a little-endian host this matches the
    // file's little-endian layout.
    std::memcpy(&length, bytes.data() + 12, 4);
    // Since the size is at least 20, `size - 20` cannot wrap. Example: a 100-byte file claiming a
    // 90-byte chunk has 90 > 80 and gets nothing.
    if (std::memcmp(bytes.data() + 16, "JSON", 4) != 0 || length > bytes.size() - 20) return {};
    return {chars + 20, length};
}

/// The glTF library gives an absent mesh name as an empty one; the file says which it is.
void mark_empty_mesh_names(std::string_view json_text, std::vector<Mesh>& meshes) {
    // Most documents name every mesh, so the JSON is parsed a second time only when some name came
    // back empty.
    if (std::none_of(meshes.begin(), meshes.end(), [](const Mesh& m) { return m.name.empty(); })) return;
    auto parsed = json::parse(json_text);
    if (!parsed || !parsed->value.is_object()) return;
    auto it = parsed->value.find("meshes");
    if (it == parsed->value.end() || !it->is_array()) return;
    for (std::size_t i = 0; i < meshes.size() && i < it->size(); ++i) {
        const auto& m = (*it)[i];
        // The key only has to be present: "name": "" also counts as named. Meshes are matched to
        // array entries by position.
        if (m.is_object() && m.contains("name")) meshes[i].has_name = true;
    }
}

}  // namespace

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
    // The error text includes the limit, so every oversized file reports the same message.
    return read_file::bytes(path.string(), kMaxFileBytes,
                            "file larger than " + std::to_string(kMaxFileBytes) + " bytes");
}

// Reads the whole file and resolves its directory. The library then parses it, reading buffers
// through `fs_read` within the asset folders. Buffers whose URI starts with "data:" are re-read as
// files, the result is converted, and the document's read budget is reset.
Result<Document> load(const std::string& path, const AssetFolders& folders) {
    auto file = read_file(path);
    if (!file) return fail("open gltf: " + file.error());
    // The library's memory loaders take the size as an unsigned int, so a file that does not fit
    // is refused before the cast below.
    if (file->size() >= std::numeric_limits<unsigned int>::max()) return fail("open gltf: file too large");

    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, which would fail `canonical`; "." resolves it to the
    // working directory.
    if (parent.empty()) parent = ".";
    std::error_code ec;
    std::filesystem::path base = std::filesystem::canonical(parent, ec);
    if (ec) return fail("resolve glTF directory " + path + ": " + ec.message());

    // The reader keeps a pointer to `failure`, so it must live until the load ends.
    ReadFailure failure{folders, std::nullopt};
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(no_image_load, nullptr);
    reader.SetFsCallbacks({fs_exists, fs_expand, fs_read, fs_write, &failure});
    // Needed for `extras_json_string` to be filled, which `extras_text` reads.
    reader.SetStoreOriginalJSONForExtrasAndExtensions(true);

    tinygltf::Model model;
    std::string err, warn;
    const auto& bytes = file.value();
    // Binary only when the file starts with the magic "glTF"; anything else is parsed as JSON
    // text.
    bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // The glTF library turns extras and extensions into its own values recursively: a deeply
    // nested document would run it off the end of the stack. Only the JSON is walked: the
    // binary chunk of a ".glb" holds bytes that merely look like brackets.
    if (!json::nesting_within(json_text(bytes, binary)))
        return fail("open gltf: nesting deeper than " + std::to_string(json::kMaxDepth) + " levels");
    bool ok = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                   static_cast<unsigned int>(bytes.size()), base.string())
                     : reader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()), base.string());
    if (!ok) {
        // A failed buffer read takes precedence, because the library's text for it does not name
        // the file.
        if (failure.first) return fail("read " + debug_quoted(failure.first->first) + ": " + failure.first->second);
        // These two fragments of the library's error text are matched and both reported as the
        // same missing-blob error.
        if (err.find("'uri' is missing") != std::string::npos || err.find("empty BIN chunk") != std::string::npos)
            return fail("glb has no blob");
        return fail("open gltf: " + trim_message(err));
    }
    // The reader decodes "data:" buffers itself; this program takes every buffer URI as a
    // file name instead.
    for (auto& b : model.buffers) {
        if (!is_data_uri(b.uri)) continue;
        std::filesystem::path joined = base / percent_decode(b.uri);
        auto data = folders.holds(joined) ? read_file(joined) : Result<std::vector<std::uint8_t>>(fail(kOutsideAssets));
        if (!data) return fail("read " + debug_quoted(joined.string()) + ": " + data.error());
        b.data = std::move(data.value());
    }
    // `convert` moves the buffer bytes, so nothing reads `model.buffers` after this.
    Document doc = convert(model);
    // Reparses the original bytes, which are still held by `file`.
    mark_empty_mesh_names(json_text(bytes, binary), doc.meshes);
    doc.base_dir = std::move(base);
    doc.folders = folders;
    // Each loaded document gets its own budget of made-up values for `charge` to draw on.
    doc.values_left = kMaxMadeUpValues;
    return doc;
}

// Every folder goes through `add`, so folders that are missing or already covered are dropped
// silently.
AssetFolders::AssetFolders(std::initializer_list<std::filesystem::path> folders) {
    for (const auto& f : folders) add(f);
}

void AssetFolders::add(const std::filesystem::path& folder) {
    std::error_code ec;
    // An empty folder means the working directory. Canonical form makes `inside` compare like with
    // like.
    std::filesystem::path canonical = std::filesystem::canonical(folder.empty() ? "." : folder, ec);
    // A missing folder and one lying inside a known folder are both skipped. Adding a parent after
    // its child keeps both.
    if (ec || holds(canonical)) return;
    folders_.push_back(std::move(canonical));
}

bool AssetFolders::holds(const std::filesystem::path& path) const {
    // A path is held when `inside` accepts it for at least one folder.
    return std::any_of(folders_.begin(), folders_.end(), [&](const auto& dir) { return inside(dir, path); });
}

std::optional<std::filesystem::path> base_color_file(const Document& doc, const Material& material,
                                                     RefusedTextures& refused) {
    // An index out of range gives nothing and counts no refusal.
    if (material.base_color_image < 0 || static_cast<std::size_t>(material.base_color_image) >= doc.images.size())
        return std::nullopt;
    const std::string& uri = doc.images[static_cast<std::size_t>(material.base_color_image)].uri;
    // An empty URI, such as an image stored in a buffer view, gives no file and is not counted as
    // refused.
    if (uri.empty()) return std::nullopt;
    // Normalized before the folder check, so "a/../b" is judged as "b". The file's existence is
    // not checked here.
    std::filesystem::path joined = join_uri(doc.base_dir, uri).lexically_normal();
    if (doc.folders.holds(joined)) return joined;
    // `count` rises on every refusal, but only the first refused path is kept for the warning.
    if (refused.count++ == 0) refused.first = std::move(joined);
    return std::nullopt;
}

void warn_refused(std::string_view target, std::string_view what, std::string_view model,
                  const RefusedTextures& refused) {
    // One warning line per model, and none when nothing was refused.
    if (refused.count == 0) return;
    log::get(target).warn("{} {}: {} texture(s) outside the asset folders not used (first {})", what,
                          log::quoted(model), refused.count, log::quoted(refused.first.string()));
}

// `refused` compares against this exact text, so both must be built the same way.
std::string over_budget_text() {
    return "accessors without buffer data give more than " + std::to_string(kMaxMadeUpValues) + " values in all";
}

bool refused(std::string_view loader_error) {
    // Recognises errors that come from the folder rule (texts ending in ": " plus
    // `kOutsideAssets`, as `load` builds them) or from the value budget, as opposed to other
    // errors.
    return loader_error.ends_with(std::string(": ") + kOutsideAssets) || loader_error == over_budget_text();
}

// ---------------------------------------------------------------------------------------
// Accessor reading

namespace {

std::size_t component_size(int type) {
    // Unknown types give 0. `read_values` uses this to refuse sparse index types, and type lists
    // refuse them before the main read.
    switch (type) {
        case kByte:
        case kUnsignedByte:
            return 1;
        case kShort:
        case kUnsignedShort:
            return 2;
        case kUnsignedInt:
        case kFloat:
            return 4;
        default:
            return 0;
    }
}

/// Takes `count` elements of `components` values of the accessor from the document's read
/// budget when the accessor's values are made up rather than read from its buffer (no buffer
/// view, or sparse values over one); false (and the document marked) when they do not fit.
/// Values read from a buffer are bounded by the buffer and the loaders' own limits.
bool charge(const Document& doc, const Accessor& a, std::size_t count, std::size_t components) {
    // Values read from a buffer view cost nothing; only zeros and sparse accessors draw on the
    // budget.
    if (a.buffer_view >= 0 && a.sparse.count == 0) return true;
    const std::uint64_t per = std::max<std::size_t>(components, 1);
    // Dividing instead of multiplying keeps `count * per` from overflowing. Example: 100 values
    // left and 30 elements of 4 gives 30 > 25, so the read is refused.
    if (count > doc.values_left / per) {
        // The budget fields are changed through a const `Document`. Once set, the flag stays set,
        // and later reads are charged against whatever remains.
        doc.over_budget = true;
        return false;
    }
    doc.values_left -= count * per;
    return true;
}

// Reads one component as a double. Integers are assembled byte by byte in little-endian order, and
// a float is copied in host order.
double fetch(const std::uint8_t* p, int type, bool normalized) {
    switch (type) {
        case kFloat: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case kUnsignedByte:
            return normalized ? p[0] / 255.0 : p[0];
        case kByte: {
            auto v = static_cast<std::int8_t>(p[0]);
            // The clamp maps -128 to -1 rather than -128/127 ≈ -1.008. The short case below does
            // the same for -32768.
            return normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case kUnsignedShort: {
            std::uint16_t v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
            return normalized ? v / 65535.0 : v;
        }
        case kShort: {
            auto v = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            return normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        case kUnsignedInt: {
            std::uint32_t v =
                std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
            return normalized ? v / 4294967295.0 : v;
        }
        default:
            return 0.0;
    }
}

/// Where `count` elements of `elem_size` bytes, `stride` apart, start inside a buffer view;
/// nullptr when they do not fit.
const std::uint8_t* view_span(const Document& doc, int view_index, std::size_t offset, std::size_t count,
                              std::size_t elem_size, std::size_t* stride) {
    if (view_index < 0 || static_cast<std::size_t>(view_index) >= doc.buffer_views.size()) return nullptr;
    const BufferView& v = doc.buffer_views[static_cast<std::size_t>(view_index)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= doc.buffers.size()) return nullptr;
    const auto& buf = doc.buffers[static_cast<std::size_t>(v.buffer)];
    if (v.byte_offset > buf.size() || v.byte_length > buf.size() - v.byte_offset) return nullptr;
    // A stride of 0 means the elements are packed, one after another.
    std::size_t s = v.byte_stride ? v.byte_stride : elem_size;
    if (stride) *stride = s;
    // With no elements nothing is read, so the offset is not checked and the view's start is
    // returned.
    if (count == 0) return buf.data() + v.byte_offset;
    if (offset > v.byte_length) return nullptr;
    std::size_t avail = v.byte_length - offset;
    // the last element starts at (count - 1) * s and needs elem_size bytes
    unsigned __int128 need = static_cast<unsigned __int128>(count - 1) * s + elem_size;
    if (need > avail) return nullptr;
    return buf.data() + v.byte_offset + offset;
}

/// The accessor's values as doubles, `components` per element, or nothing.
std::optional<std::vector<double>> read_values(const Document& doc, int index, int components,
                                               std::initializer_list<int> types, bool need_normalized_ints) {
    if (index < 0 || static_cast<std::size_t>(index) >= doc.accessors.size()) return std::nullopt;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(index)];
    if (a.components != components) return std::nullopt;
    bool type_ok = false;
    for (int t : types) type_ok |= (t == a.component_type);
    if (!type_ok) return std::nullopt;
    // When normalized integers are required, an integer accessor without the normalized flag is
    // refused.
    if (need_normalized_ints && a.component_type != kFloat && !a.normalized) return std::nullopt;
    std::size_t csize = component_size(a.component_type);
    std::size_t elem = csize * std::size_t(components);
    std::size_t n = static_cast<std::size_t>(components);

    std::vector<double> out;
    if (a.buffer_view < 0) {
        // At most 2^24 elements and 2^26 values in all, so a 16-component matrix accessor without
        // a view may have at most 2^22 elements.
        if (a.count > kMaxViewlessElements || a.count * n > 4 * kMaxViewlessElements) return std::nullopt;
        out.assign(a.count * n, 0.0);
    } else {
        std::size_t stride = 0;
        const std::uint8_t* p = view_span(doc, a.buffer_view, a.byte_offset, a.count, elem, &stride);
        if (!p) return std::nullopt;
        out.resize(a.count * n);
        for (std::size_t i = 0; i < a.count; ++i)
            for (std::size_t c = 0; c < n; ++c)
                out[i * n + c] = fetch(p + i * stride + c * csize, a.component_type, a.normalized);
    }
    if (a.sparse.count > 0) {
        std::size_t isize = component_size(a.sparse.indices_component_type);
        // Sparse indices must be unsigned byte, short or int; any other type refuses the whole
        // accessor.
        if (isize == 0 || a.sparse.indices_component_type == kFloat || a.sparse.indices_component_type == kByte ||
            a.sparse.indices_component_type == kShort)
            return std::nullopt;
        if (a.sparse.count > a.count) return std::nullopt;
        const std::uint8_t* ip =
            view_span(doc, a.sparse.indices_view, a.sparse.indices_offset, a.sparse.count, isize, nullptr);
        const std::uint8_t* vp =
            view_span(doc, a.sparse.values_view, a.sparse.values_offset, a.sparse.count, elem, nullptr);
        if (!ip || !vp) return std::nullopt;
        // Each sparse entry overwrites its target element, so a repeated target keeps its last
        // value.
        for (std::size_t k = 0; k < a.sparse.count; ++k) {
            auto target = static_cast<std::size_t>(fetch(ip + k * isize, a.sparse.indices_component_type, false));
            // One out-of-range target refuses the whole accessor instead of skipping that entry.
            if (target >= a.count) return std::nullopt;
            for (std::size_t c = 0; c < n; ++c)
                out[target * n + c] = fetch(vp + k * elem + c * csize, a.component_type, a.normalized);
        }
    }
    return out;
}

/// The accessor when it has `components` components of one of `types` (integers normalized when
/// asked), else nullptr.
const Accessor* checked(const Document& doc, int index, int components, std::initializer_list<int> types,
                        bool need_normalized_ints) {
    // The same acceptance tests as `read_values`, without reading any values.
    if (index < 0 || static_cast<std::size_t>(index) >= doc.accessors.size()) return nullptr;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(index)];
    if (a.components != components) return nullptr;
    if (std::find(types.begin(), types.end(), a.component_type) == types.end()) return nullptr;
    if (need_normalized_ints && a.component_type != kFloat && !a.normalized) return nullptr;
    return &a;
}

// One component as a float: the same value `fetch` gives, narrowed (normalized integers are
// divided in double first, so both paths agree to the bit).
template <class C>
float component(const std::uint8_t* p, bool normalized) {
    // Copied in host order. Normalized integers are divided by their type's maximum in double,
    // then narrowed; signed values are clamped at -1.
    C v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::is_same_v<C, float>) {
        return v;
    } else {
        if (!normalized) return static_cast<float>(v);
        constexpr double max = static_cast<double>(std::numeric_limits<C>::max());
        if constexpr (std::is_signed_v<C>)
            return static_cast<float>(std::max(v / max, -1.0));
        else
            return static_cast<float>(v / max);
    }
}

// The component type and count are chosen once per accessor, not per component: the loop is
// then a plain strided copy for float data.
template <class C, std::size_t N>
void copy_floats(const std::uint8_t* p, std::size_t stride, std::size_t count, bool normalized, std::byte* out,
                 std::size_t out_stride) {
    // `out_stride` is in bytes and only N floats are written per element, so bytes between
    // elements are left alone. `read_color` relies on this to keep its alpha of 1.
    for (std::size_t i = 0; i < count; ++i, p += stride, out += out_stride)
        for (std::size_t c = 0; c < N; ++c) {
            const float v = component<C>(p + c * sizeof(C), normalized);
            std::memcpy(out + c * sizeof(float), &v, sizeof v);
        }
}

// Counts 1 to 4 get unrolled loops; any other count, such as 16 for matrices, takes the general
// loop.
template <class C>
void copy_floats(const std::uint8_t* p, std::size_t stride, std::size_t count, std::size_t n, bool normalized,
                 std::byte* out, std::size_t out_stride) {
    switch (n) {
        case 1:
            return copy_floats<C, 1>(p, stride, count, normalized, out, out_stride);
        case 2:
            return copy_floats<C, 2>(p, stride, count, normalized, out, out_stride);
        case 3:
            return copy_floats<C, 3>(p, stride, count, normalized, out, out_stride);
        case 4:
            return copy_floats<C, 4>(p, stride, count, normalized, out, out_stride);
        default:
            for (std::size_t i = 0; i < count; ++i, p += stride, out += out_stride)
                for (std::size_t c = 0; c < n; ++c) {
                    const float v = component<C>(p + c * sizeof(C), normalized);
                    std::memcpy(out + c * sizeof(float), &v, sizeof v);
                }
    }
}

void copy_floats(int type, const std::uint8_t* p, std::size_t stride, std::size_t count, std::size_t n, bool normalized,
                 std::byte* out, std::size_t out_stride) {
    // An unknown component type writes nothing; callers have already refused such accessors in
    // `checked`.
    switch (type) {
        case kFloat:
            return copy_floats<float>(p, stride, count, n, normalized, out, out_stride);
        case kUnsignedByte:
            return copy_floats<std::uint8_t>(p, stride, count, n, normalized, out, out_stride);
        case kByte:
            return copy_floats<std::int8_t>(p, stride, count, n, normalized, out, out_stride);
        case kUnsignedShort:
            return copy_floats<std::uint16_t>(p, stride, count, n, normalized, out, out_stride);
        case kShort:
            return copy_floats<std::int16_t>(p, stride, count, n, normalized, out, out_stride);
        case kUnsignedInt:
            return copy_floats<std::uint32_t>(p, stride, count, n, normalized, out, out_stride);
        default:
            return;
    }
}

}  // namespace

// Checks that the accessor can be read, but neither reads it nor charges the budget. Accessors
// without a view pass here on the element limit alone; `read_values` also limits their values.
std::optional<std::size_t> float_count(const Document& doc, int accessor, int components,
                                       std::initializer_list<int> types, bool need_normalized_ints) {
    const Accessor* a = checked(doc, accessor, components, types, need_normalized_ints);
    if (!a) return std::nullopt;
    if (a->buffer_view < 0) {
        if (a->count > kMaxViewlessElements) return std::nullopt;
    } else if (!view_span(doc, a->buffer_view, a->byte_offset, a->count,
                          component_size(a->component_type) * static_cast<std::size_t>(components), nullptr)) {
        return std::nullopt;
    }
    return a->count;
}

namespace {

/// Reads the first `max_elements` elements of an accessor as floats straight into the caller's
/// memory: element i's components at out + i * out_stride (in bytes, so that they can land in a
/// field of each record of an array of structs). False (with nothing promised of `out`) when the
/// accessor cannot be read. The values are not taken from the read budget: the caller has.
bool read_floats_unbilled(const Document& doc, int accessor, int components, std::initializer_list<int> types,
                          bool need_normalized_ints, std::byte* out, std::size_t out_stride, std::size_t max_elements) {
    const Accessor* a = checked(doc, accessor, components, types, need_normalized_ints);
    if (!a) return false;
    const std::size_t n = static_cast<std::size_t>(components);
    // Only the first `max_elements` are written, though the view must still hold all of the
    // accessor's elements.
    const std::size_t count = std::min(a->count, max_elements);
    if (a->sparse.count > 0 || a->buffer_view < 0) {
        // Zeros or sparse values: rare, read through the general path.
        auto v = read_values(doc, accessor, components, types, need_normalized_ints);
        if (!v) return false;
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t c = 0; c < n; ++c) {
                const auto f = static_cast<float>((*v)[i * n + c]);
                std::memcpy(out + i * out_stride + c * sizeof(float), &f, sizeof f);
            }
        return true;
    }
    std::size_t stride = 0;
    const std::uint8_t* p =
        view_span(doc, a->buffer_view, a->byte_offset, a->count, component_size(a->component_type) * n, &stride);
    if (!p) return false;
    copy_floats(a->component_type, p, stride, count, n, a->normalized, out, out_stride);
    return true;
}

// Counts, charges, then copies. Each `std::array<float, N>` is taken as N packed floats, so the
// output stride is the array's size.
template <std::size_t N>
std::optional<std::vector<std::array<float, N>>> read_array(const Document& doc, int accessor,
                                                            std::initializer_list<int> types, bool need_normalized) {
    const auto count = float_count(doc, accessor, N, types, need_normalized);
    if (!count || !charge(doc, doc.accessors[static_cast<std::size_t>(accessor)], *count, N)) return std::nullopt;
    std::vector<std::array<float, N>> out(*count);
    if (!read_floats_unbilled(doc, accessor, N, types, need_normalized, reinterpret_cast<std::byte*>(out.data()),
                              sizeof(std::array<float, N>), *count))
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::vector<std::array<float, 3>>> read_vec3(const Document& doc, int accessor) {
    return read_array<3>(doc, accessor, {kFloat}, false);
}

std::optional<std::vector<std::array<float, 2>>> read_uv(const Document& doc, int accessor) {
    // Integer UVs must be normalized, so stored bytes 0..255 become 0..1.
    return read_array<2>(doc, accessor, {kFloat, kUnsignedByte, kUnsignedShort}, true);
}

// A four-component colour is read directly. A three-component one is charged as four values per
// element and has its alpha filled with 1.
std::optional<std::vector<std::array<float, 4>>> read_color(const Document& doc, int accessor) {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= doc.accessors.size()) return std::nullopt;
    if (doc.accessors[static_cast<std::size_t>(accessor)].components == 4)
        return read_array<4>(doc, accessor, {kFloat, kUnsignedByte, kUnsignedShort}, true);
    const auto count = float_count(doc, accessor, 3, {kFloat, kUnsignedByte, kUnsignedShort}, true);
    if (!count || !charge(doc, doc.accessors[static_cast<std::size_t>(accessor)], *count, 4)) return std::nullopt;
    // The copy writes three floats into each 16-byte element, so the alpha set here stays 1.
    std::vector<std::array<float, 4>> out(*count, {0.0f, 0.0f, 0.0f, 1.0f});
    if (!read_floats_unbilled(doc, accessor, 3, {kFloat, kUnsignedByte, kUnsignedShort}, true,
                              reinterpret_cast<std::byte*>(out.data()), sizeof(std::array<float, 4>), *count))
        return std::nullopt;
    return out;
}

namespace {

// Reads without charging; callers have charged. The fast path assembles little-endian integers by
// hand, and sparse or viewless accessors go through `read_values`. Viewless ones give zeros.
std::optional<std::vector<std::uint32_t>> read_indices_unbilled(const Document& doc, int accessor) {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= doc.accessors.size()) return std::nullopt;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(accessor)];
    // Fast path for the common case: tightly packed, no sparse storage.
    if (a.components == 1 && a.sparse.count == 0 && a.buffer_view >= 0 &&
        (a.component_type == kUnsignedInt || a.component_type == kUnsignedShort || a.component_type == kUnsignedByte)) {
        std::size_t csize = component_size(a.component_type);
        std::size_t stride = 0;
        const std::uint8_t* p = view_span(doc, a.buffer_view, a.byte_offset, a.count, csize, &stride);
        if (!p) return std::nullopt;
        std::vector<std::uint32_t> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* e = p + i * stride;
            if (csize == 4)
                out[i] = std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16 |
                         std::uint32_t(e[3]) << 24;
            else if (csize == 2)
                out[i] = std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8;
            else
                out[i] = e[0];
        }
        return out;
    }
    auto v = read_values(doc, accessor, 1, {kUnsignedByte, kUnsignedShort, kUnsignedInt}, false);
    if (!v) return std::nullopt;
    std::vector<std::uint32_t> out(v->size());
    // Byte, short and unsigned int values all convert exactly from double, so no index changes.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint32_t>((*v)[i]);
    return out;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> read_indices(const Document& doc, int accessor) {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= doc.accessors.size()) return std::nullopt;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(accessor)];
    // Only scalar accessors are charged; any other count of components is refused by the read that
    // follows.
    if (a.components == 1 && !charge(doc, a, a.count, 1)) return std::nullopt;
    return read_indices_unbilled(doc, accessor);
}

std::optional<std::vector<float>> read_scalars(const Document& doc, int accessor) {
    // Integer types are not normalized here: a stored 200 comes back as 200.0.
    auto v = read_array<1>(doc, accessor, {kFloat, kByte, kUnsignedByte, kShort, kUnsignedShort, kUnsignedInt}, false);
    if (!v) return std::nullopt;
    std::vector<float> out(v->size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*v)[i][0];
    return out;
}

// Nothing here checks bounds: the caller keeps `first + n` within the reader's count.
void FloatReader::copy(std::size_t first, std::size_t n, std::byte* out, std::size_t out_stride) const {
    copy_floats(component_type, data + first * stride, stride, n, static_cast<std::size_t>(components), normalized, out,
                out_stride);
}

// Float, unsigned byte and unsigned short data with a view and no sparse values is read in place
// from the document's buffer. Everything else is converted into `storage`. Either way, what the
// reader points into must outlive it.
std::optional<FloatReader> float_reader(const Document& doc, int accessor, int components,
                                        std::initializer_list<int> types, bool need_normalized_ints,
                                        std::vector<float>& storage) {
    // An absent attribute is accessor -1: the count's checks come before any indexing.
    const auto count = float_count(doc, accessor, components, types, need_normalized_ints);
    if (!count) return std::nullopt;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(accessor)];
    if (!charge(doc, a, *count, static_cast<std::size_t>(components))) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(components);
    const bool plain_type =
        a.component_type == kFloat || a.component_type == kUnsignedByte || a.component_type == kUnsignedShort;
    if (plain_type && a.sparse.count == 0 && a.buffer_view >= 0) {
        std::size_t stride = 0;
        const std::uint8_t* p =
            view_span(doc, a.buffer_view, a.byte_offset, a.count, component_size(a.component_type) * n, &stride);
        if (!p) return std::nullopt;
        return FloatReader{p, stride, a.count, a.component_type, components, a.normalized};
    }
    // Replaces whatever `storage` held; the reader then reads packed floats from it.
    storage.resize(*count * n);
    if (!read_floats_unbilled(doc, accessor, components, types, need_normalized_ints,
                              reinterpret_cast<std::byte*>(storage.data()), n * sizeof(float), *count))
        return std::nullopt;
    return FloatReader{
        reinterpret_cast<const std::uint8_t*>(storage.data()), n * sizeof(float), *count, kFloat, components, false};
}

// Appends the accessor's indices to `out` and returns the largest one read, before `add` is
// applied. Example: indices [0, 5, 2] with add 100 append 100, 105, 102 and return 5; an empty
// accessor returns 0. The addition wraps modulo 2^32.
std::optional<std::uint32_t> append_indices(const Document& doc, int accessor, std::vector<std::uint32_t>& out,
                                            std::uint32_t add) {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= doc.accessors.size()) return std::nullopt;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(accessor)];
    const std::size_t start = out.size();
    std::uint32_t largest = 0;
    if (a.components == 1 && !charge(doc, a, a.count, 1)) return std::nullopt;
    if (a.components == 1 && a.sparse.count == 0 && a.buffer_view >= 0 &&
        (a.component_type == kUnsignedInt || a.component_type == kUnsignedShort || a.component_type == kUnsignedByte)) {
        const std::size_t csize = component_size(a.component_type);
        std::size_t stride = 0;
        const std::uint8_t* p = view_span(doc, a.buffer_view, a.byte_offset, a.count, csize, &stride);
        if (!p) return std::nullopt;
        // Many primitives append to one list: grow it geometrically.
        if (out.capacity() < start + a.count) {
            // Growth at least doubles the capacity, so many appended primitives cost few
            // reallocations. The new tail is prefaulted before it is written.
            out.reserve(std::max(start + a.count, 2 * out.capacity()));
            memory::prefault(out.data() + start, (out.capacity() - start) * sizeof(std::uint32_t));
        }
        // A block copy needs packed, aligned 32-bit indices; any other layout is converted element
        // by element.
        if (csize == 4 && stride == 4 && reinterpret_cast<std::uintptr_t>(p) % alignof(std::uint32_t) == 0) {
            // The usual layout: one block copy, then one pass that adds and finds the largest.
            const auto* first = reinterpret_cast<const std::uint32_t*>(p);
            out.insert(out.end(), first, first + a.count);
        } else {
            out.resize(start + a.count);
            std::uint32_t* o = out.data() + start;
            auto copy = [&]<class C>(C) {
                for (std::size_t i = 0; i < a.count; ++i, p += stride) {
                    C v;
                    std::memcpy(&v, p, sizeof v);
                    o[i] = static_cast<std::uint32_t>(v);
                }
            };
            if (csize == 4)
                copy(std::uint32_t{});
            else if (csize == 2)
                copy(std::uint16_t{});
            else
                copy(std::uint8_t{});
        }
    } else {
        auto v = read_indices_unbilled(doc, accessor);
        if (!v) return std::nullopt;
        out.insert(out.end(), v->begin(), v->end());
    }
    // The largest value is found before `add` is applied, so it describes the file's own indices.
    for (std::size_t k = start; k < out.size(); ++k) largest = std::max(largest, out[k]);
    if (add != 0)
        for (std::size_t k = start; k < out.size(); ++k) out[k] += add;
    return largest;
}

namespace {

// Groups a flat list of doubles into arrays of N, converting each value to T; a trailing partial
// group is dropped.
template <std::size_t N, class T = float>
std::optional<std::vector<std::array<T, N>>> group(std::optional<std::vector<double>> v) {
    if (!v) return std::nullopt;
    std::vector<std::array<T, N>> out(v->size() / N);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t c = 0; c < N; ++c) out[i][c] = static_cast<T>((*v)[N * i + c]);
    return out;
}

}  // namespace

std::optional<std::vector<std::array<float, 4>>> read_vec4(const Document& doc, int accessor) {
    return read_array<4>(doc, accessor, {kFloat}, false);
}

std::optional<std::vector<std::array<float, 4>>> read_rotations(const Document& doc, int accessor) {
    // Integer rotations must be normalized; signed ones map to -1..1.
    return read_array<4>(doc, accessor, {kFloat, kByte, kUnsignedByte, kShort, kUnsignedShort}, true);
}

std::optional<std::vector<std::array<float, 4>>> read_weights(const Document& doc, int accessor) {
    return read_array<4>(doc, accessor, {kFloat, kUnsignedByte, kUnsignedShort}, true);
}

std::optional<std::vector<std::array<std::uint16_t, 4>>> read_joints(const Document& doc, int accessor) {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= doc.accessors.size()) return std::nullopt;
    const Accessor& a = doc.accessors[static_cast<std::size_t>(accessor)];
    // Joint indices are plain integers, so normalized accessors are refused, and only
    // four-component accessors are accepted.
    if (a.normalized || a.components != 4) return std::nullopt;
    // Charged before reading, because `read_values` does not charge.
    if (!charge(doc, a, a.count, 4)) return std::nullopt;
    // u8 and u16 values convert exactly through double.
    return group<4, std::uint16_t>(read_values(doc, accessor, 4, {kUnsignedByte, kUnsignedShort}, false));
}

std::optional<std::vector<std::array<float, 16>>> read_mat4(const Document& doc, int accessor) {
    return read_array<16>(doc, accessor, {kFloat}, false);
}

// ---------------------------------------------------------------------------------------
// Text helpers

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Example: "a%20b" becomes "a b". A "%" without two hex digits after it is kept as it is, so "%zz"
// stays. The decoded bytes then pass through the lossy UTF-8 conversion.
std::string percent_decode(std::string_view uri) {
    std::string raw;
    raw.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            int h = hex_value(uri[i + 1]), l = hex_value(uri[i + 2]);
            if (h >= 0 && l >= 0) {
                raw.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                continue;
            }
        }
        raw.push_back(uri[i]);
    }
    return utf8::lossy(raw);
}

std::filesystem::path join_uri(const std::filesystem::path& dir, std::string_view uri) {
    return dir / percent_decode(uri);
}

// Two tests: the normalized path must lie under `dir` without any "..", and so must the path with
// symbolic links resolved. A relative path is never inside an absolute folder, because
// `lexically_relative` gives an empty result for it.
bool inside(const std::filesystem::path& dir, const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(dir);
    if (relative.empty() || relative.is_absolute()) return false;
    for (const auto& step : relative)
        if (step == "..") return false;
    // Symbolic links are followed: the file itself must lie inside too.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const std::filesystem::path from_dir = resolved.lexically_relative(dir);
    if (from_dir.empty() || from_dir.is_absolute()) return false;
    for (const auto& step : from_dir)
        if (step == "..") return false;
    return true;
}

bool usable_file_uri(std::string_view uri, const AssetFolders& folders, const std::filesystem::path& joined) {
    if (uri.substr(0, std::min<std::size_t>(uri.size(), 5)) == "data:") return false;
    if (uri.find("://") != std::string_view::npos) return false;
    if (!folders.holds(joined)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(joined, ec);
}

// Quotes text for messages in the same form as log lines.
std::string debug_quoted(std::string_view text) { return log::quoted(text); }

}  // namespace ov::gltf
