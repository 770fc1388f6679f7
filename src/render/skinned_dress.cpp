// Re-dressing a model's materials for one look: face, body skin, robe and equipment tints. Each
// runs on a private copy of a loaded model before its renderer is built; a variant file that
// does not exist leaves the material as it was.
#include <system_error>

#include "common/utf8.hpp"
#include "game/appearance_key.hpp"
#include "render/render_log.hpp"
#include "render/skinned.hpp"

namespace ov::skinned {
namespace {

constexpr std::uint8_t kHeadSlot = 0;
constexpr std::uint8_t kMaxSkin = 99;

bool is_file(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

/// Takes the candidate when it is an existing file other than the current texture.
bool swap_texture(zone::MaterialDef& m, const std::optional<std::filesystem::path>& candidate) {
    if (!candidate || !is_file(*candidate) || (m.texture && *m.texture == *candidate)) return false;
    m.texture = *candidate;
    return true;
}

/// The bare head texture (humhe0001: variant "00") shows the face and is never tinted; helm
/// variants are.
bool is_bare_head(const std::filesystem::path& texture) {
    const std::string stem = texture.stem().string();
    if (!utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(stem.data()), stem.size()))) return false;
    return stem.size() >= 7 && stem.substr(5, 2) == "00";
}

}  // namespace

std::size_t SkinnedModel::set_classic_face(std::uint8_t face) {
    std::size_t changed = 0;
    for (zone::MaterialDef& m : materials)
        if (m.texture && swap_texture(m, appearance::face_texture(*m.texture, face))) ++changed;
    if (changed == 0 && face != 0) logger().debug("face {}: no texture change; retained source textures", face);
    return changed;
}

std::size_t SkinnedModel::set_classic_body_skin(std::uint8_t skin) {
    if (skin > kMaxSkin) return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        zone::MaterialDef& m = materials[i];
        if (m.zvf) m.zvf->select_skin(skin);
        if (m.texture_animation || !m.texture) continue;
        std::optional<std::filesystem::path> candidate;
        const auto* table = i < material_skins.size() && material_skins[i] ? &*material_skins[i] : nullptr;
        if (table) {
            if (const auto it = table->find(skin); it != table->end()) candidate = it->second;
        } else if (skin != 0) {
            candidate = appearance::body_texture(*m.texture, skin);
        }
        if (swap_texture(m, candidate)) ++changed;
    }
    if (changed == 0 && skin != 0) {
        logger().warn("NPC skin {} in {}: no supported source texture variant; retained current textures", skin, name);
        return 0;
    }
    return changed;
}

std::size_t SkinnedModel::set_classic_robe(std::uint32_t robe) {
    bool robed = false;
    for (const zone::MaterialDef& m : materials)
        robed |= m.texture && m.texture->filename().string().starts_with("clk");
    if (!robed) return 0;
    std::size_t changed = 0;
    for (zone::MaterialDef& m : materials) {
        if (!m.texture) continue;
        auto candidate = appearance::robe_texture(*m.texture, robe);
        if (!candidate || !is_file(*candidate)) continue;
        m.texture = std::move(*candidate);
        ++changed;
    }
    return changed;
}

void SkinnedModel::apply_equipment_tints(const std::array<std::uint32_t, 9>& tints) {
    for (zone::MaterialDef& m : materials) {
        if (!m.texture) continue;
        const auto slot = appearance::armor_slot(*m.texture);
        if (!slot) continue;
        if (*slot == kHeadSlot && is_bare_head(*m.texture)) continue;
        const std::uint32_t t = tints[*slot];
        if (!appearance::tint_active(t)) continue;
        m.base_color[0] *= static_cast<float>((t >> 16) & 255u) / 255.0f;
        m.base_color[1] *= static_cast<float>((t >> 8) & 255u) / 255.0f;
        m.base_color[2] *= static_cast<float>(t & 255u) / 255.0f;
    }
}

}  // namespace ov::skinned
