/*
 * Checks and decodes the world server's fixed-size character list, and builds the bytes and
 * confirmation objects used to delete a character. `parse` first scans the name table, which holds
 * one 64-byte field per slot starting at offset 1024. For each named slot it then reads the
 * per-slot arrays through `Slots`. `valid_name` sets the rule for names. `delete_packet` and
 * `DeletePrompt::make` both rely on it, so a prompt can only exist for a name that would produce a
 * request. `to_json` only formats the characters that were already parsed.
 */
#include "net/character_list.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/ascii.hpp"
#include "common/bytes.hpp"

namespace ov::character_select {
namespace {

// Slots 8 and 9 of each array are never read; their name fields are not checked either.
constexpr std::size_t kSlotsRead = 8;
constexpr std::size_t kNameField = 64;
constexpr std::size_t kMaxName = 63;

bool is_letter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool same_ignoring_case(std::string_view a, std::string_view b) { return ascii::iequals(a, b); }

// Reads slot i of the record's per-slot arrays: u8 arrays have a stride of 1, u32 arrays of 4
// and the nine-word arrays of 36.
struct Slots {
    std::span<const std::uint8_t> p;
    std::size_t i;
    ByteReader at(std::size_t offset, std::size_t stride) const {
        ByteReader r(p);
        r.seek(offset + stride * i);
        return r;
    }
    std::uint32_t u32(std::size_t offset) const { return at(offset, 4).u32(); }
    // No bounds check here. `parse` only builds a `Slots` after the size test, and the largest
    // byte read, 1694 + 7, lies inside 1704.
    std::uint8_t u8(std::size_t offset) const { return p[offset + i]; }
    std::array<std::uint32_t, 9> nine(std::size_t offset) const {
        ByteReader r = at(offset, 36);
        std::array<std::uint32_t, 9> out{};
        for (auto& v : out) v = r.u32();
        return out;
    }
};

}  // namespace

Result<std::vector<Character>> parse(std::span<const std::uint8_t> payload) {
    // Any size other than exactly 1704 rejects the whole list, so every fixed offset below is in
    // range.
    if (payload.size() != kListSize) return fail(fmt::format("{} bytes, not {}", payload.size(), kListSize));
    std::vector<Character> out;
    for (std::size_t i = 0; i < kSlotsRead; ++i) {
        auto field = payload.subspan(1024 + kNameField * i, kNameField);
        // The NUL must be inside the 64 bytes. That also caps a name at 63 bytes, so no separate
        // length test is needed.
        auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
        if (nul == field.end()) return fail(fmt::format("slot {}: name without its NUL", i));
        const std::string name(field.begin(), nul);
        if (name.empty() || name == "<none>") continue;
        if (!std::all_of(name.begin(), name.end(), [](char c) { return is_letter(static_cast<std::uint8_t>(c)); })) {
            return fail(fmt::format("slot {}: a name that is not all ASCII letters", i));
        }
        // The comparison ignores ASCII case, so "Ana" after "ana" fails the whole list instead of
        // being dropped.
        for (const auto& earlier : out) {
            if (same_ignoring_case(earlier.name, name))
                return fail(fmt::format("slot {}: the name of slot {}", i, earlier.slot));
        }
        const Slots s{payload, i};
        Character c;
        // The slot kept is the position in the record, not the position in `out`. Skipped slots
        // leave gaps in the numbering.
        c.slot = static_cast<std::uint8_t>(i);
        c.name = name;
        c.race = s.u32(0);
        c.tints = s.nine(40);
        c.beard_color = s.u8(400);
        c.hair_style = s.u8(410);
        c.equipment = s.nine(420);
        c.secondary_model = s.u32(780);
        c.deity = s.u32(832);
        c.go_home = s.u8(872) != 0;
        c.tutorial = s.u8(882) != 0;
        c.beard = s.u8(892);
        c.primary_model = s.u32(912);
        c.hair_color = s.u8(952);
        c.zone = s.u32(964);
        c.class_id = s.u8(1004);
        c.face = s.u8(1014);
        c.gender = s.u8(1664);
        c.eye_color = {s.u8(1674), s.u8(1684)};
        c.level = s.u8(1694);
        out.push_back(std::move(c));
    }
    return out;
}

bool valid_name(std::string_view name) {
    return !name.empty() && name.size() <= kMaxName &&
           std::all_of(name.begin(), name.end(), [](char c) { return is_letter(static_cast<std::uint8_t>(c)); });
}

std::optional<std::vector<std::uint8_t>> delete_packet(std::string_view name) {
    if (!valid_name(name)) return std::nullopt;
    std::vector<std::uint8_t> out(name.begin(), name.end());
    out.push_back(0);
    return out;
}

std::optional<DeletePrompt> DeletePrompt::make(std::span<const Character> roster, std::size_t index) {
    // Reuses `delete_packet` as the validity test, so no prompt exists for a name that could not
    // be sent.
    if (index >= roster.size() || !delete_packet(roster[index].name)) return std::nullopt;
    return DeletePrompt{roster[index]};
}

bool DeletePrompt::still_matches(std::span<const Character> roster) const {
    // This uses the defaulted `operator==`, so a change to any field counts as a different
    // character.
    return std::find(roster.begin(), roster.end(), character) != roster.end();
}

std::string to_json(std::span<const Character> characters) {
    // `ordered_json` keeps the keys in insertion order. The default `json` would sort them.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& c : characters) {
        list.push_back({
            {"slot", c.slot},
            {"name", c.name},
            {"level", c.level},
            {"class", c.class_id},
            {"race", c.race},
            {"gender", c.gender},
            {"zone", c.zone},
            {"deity", c.deity},
            {"face", c.face},
            {"hair_color", c.hair_color},
            {"hair_style", c.hair_style},
            {"beard", c.beard},
            {"beard_color", c.beard_color},
            {"eye_color", c.eye_color},
            {"equipment", c.equipment},
            {"tints", c.tints},
            {"primary_model", c.primary_model},
            {"secondary_model", c.secondary_model},
            {"go_home", c.go_home},
            {"tutorial", c.tutorial},
        });
    }
    return list.dump();
}

}  // namespace ov::character_select
