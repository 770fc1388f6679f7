/*
 * Parses the race-model text linked into the program into a map from (race, gender) to model code,
 * builds that map once, and answers lookups with fixed overrides applied before and after the
 * table.
 */
#include "game/original_race_models.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/decimal.hpp"
#include "common/log.hpp"

namespace ov::embedded {
extern const std::uint8_t original_race_models_text[];
extern const std::size_t original_race_models_text_size;
}  // namespace ov::embedded

namespace ov::original_race_models {

std::string_view stored_text() {
    // The view carries its size, so the embedded text needs no terminating NUL.
    return {reinterpret_cast<const char*>(embedded::original_race_models_text),
            embedded::original_race_models_text_size};
}

Result<Map> parse(std::string_view text) {
    std::vector<std::pair<Key, std::string_view>> rows;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a trailing newline is still read.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        // The split always yields at least one field, so fields[0] exists even for a line without
        // tabs.
        const auto race = parse_decimal<std::uint32_t>(fields[0]);
        if (!race) return fail("embedded race id");
        const auto gender = fields.size() > 1 ? parse_decimal<std::uint8_t>(fields[1]) : std::nullopt;
        if (!gender) return fail("embedded gender");
        if (fields.size() < 3) return fail("embedded model code");
        if (fields.size() > 3) return fail("assertion failed: fields.next().is_none()");
        rows.push_back({{*race, *gender}, fields[2]});
    }
    // The stable sort keeps repeated keys in file order, so insert_or_assign leaves the later row:
    // with two rows for (1, 0), the second one's code stays.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Map map;
    for (const auto& [key, code] : rows) map.insert_or_assign(key, code);
    return map;
}

const Map& registered() {
    // A static local, so the parse runs once. The codes view into stored_text, which lasts as long
    // as the program.
    static const Map map = [] {
        auto parsed = parse(stored_text());
        if (parsed) return std::move(parsed.value());
        log::get("ov_client::original_race_models").error("race model table: {}", parsed.error());
        return Map{};
    }();
    return map;
}

std::optional<std::string_view> race_model(std::uint32_t race, std::uint8_t gender) {
    // These overrides come before the lookup, so a table row for those keys never applies; "qcm"
    // below applies only after a miss.
    if (race == 240 && (gender == 0 || gender == 1)) return "tpn";
    if (race == 71 && gender == 1) return "huf";
    const Map& map = registered();
    if (auto it = map.find({race, gender}); it != map.end()) return it->second;
    if (race == 71) return "qcm";
    return std::nullopt;
}

}  // namespace ov::original_race_models
