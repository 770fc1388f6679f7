// Casts in progress: every actor's current cast, as the begin-cast messages announce them, and
// the player's own cast bar. A cast ends with its interruption, the player's gem refresh or
// resource update, a new profile or a zone change.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace ov::casting {

/// The player's own cast, shown by the cast bar.
struct Bar {
    float start_s = 0;  ///< client-clock seconds
    std::uint16_t spell = 0;
    float duration_s = 0;
    bool operator==(const Bar&) const = default;
};

struct Record {
    std::uint16_t spell = 0;
    float start_s = 0;
    float duration_s = 0;
    bool operator==(const Record&) const = default;
};

struct State {
    std::optional<Bar> bar;
    std::unordered_map<std::uint16_t, Record> records;  ///< by caster spawn id

    /// Whether the player is casting: the cast bar shows or the player's own cast is recorded.
    bool player_casting(std::uint16_t own_id) const { return bar.has_value() || records.contains(own_id); }
    /// Hides the cast bar and forgets the player's own cast record.
    void end_player_cast(std::uint16_t own_id) {
        bar.reset();
        records.erase(own_id);
    }
};

}  // namespace ov::casting
