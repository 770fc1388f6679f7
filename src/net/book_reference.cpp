/*
 * Reads a readable item's text-file reference out of its body fields and builds the read request
 * that asks the server for that file.
 */
#include "net/book_reference.hpp"

#include <algorithm>

#include "common/decimal.hpp"

namespace ov::book {
namespace {

constexpr std::size_t kMaxFileName = 19;

std::optional<std::uint8_t> book_type(std::string_view field) {
    // An empty type field reads as type 0, a note.
    if (field.empty()) return 0;
    auto v = parse_decimal<std::int64_t>(field);
    if (!v) return std::nullopt;
    if (*v >= 0 && *v <= 255) return static_cast<std::uint8_t>(*v);
    // The server writes "no type" both as a signed and as an unsigned minus one.
    if (*v == -1 || *v == 4294967295) return 255;
    return std::nullopt;
}

}  // namespace

std::optional<Reference> Reference::parse(std::span<const std::string_view> fields) {
    if (fields.empty()) return std::nullopt;
    // For example, fields[0] "2" makes the item readable. Otherwise a nonzero field 100 does, and
    // a field that does not parse counts as 0.
    const bool readable = parse_decimal<std::uint32_t>(fields[0]) == 2u ||
                          (fields.size() > 100 && parse_decimal<std::uint32_t>(fields[100]).value_or(0) != 0);
    // Fields 101 and 102 are both read, so at least 103 fields are required.
    if (!readable || fields.size() <= 102) return std::nullopt;
    auto type = book_type(fields[101]);
    const std::string_view file = fields[102];
    if (!type || file.empty() || file.size() > kMaxFileName ||
        !std::all_of(file.begin(), file.end(), [](char c) { return c >= '!' && c <= '~'; })) {
        return std::nullopt;
    }
    return Reference{std::string(file), *type};
}

Bytes Reference::request() const {
    // The size hint covers the marker byte, the type byte, the name and its NUL terminator.
    ByteWriter w(file.size() + 3);
    w.u8(0xFF).u8(type).c_string(file);
    return w.take();
}

}  // namespace ov::book
