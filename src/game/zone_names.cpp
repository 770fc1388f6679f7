/*
 * Maps a numeric zone id to a display name through a fixed constexpr table of id and name pairs.
 * The table is built at compile time, and its string_views refer to string literals, so nothing is
 * allocated until a name is returned. The lookup walks the table from the front and returns the
 * first entry whose id matches. An id missing from the table gets a generated name built from the
 * number, so the function always returns a non-empty string. No state changes between calls.
 */
#include "game/zone_names.hpp"

#include <fmt/format.h>

#include <string_view>

namespace ov::zone_names {
namespace {

// One table row, with its zone id and the name shown for it. name views a string literal, so the
// row never owns or frees memory.
struct Named {
    std::uint32_t zone;
    std::string_view name;
};

// Zone ids 1..189 with gaps: ids the world does not use have no name.
constexpr Named kZones[] = {
    {1, "Dunmere Meadow"},  // "dunmere" of the built-in zone routes
    {2, "Dunmere Reach"},   // "dunmere2"
    {3, "Pellam Ruins"},
    {6, "Cawdry"},
    {7, "Wickmoor"},
    {10, "Wexcombe"},
    {12, "Sorrel Gate"},
    {13, "Kithmoor"},
    {15, "Corvane Glade"},
    {16, "Jessamor"},
    {17, "Umbervale Catacombs"},
    {19, "Ombrey"},
    {20, "Grothmaw"},
    {21, "Tarnhold"},
    {22, "Loddren"},
    {23, "Hallowmere Isle"},
    {24, "Cinderhall Shallows"},
    {28, "Brindle Shallows"},
    {29, "Orlen Warrens"},
    {31, "Lumbrook"},
    {33, "Nettlemarch Falls"},
    {34, "Baldergrim"},
    {35, "Fennick Falls"},
    {36, "Jessamor Steppe"},
    {39, "Deepforge Isle"},
    {40, "Orlen"},
    {41, "Vashkel Bluffs"},
    {42, "Wickmoor Isle"},
    {43, "Ulverin"},
    {45, "Karsk"},
    {46, "Carrow"},
    {47, "Pyrrow"},
    {48, "Drossel"},
    {50, "Aldrynn Quarry"},
    {52, "Quenby"},
    {53, "Orrowind Sanctum"},
    {54, "Varrow Ruins"},
    {55, "Brindle"},
    {56, "Sorrel"},
    {58, "Baldergrim Wastes"},
    {60, "Umbervale"},
    {61, "Hask"},
    {62, "Uthmere Fen"},
    {64, "Varrow"},
    {66, "Threnody"},
    {67, "Amberlain Steppe"},
    {69, "Saldrim"},
    {71, "Quorm"},
    {72, "Kithmoor Wastes"},
    {73, "Aldrynn"},
    {75, "Greenvault Crossing"},
    {76, "Ivelle"},
    {78, "Nettlemarch"},
    {79, "Maelor Falls"},
    {81, "Yarrowdeep"},
    {82, "Loddren Isle"},
    {83, "Hallowmere"},
    {84, "Yarrowdeep Warrens"},
    {88, "Corvane"},
    {90, "Emmerlin"},
    {91, "Maelor"},
    {92, "Brassmoor Wold"},
    {93, "Sallowmere Isle"},
    {94, "Ystrel Rise"},
    {95, "Rusk Wold"},
    {96, "Thessin"},
    {98, "Rimewatch"},
    {100, "Velden"},
    {101, "Istrand"},
    {102, "Kelvarre Tor"},
    {103, "Norrow Thicket"},
    {104, "Istrand Cairn"},
    {107, "Wexcombe Warrens"},
    {108, "Kelvarre"},
    {109, "Gilden"},
    {110, "Ulverin Cairn"},
    {112, "Drossel Spire"},
    {113, "Pellam"},
    {114, "Ivelle Sound"},
    {115, "Ystrel"},
    {120, "Saldrim Crossing"},
    {124, "Sallowmere"},
    {125, "Zell Vale"},
    {127, "Brassmoor"},
    {132, "Starloft Rise"},
    {133, "Dunmere"},
    {134, "Fennick"},
    {135, "Quorm Caverns"},
    {137, "Norrow"},
    {138, "Rimewatch Downs"},
    {139, "Hollin"},
    {140, "Gilden Sanctum"},
    {141, "Deepforge"},
    {145, "Ostmere"},
    {146, "Pyrrow Gate"},
    {149, "Vashkel"},
    {150, "Starloft"},
    {152, "Falkreth Ruins"},
    {153, "Ostmere Barrows"},
    {154, "Greenvault"},
    {156, "Cawdry Wold"},
    {157, "Lumbrook Causeway"},
    {159, "Emmerlin Strand"},
    {160, "Cinderhall"},
    {163, "Velden Steppe"},
    {165, "Uthmere"},
    {166, "Ravensholt"},
    {167, "Quenby Quarry"},
    {169, "Skaldhollow"},
    {170, "Quillmere Pass"},
    {172, "Rusk"},
    {174, "Zell"},
    {175, "Tirvalen"},
    {176, "Hollin Steppe"},
    {180, "Carrow Isle"},
    {181, "Amberlain"},
    {182, "Hask Barrows"},
    {183, "Skaldhollow Catacombs"},
    {184, "Falkreth"},
    {186, "Quillmere"},
    {188, "Threnody Reach"},
    {189, "Ombrey Pass"},
};

}  // namespace

std::string display_name(std::uint32_t zone) {
    // A linear scan in table order returns the first matching row, copied into a std::string so
    // the caller owns the result.
    for (const Named& z : kZones)
        if (z.zone == zone) return std::string(z.name);
    // Gaps and ids outside the table's range land here: id 4 gives "Zone 4" and id 0 gives "Zone
    // 0".
    return fmt::format("Zone {}", zone);
}

}  // namespace ov::zone_names
