/*
 * Converts an item's body field texts into optional 64-bit numbers, keeping at most the first 159
 * fields in order.
 */
#include "net/item_details_fields.hpp"

#include <algorithm>

#include "common/decimal.hpp"

namespace ov::item_details {

Details Details::parse(std::span<const std::string_view> fields) {
    Details d;
    const std::size_t n = std::min(fields.size(), kMaxFields);
    d.fields.reserve(n);
    for (std::size_t i = 0; i < n; ++i) d.fields.push_back(parse_decimal<std::int64_t>(fields[i]));
    return d;
}

}  // namespace ov::item_details
