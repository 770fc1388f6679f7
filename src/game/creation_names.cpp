// The names the creation and character-select screens show for the catalogue's deities and
// starting cities. Races and classes are named with the other actor names (entity_names).
#include <array>

#include "game/creation.hpp"

namespace ov::creation {
namespace {

constexpr std::uint32_t kFirstDeity = 201;
constexpr std::array<std::string_view, 16> kDeities = {
    "Aurun",      "Sevaline", "Korrath",  "Myrrowen", "Thalvek",  "Ishendra", "Velkaris", "Odrun",
    "Pellisande", "Rhuvane",  "Sethmire", "Tovarre",  "Ulmerith", "Yssandra", "Zarovek",  "Emberlyn",
};

// Index = the catalogue's city column. Several races share a home (0, 4, 9); 10, 11 and 12 are
// second homes some classes of a race may start from.
constexpr std::array<std::string_view, 13> kCities = {
    "Brassmoor Docks", "Tirvalen",  "Skaldhollow", "Quillmere", "Greenvault", "Aldrynn Spire", "Umbervale",
    "Hollin Ford",     "Deepforge", "Grothmaw",    "Rimewatch", "Cinderhall", "Starloft",
};

}  // namespace

std::string_view deity_name(std::uint32_t deity) {
    if (deity < kFirstDeity || deity - kFirstDeity >= kDeities.size()) return "Agnostic";
    return kDeities[deity - kFirstDeity];
}

std::string_view city_name(std::uint32_t city) { return city < kCities.size() ? kCities[city] : "Unknown"; }

}  // namespace ov::creation
