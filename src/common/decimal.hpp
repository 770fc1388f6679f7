// Strict decimal integers, the one rule every number in server item texts and the client's own
// text tables follows: ASCII digits with an optional leading '+' (signed types also '-'), no
// white space, no other characters, no overflow. Anything else is not a number.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

namespace ov {

template <class T>
std::optional<T> parse_decimal(std::string_view s) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || (std::is_signed_v<T> && digits.front() == '-'))) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    // A '-' stays in the text handed to from_chars so that the most negative value still fits.
    const std::string_view text = !s.empty() && s.front() == '-' ? s : digits;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace ov
