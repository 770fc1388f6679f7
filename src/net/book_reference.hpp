// Readable items (books and notes) name a text file on the server. This module reads that
// reference out of an item's serialized body fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.hpp"

namespace ov::book {

struct Reference {
    std::string file;       ///< 1..19 bytes, each printable ASCII without space
    std::uint8_t type = 0;  ///< nonzero: a book; zero: a note

    /// The item's readable-text reference from its body fields (numbered from 0), or nothing
    /// when the item is not readable or its reference is malformed.
    static std::optional<Reference> parse(std::span<const std::string_view> fields);
    /// The read-book request (0x1496): 0xFF, the type, the file name, a NUL.
    Bytes request() const;

    bool operator==(const Reference&) const = default;
};

}  // namespace ov::book
