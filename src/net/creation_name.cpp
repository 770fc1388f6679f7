/*
 * Checks a proposed character name and returns it in the server's spelling, or nothing when it is
 * not 4 to 15 ASCII letters.
 */
#include "net/creation_name.hpp"

namespace ov::creation {

std::optional<std::string> normalized_name(std::string_view name) {
    if (name.size() < 4 || name.size() > 15) return std::nullopt;
    std::string out;
    for (char c : name) {
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        if (!upper && !lower) return std::nullopt;
        const char low = upper ? static_cast<char>(c - 'A' + 'a') : c;
        // Every letter is lowered first and only the first is raised again, so "aRIEL" becomes
        // "Ariel".
        out.push_back(out.empty() ? static_cast<char>(low - 'a' + 'A') : low);
    }
    return out;
}

}  // namespace ov::creation
