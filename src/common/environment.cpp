/*
 * Reads variables from the stored map as raw bytes, as UTF-8 text or as unsigned 32-bit numbers.
 * Both text and u32 go through raw, so an unset variable is absent in every form.
 */
#include "common/environment.hpp"

#include <algorithm>
#include <charconv>

#include "common/utf8.hpp"

namespace ov::env {

std::optional<std::string_view> Environment::raw(std::string_view name) const {
    auto it = vars_.find(name);
    if (it == vars_.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::optional<std::string> Environment::text(std::string_view name) const {
    auto v = raw(name);
    if (!v || !utf8::valid({reinterpret_cast<const std::uint8_t*>(v->data()), v->size()})) return std::nullopt;
    return std::string(*v);
}

std::optional<std::uint32_t> Environment::u32(std::string_view name) const {
    auto v = raw(name);
    if (!v) return std::nullopt;
    std::string_view text = *v;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Empty text, a second '+' or any non-digit is refused here, so from_chars only ever sees
    // digits.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Too many digits for 32 bits, such as 4294967296, gives result_out_of_range and so nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace ov::env
