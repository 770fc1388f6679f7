/*
 * Resolves model codes to glTF file paths by trying candidate locations in a fixed order and
 * returning the first that is a regular file. A character lookup tries a matching zone replacement
 * row first, then the zone's chars folder, then the shared folder, each time the models/<code>/
 * subfolder before the folder itself. Head and robe variants are named after the stem of whichever
 * base file won and are looked for beside it. Zone names and stems must be valid UTF-8 before they
 * are compared or spliced into file names.
 */
#include "world/asset_path.hpp"

#include <array>
#include <cstdio>
#include <string>

namespace ov::asset_path {
namespace {

// "Exists" means a regular file, links followed; errors (permissions, bad names) count as absent.
bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The file name of a code is the code followed by ".gltf", for example "hum" gives "hum.gltf".
std::string model_file(std::string_view code) { return std::string(code) + ".gltf"; }

// Boat and ferry models that some zones ship under another code. First matching row wins.
struct Replacement {
    std::string_view code;
    std::array<std::string_view, 2> zones;  // an empty entry fills a row with one zone
    std::string_view replacement;

    // Both the code and the zone must match exactly.
    bool applies(std::string_view c, std::string_view zone) const {
        // The filler must not match a zone folder without a name.
        return c == code && !zone.empty() && (zones[0] == zone || zones[1] == zone);
    }
};
constexpr Replacement kReplacements[] = {
    {"launchm", {"fenholde", "fenholdw"}, "cbgond101"},
    {"launch", {"frostwick", ""}, "hferry"},
    {"launch", {"tidereach", ""}, "erlaunch"},
    {"ship", {"emberlee", "driftdeep"}, "els"},
};

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4; a stray continuation byte or any other lead gives 0 and fails the check.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // This rejects a sequence cut off by the end of the string, and two-byte leads C0 and C1.
        if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// The zone short name is the name of the zone "chars" folder's parent, compared exactly; a name
// that is not valid UTF-8 matches no rule.
std::optional<std::string> zone_short_name(const fs::path& zone_chars) {
    // For a zone_chars of assets/zones/fenholde/chars the short name is "fenholde".
    std::string name = zone_chars.parent_path().filename().string();
    if (!valid_utf8(name)) return std::nullopt;
    return name;
}

// The stem of a path as text, or `fallback` when the stem is not valid UTF-8.
std::string stem_or(const fs::path& p, std::string_view fallback) {
    std::string stem = p.stem().string();
    return valid_utf8(stem) ? stem : std::string(fallback);
}

std::string two_digits(unsigned v) {
    char buf[8];
    // Head numbers reach here only in 1..99, so the result is always two digits: 7 gives "07" and
    // 42 gives "42".
    std::snprintf(buf, sizeof buf, "%02u", v);
    return buf;
}

}  // namespace

fs::path character_model_path(const fs::path& chars_dir, const std::optional<fs::path>& zone_chars,
                              std::string_view code) {
    std::string_view use = code;
    if (zone_chars) {
        if (auto zone = zone_short_name(*zone_chars)) {
            // When a row matches but neither replacement file exists, the search stops at that row
            // and falls through to the normal lookup under the original code.
            for (const auto& r : kReplacements) {
                if (!r.applies(code, *zone)) continue;
                fs::path a = *zone_chars / "models" / r.replacement / model_file(r.replacement);
                if (is_file(a)) return a;
                fs::path b = *zone_chars / model_file(r.replacement);
                if (is_file(b)) return b;
                break;  // the first matching row only
            }
            // The substitute is used only for the searches below and only in these two zones.
            if (code == "skt" && (*zone == "dunmere" || *zone == "dunmere2")) use = "ske";
        }
    }
    auto try_dir = [&](const fs::path& d) -> std::optional<fs::path> {
        fs::path a = d / "models" / std::string(use) / model_file(use);
        if (is_file(a)) return a;
        fs::path b = d / model_file(use);
        if (is_file(b)) return b;
        return std::nullopt;
    };
    // The zone folder is searched before the shared folder, so a zone's own copy of a model
    // overrides the shared one.
    if (zone_chars)
        if (auto p = try_dir(*zone_chars)) return *p;
    if (auto p = try_dir(chars_dir)) return *p;
    // When nothing exists, the shared folder's plain path is returned anyway, so the caller always
    // gets a path.
    return chars_dir / model_file(use);
}

fs::path equipment_model_path(const fs::path& weapons_dir, std::uint32_t model_number) {
    // For model 12 the candidates are models/it12/it12.gltf, then gequip/it12.gltf, then
    // it12.gltf, with lgequip/it12.gltf used only when the plain file is missing.
    std::string it = "it" + std::to_string(model_number);
    std::string file = it + ".gltf";
    fs::path a = weapons_dir / "models" / it / file;
    if (is_file(a)) return a;
    fs::path b = weapons_dir / "gequip" / file;
    if (is_file(b)) return b;
    fs::path plain = weapons_dir / file;
    fs::path large = weapons_dir / "lgequip" / file;
    if (!is_file(plain) && is_file(large)) return large;
    return plain;
}

fs::path character_appearance_path(const fs::path& chars_dir, const std::optional<fs::path>& zone_chars,
                                   std::string_view code, std::uint8_t head_material) {
    // The head variant lives beside the resolved base: base hum.gltf with head 3 gives
    // hum_he03.gltf. The code stands in for the stem only when the stem is not valid UTF-8.
    fs::path base = character_model_path(chars_dir, zone_chars, code);
    if (head_material >= 1 && head_material <= 99) {
        fs::path head = base;
        head.replace_filename(stem_or(base, code) + "_he" + two_digits(head_material) + ".gltf");
        if (is_file(head)) return head;
    }
    return base;
}

fs::path character_outfit_path(const fs::path& chars_dir, const std::optional<fs::path>& zone_chars,
                               std::string_view code, std::uint8_t head_material, std::uint32_t chest_material) {
    fs::path base = character_model_path(chars_dir, zone_chars, code);
    std::string stem = stem_or(base, code);
    // For chest materials 10..16 the combined robe-and-head file is tried before the plain robe,
    // for example hum_ro01_he03.gltf and then hum_ro01.gltf.
    if (chest_material >= 10 && chest_material <= 16) {
        if (head_material >= 1 && head_material <= 99) {
            fs::path robe_head = base;
            robe_head.replace_filename(stem + "_ro01_he" + two_digits(head_material) + ".gltf");
            if (is_file(robe_head)) return robe_head;
        }
        fs::path robe = base;
        robe.replace_filename(stem + "_ro01.gltf");
        if (is_file(robe)) return robe;
    }
    // The resolved stem, not the original code, is passed on, so the head lookup searches under
    // the name of the base file already chosen.
    return character_appearance_path(chars_dir, zone_chars, stem, head_material);
}

StartupModels startup_models(const fs::path& asset_root) {
    StartupModels out;
    // The start-up zone is a fixed path; zone.gltf at the root is the fallback and is returned
    // even when it is missing.
    fs::path zone = asset_root / "zones" / "dunmere2" / "dunmere2.gltf";
    out.zone = is_file(zone) ? zone : asset_root / "zone.gltf";
    fs::path player = character_model_path(asset_root / "chars", std::nullopt, "hum");
    // player is set only when one of the two candidates exists on disk.
    if (!is_file(player)) player = asset_root / "char.gltf";
    if (is_file(player)) out.player = player;
    return out;
}

}  // namespace ov::asset_path
