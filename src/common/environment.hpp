// The process environment as the application read it once at start-up. Modules never read the
// environment themselves: each takes its options as a plain struct, built by the application
// from this snapshot (or by a test from a list of values), so tests pin them without touching
// the process.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ov::env {

class Environment {
public:
    using Vars = std::map<std::string, std::string, std::less<>>;

    Environment() = default;
    explicit Environment(Vars vars) : vars_(std::move(vars)) {}

    /// The variable's bytes when it is set (even empty).
    std::optional<std::string_view> raw(std::string_view name) const;
    /// Set, whatever its bytes.
    bool has(std::string_view name) const { return raw(name).has_value(); }
    /// The variable when it is set and valid UTF-8 (even empty); absent otherwise.
    std::optional<std::string> text(std::string_view name) const;
    /// An unsigned 32-bit decimal number: digits only, one optional leading "+", nothing around
    /// them. Unset, empty or anything else gives nothing.
    std::optional<std::uint32_t> u32(std::string_view name) const;

    void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }

private:
    Vars vars_;
};

}  // namespace ov::env
