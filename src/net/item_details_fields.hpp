// Item details: the numeric body fields of an item as the server serialized it, kept so the
// details window can show the item's base values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ov::item_details {

struct Details {
    /// Fields 0..158 at most; later ones are not kept.
    static constexpr std::size_t kMaxFields = 159;

    /// Entry i is body field i as a signed decimal (optional sign, digits, fits 64 bits), or
    /// absent when the field is anything else.
    std::vector<std::optional<std::int64_t>> fields;

    static Details parse(std::span<const std::string_view> fields);

    /// Field n, or nothing when missing or not a number.
    std::optional<std::int64_t> get(std::size_t n) const { return n < fields.size() ? fields[n] : std::nullopt; }

    bool operator==(const Details&) const = default;
};

}  // namespace ov::item_details
