/*
 * Reads the embedded donor table into a map of string views. stored_text wraps the bytes linked
 * into the program, and parse splits them into rows. registered parses once into a function-local
 * static, so the views stay valid for the life of the program. donor looks codes up in that map.
 */
#include "render/original_animation_models.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/log.hpp"

namespace ov::embedded {
extern const std::uint8_t original_animation_models_text[];
extern const std::size_t original_animation_models_text_size;
}  // namespace ov::embedded

namespace ov::original_animation_models {

std::string_view stored_text() {
    return {reinterpret_cast<const char*>(embedded::original_animation_models_text),
            embedded::original_animation_models_text_size};
}

Result<Map> parse(std::string_view text) {
    Map map;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no trailing newline; an empty remainder ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // The last field runs to the end of the line, so a line with n tabs gives n + 1
            // fields.
            fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 2) return fail("animation donor");
        if (fields.size() < 3) return fail("original flag");
        if (fields.size() > 3) return fail("assertion failed: fields.next().is_none()");
        // Only source and donor are kept; the third field must be present but is not used, and a
        // repeated source keeps its last donor.
        map.insert_or_assign(fields[0], fields[1]);
    }
    return map;
}

const Map& registered() {
    static const Map map = [] {
        auto parsed = parse(stored_text());
        if (parsed) return std::move(parsed.value());
        log::get("ov_client::original_animation_models").error("animation donor table: {}", parsed.error());
        // After a failed parse every donor look-up returns nothing.
        return Map{};
    }();
    return map;
}

std::optional<std::string_view> donor(std::string_view model_code) {
    const Map& map = registered();
    if (auto it = map.find(model_code); it != map.end()) return it->second;
    return std::nullopt;
}

}  // namespace ov::original_animation_models
