// Borrowing clips: many converted models carry a skeleton but no clips and were animated with
// the clips of a donor model sharing their skeleton. The donor comes from the embedded table;
// clips move channel by channel through node names.
#include <set>
#include <unordered_map>

#include "common/utf8.hpp"
#include "render/original_animation_models.hpp"
#include "render/render_log.hpp"
#include "render/skinned.hpp"
#include "world/asset_path.hpp"

namespace ov::skinned {
namespace {

// Grafting needs at least kMatchNumerator / kMatchDenominator of the model's joint names among
// the donor's node names: close enough that the borrowed clips move the same bones.
constexpr std::size_t kMatchNumerator = 4;
constexpr std::size_t kMatchDenominator = 5;

std::string lossy_path(const std::filesystem::path& p) { return utf8::lossy(p.string()); }

/// The nearest folder named exactly "chars" among the model file's folder and its ancestors.
std::optional<std::filesystem::path> local_chars_dir(const std::filesystem::path& model) {
    for (std::filesystem::path dir = model.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (dir.filename() == "chars") return dir;
        if (dir == dir.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace

Result<SkinnedModel> SkinnedModel::load_gltf_animated(const std::string& path, const std::filesystem::path& chars_dir,
                                                      const gltf::AssetFolders& folders) {
    auto loaded = load_gltf(path, folders);
    if (!loaded) return loaded;
    SkinnedModel& model = loaded.value();
    if (!model.animations.empty()) return loaded;

    const std::filesystem::path file(path);
    std::string stem = file.stem().string();
    if (!utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(stem.data()), stem.size()))) stem.clear();
    const std::string code = stem.substr(0, stem.find('_'));
    const auto donor = original_animation_models::donor(code);
    if (!donor) return loaded;

    const std::filesystem::path donor_path = asset_path::character_model_path(chars_dir, local_chars_dir(file), *donor);
    auto donor_model = load_gltf(lossy_path(donor_path), folders);
    if (!donor_model) {
        logger().warn("anim-graft: donor {} load failed: {}", *donor, donor_model.error());
        return loaded;
    }
    const std::size_t added = model.graft_animations_from(donor_model.value());
    logger().info("anim-graft: '{}' had 0 anims -> borrowed {} clips from {}", stem, added, *donor);
    return loaded;
}

std::size_t SkinnedModel::graft_animations_from(const SkinnedModel& donor) {
    if (!animations.empty() || donor.animations.empty()) return 0;

    std::unordered_map<std::string_view, std::size_t> node_by_name;
    for (std::size_t n = 0; n < node_names.size(); ++n)
        if (!node_names[n].empty()) node_by_name.emplace(node_names[n], n);  // the first keeps a name
    std::set<std::string_view> donor_names;
    for (const std::string& name : donor.node_names)
        if (!name.empty()) donor_names.insert(name);

    std::size_t matched = 0;
    for (std::size_t joint : joints) {
        const std::string_view name = joint < node_names.size() ? std::string_view(node_names[joint]) : "";
        if (donor_names.count(name)) ++matched;
    }
    if (joints.empty() || matched * kMatchDenominator < joints.size() * kMatchNumerator) {
        logger().warn("anim-graft: rig mismatch ({}/{} joints) — skipping", matched, joints.size());
        return 0;
    }

    std::size_t added = 0;
    for (const auto& [clip_name, clip] : donor.animations) {
        Animation copy;
        copy.duration = clip.duration;
        for (const Channel& ch : clip.channels) {
            const std::string_view name =
                ch.node < donor.node_names.size() ? std::string_view(donor.node_names[ch.node]) : "";
            const auto it = node_by_name.find(name);
            if (it == node_by_name.end()) continue;
            Channel moved = ch;
            moved.node = it->second;
            copy.channels.push_back(std::move(moved));
        }
        if (copy.channels.empty()) continue;
        animations.insert_or_assign(clip_name, std::move(copy));
        ++added;
    }
    return added;
}

}  // namespace ov::skinned
