// The numbered client strings: the "ovstr_us.txt" line format and the expansion of a string's
// placeholders ("%1".."%9" insert an argument, "%T1".."%T9" insert the string whose id is that
// argument).
#include <algorithm>
#include <string>

#include "common/decimal.hpp"
#include "game/db.hpp"

namespace ov::db {
namespace {

/// Nesting bound: the top string plus three levels of "%T" references.
constexpr std::size_t kMaxChain = 3;

std::string bracketed(std::string_view id_text) { return "[OV string " + std::string(id_text) + "]"; }

}  // namespace

Strings parse_ov_strings(std::string_view text) {
    Strings out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // "<id> <text>": the text is everything after the first space, kept exactly.
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        if (auto id = parse_decimal<std::uint32_t>(line.substr(0, space)))
            out.insert_or_assign(*id, std::string(line.substr(space + 1)));
    }
    return out;
}

std::string missing_ov_string(std::uint32_t id, std::span<const std::string> args) {
    std::string out = bracketed(std::to_string(id));
    for (std::size_t i = 0; i < args.size(); ++i) {
        out += i == 0 ? ": " : " ";
        out += args[i];
    }
    return out;
}

std::string Db::format_ov_string(std::uint32_t id, std::span<const std::string> args) const {
    if (!strings.contains(id)) return missing_ov_string(id, args);
    std::vector<std::uint32_t> chain;
    return expand_ov_string(id, args, chain);
}

std::string Db::expand_ov_string(std::uint32_t id, std::span<const std::string> args,
                                 std::vector<std::uint32_t>& chain) const {
    if (chain.size() > kMaxChain || std::find(chain.begin(), chain.end(), id) != chain.end())
        return "[OV string " + std::to_string(id) + ": recursive reference]";
    auto found = strings.find(id);
    if (found == strings.end()) return bracketed(std::to_string(id));

    chain.push_back(id);
    const std::string& s = found->second;
    std::string out;
    out.reserve(s.size());
    // Walking bytes is enough: only ASCII characters are special, and the bytes of any other
    // character are copied one after the other.
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c != '%' || i + 1 == s.size()) {
            out += c;
            ++i;
            continue;
        }
        bool reference = s[i + 1] == 'T';
        std::string_view marker = reference ? "%T" : "%";
        std::size_t sel_at = i + marker.size();
        if (sel_at == s.size()) {  // "%T" ends the text
            out += marker;
            break;
        }
        char sel = s[sel_at];
        if (sel < '1' || sel > '9') {
            // Not a placeholder: copy the marker and read the selector as ordinary text.
            out += marker;
            i = sel_at;
            continue;
        }
        auto n = static_cast<std::size_t>(sel - '1');
        i = sel_at + 1;
        if (n >= args.size()) {
            out += marker;
            out += sel;
        } else if (!reference) {
            out += args[n];
        } else if (auto ref = parse_decimal<std::uint32_t>(args[n])) {
            out += expand_ov_string(*ref, args, chain);
        } else {
            out += bracketed(args[n]);
        }
    }
    chain.pop_back();
    return out;
}

}  // namespace ov::db
