// The player's pet: the spawn id and buffs the server reports for it, which actor of the zone is
// the player's pet, the commands the player can give it with the wording accepted after /pet,
// and the 8-byte command record (sent as 0x10a1).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "net/pet_records.hpp"

namespace ov::entity {
struct Entity;
struct World;
}  // namespace ov::entity

namespace ov::pet {

/// Pet commands by their wire code (15 is not used).
enum class Command : std::uint32_t {
    BackOff = 1,
    Dismiss = 2,
    AsYouWere = 3,
    Health = 4,
    Guard = 5,
    GuardMe = 6,
    Attack = 7,
    Follow = 8,
    Sit = 9,
    Stand = 10,
    Taunt = 11,
    Hold = 12,
    TauntOn = 13,
    TauntOff = 14,
    Leader = 16,
    Feign = 17,
    NoCast = 18,
    Focus = 19,
};

/// "/pet target": select the pet as the target; nothing is sent.
struct TargetPet {
    bool operator==(const TargetPet&) const = default;
};
using Choice = std::variant<TargetPet, Command>;

/// The /pet argument: its words joined by single spaces and lower-cased (ASCII), matched whole.
/// Nothing for an empty or unknown argument.
std::optional<Choice> parse_command(std::string_view argument);

/// The pet-command record: u32 command code, u32 target spawn id.
std::array<std::uint8_t, 8> packet(Command command, std::uint16_t target);

/// The pet the server reported for the player.
struct Pet {
    std::vector<Buff> buffs;
    std::uint16_t spawn_id = 0;
    bool operator==(const Pet&) const = default;
};

struct State {
    std::optional<Pet> pet;
    std::uint64_t page = 0;  ///< the pet window's buff page; 0 whenever the pet changes

    /// A pet-buff message: the pet and its buffs.
    void update(BuffList list);
    /// A charm message: the pet actor's owner follows it; when the owner is the player, the
    /// player's pet starts (charmed) or ends (released).
    void charm(entity::World& actors, const Charm& record, std::uint16_t own_id);
    /// The player's pet among the actors: the recorded pet while it lives and is owned by the
    /// player; without a recorded pet, the one living actor the player owns (none for several).
    const entity::Entity* primary(const entity::World& actors, std::uint16_t player_id) const;
    /// A spawn left the zone: forgets the pet when it was that spawn.
    void removed(std::uint16_t spawn_id);
    void reset();
};

}  // namespace ov::pet
