/*
 * Turns an item's detail fields into label and value rows for the item details view. Fields are
 * read by index through Fields. A missing or out-of-range field shows "Unavailable" rather than
 * vanishing, while a present zero hides most statistics. rows() sets the order: id, flags, slot,
 * class and race masks, weight and size, statistics, stack or charges, container data, effects,
 * then click timing.
 */
#include "game/item_details_rows.hpp"

#include <fmt/format.h>

#include <limits>

namespace ov::item_details {

// Entry i names bit i of the slot mask, in the same order as the equipment slots: 2 is Head and 17
// is Chest.
const std::array<std::string_view, 22> kSlotNames = {
    "Charm",        "Left Ear",   "Head",        "Face",  "Right Ear", "Neck",    "Shoulders", "Arms",
    "Back",         "Left Wrist", "Right Wrist", "Range", "Hands",     "Primary", "Secondary", "Left Finger",
    "Right Finger", "Chest",      "Legs",        "Feet",  "Waist",     "Ammo",
};
// Entry i names bit i of the class mask. Bits 16 to 31 have no name and fall into the unknown-bits
// text.
const std::array<std::string_view, 16> kClassCodes = {
    "WAR", "CLR", "PAL", "RNG", "SHD", "DRU", "MNK", "BRD", "ROG", "SHM", "NEC", "WIZ", "MAG", "ENC", "WLD", "BER",
};
// Entry i names bit i of the race mask; bits past the sixteen codes are reported as unknown.
const std::array<std::string_view, 16> kRaceCodes = {
    "HUM", "BAR", "LOR", "ELF", "HIE", "DEF", "HEF", "DWF", "TRL", "OGR", "HFL", "GNM", "SCK", "RFB", "CDK", "WSP",
};

namespace {

constexpr std::string_view kUnavailable = "Unavailable";

/// Reads the item's detail fields.
struct Fields {
    const Details& d;

    std::optional<std::int64_t> at(std::size_t n) const { return d.get(n); }
    /// The field when it lies in 0..4294967295.
    std::optional<std::uint32_t> unsigned_at(std::size_t n) const {
        // A negative value, or one above 32 bits, counts as absent; for example, -1 yields none.
        const auto v = at(n);
        if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(*v);
    }
    std::string unsigned_or(std::size_t n, std::string_view otherwise) const {
        const auto v = unsigned_at(n);
        return v ? std::to_string(*v) : std::string(otherwise);
    }
};

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

void flags(const Fields& f, std::vector<Row>& out) {
    struct Flag {
        std::size_t field;
        bool set_when_zero;
        std::string_view word;
    };
    static constexpr Flag kFlags[] = {
        {38, false, "MAGIC"},   {105, false, "LORE"},        {7, true, "NO DROP"},
        {6, true, "TEMPORARY"}, {132, false, "NO TRANSFER"},
    };
    std::vector<std::string> words;
    // A flag shows when its zero test matches: NO DROP and TEMPORARY when the field is 0, the
    // others when it is nonzero. A missing field adds "Some flags unavailable" in place of its
    // word.
    for (const Flag& flag : kFlags) {
        const auto v = f.at(flag.field);
        std::string word;
        if (!v)
            word = "Some flags unavailable";
        else if ((*v == 0) == flag.set_when_zero)
            word = flag.word;
        else
            continue;
        // Runs of the same word collapse into one.
        if (words.empty() || words.back() != word) words.push_back(std::move(word));
    }
    // When no flag applies and none is missing, no Flags row is added.
    if (!words.empty()) out.emplace_back("Flags", join(words, " | "));
}

void statistics(const Fields& f, std::vector<Row>& out) {
    struct Stat {
        std::string_view label;
        std::size_t field;
    };
    static constexpr Stat kSigned[] = {
        {"AC", 30},
        {"HP", 28},
        {"Mana", 29},
        {"Endurance", 111},
        {"STR", 21},
        {"STA", 22},
        {"AGI", 23},
        {"DEX", 24},
        {"CHA", 25},
        {"INT", 26},
        {"WIS", 27},
        {"Cold resist", 16},
        {"Disease resist", 17},
        {"Poison resist", 18},
        {"Magic resist", 19},
        {"Fire resist", 20},
    };
    static constexpr Stat kPlain[] = {
        {"Damage", 50},         {"Delay", 44},   {"Range", 49},     {"Required level", 40}, {"Recommended level", 45},
        {"Haste %", 117},       {"Attack", 113}, {"HP regen", 114}, {"Mana regen", 115},    {"Endurance regen", 116},
        {"Damage shield", 118},
    };
    // Signed statistics carry a sign, so 5 shows as +5 and -3 as -3; plain ones print the bare
    // number. In both lists a zero is left out and a missing field reads Unavailable.
    for (const Stat& s : kSigned) {
        const auto v = f.at(s.field);
        if (!v)
            out.emplace_back(s.label, kUnavailable);
        else if (*v != 0)
            out.emplace_back(s.label, fmt::format("{:+}", *v));
    }
    for (const Stat& s : kPlain) {
        const auto v = f.at(s.field);
        if (!v)
            out.emplace_back(s.label, kUnavailable);
        else if (*v != 0)
            out.emplace_back(s.label, std::to_string(*v));
    }
}

/// A spell id that names no effect.
bool no_effect(std::int64_t id) { return id == 0 || id == -1 || id == 65535 || id == 4294967295; }

void effects(const Fields& f, const SpellName& spell_name, std::vector<Row>& out) {
    struct Effect {
        std::string_view label;
        std::size_t field;
    };
    static constexpr Effect kEffects[] = {
        {"Click effect", 134}, {"Proc effect", 139}, {"Worn effect", 144}, {"Focus effect", 149}, {"Scroll spell", 154},
    };
    // An effect id must fit in 32 unsigned bits. The exception is -1, which passes on to no_effect
    // and is skipped; any other out-of-range value reads Unavailable. A real id is named by
    // spell_name when that is set and returns a name, and otherwise shows as "Spell #id".
    for (const Effect& e : kEffects) {
        const auto v = f.at(e.field);
        const auto id = f.unsigned_at(e.field);
        if (!v || (!id && *v != -1)) {
            out.emplace_back(e.label, kUnavailable);
            continue;
        }
        if (no_effect(*v)) continue;
        const std::optional<std::string> name = spell_name ? spell_name(*id) : std::nullopt;
        out.emplace_back(e.label, fmt::format("{} (ID {})", name ? *name : fmt::format("Spell #{}", *id), *id));
        // The three fields after each effect id hold type, secondary level and level, printed in
        // reverse order. For the click effect at 134, the level comes from 137 and the type from
        // 135; an unreadable one prints "?".
        out.emplace_back("Effect metadata",
                         fmt::format("Level {}; secondary level {}; type {}", f.unsigned_or(e.field + 3, "?"),
                                     f.unsigned_or(e.field + 2, "?"), f.unsigned_or(e.field + 1, "?")));
    }
}

void click_timing(const Fields& f, std::vector<Row>& out) {
    const auto click = f.unsigned_at(134);
    // Timing rows appear only for a real click effect in field 134.
    if (f.d.fields.size() < 135 || !click || no_effect(*click)) return;
    // Cast time is stored in milliseconds; for example, 2500 shows as "2.500 seconds". Recast
    // prints as whole seconds, and a zero hides either row.
    if (const auto cast = f.unsigned_at(39); cast && *cast != 0)
        out.emplace_back("Base cast time", fmt::format("{:.3f} seconds", static_cast<double>(*cast) / 1000.0));
    if (const auto recast = f.unsigned_at(119); recast && *recast != 0)
        out.emplace_back("Base recast", fmt::format("{} seconds", *recast));
}

}  // namespace

// Absent gives Unavailable and zero gives None. Bits beyond the named ones are gathered into one
// hex value: 0x10001 with sixteen names gives the first name, then "Unknown bits 0x10000". With 32
// or more names no bit is left over, and the shift by 32 is never made.
std::string mask(std::optional<std::uint32_t> value, std::span<const std::string_view> names) {
    if (!value) return std::string(kUnavailable);
    if (*value == 0) return "None";
    std::vector<std::string> items;
    for (std::size_t i = 0; i < names.size() && i < 32; ++i)
        if (*value >> i & 1u) items.emplace_back(names[i]);
    const std::uint32_t rest = names.size() >= 32 ? 0 : *value >> names.size() << names.size();
    if (rest != 0) items.push_back(fmt::format("Unknown bits 0x{:x}", rest));
    return join(items, " ");
}

// Codes 0 to 4 have names; any other value, for example 7, shows as "Size 7".
std::string size(std::optional<std::uint32_t> value) {
    static constexpr std::string_view kSizes[] = {"Tiny", "Small", "Medium", "Large", "Giant"};
    if (!value) return std::string(kUnavailable);
    if (*value < std::size(kSizes)) return std::string(kSizes[*value]);
    return fmt::format("Size {}", *value);
}

// Without details, only the id row and a notice row come back.
std::vector<Row> rows(const net::InvItem& item, const SpellName& spell_name) {
    std::vector<Row> out;
    out.emplace_back("Item ID", std::to_string(item.item_id));
    if (!item.details) {
        out.emplace_back("Details", "No server item details were supplied.");
        return out;
    }
    const Fields f{*item.details};
    flags(f, out);
    out.emplace_back("Slots", mask(f.unsigned_at(9), kSlotNames));
    out.emplace_back("Classes", mask(f.unsigned_at(52), kClassCodes));
    out.emplace_back("Race", mask(f.unsigned_at(53), kRaceCodes));
    const auto weight = f.unsigned_at(5);
    // Weight is kept in tenths; for example, 25 shows as "2.5".
    out.emplace_back(
        "Weight / Size",
        fmt::format("{} / {}", weight ? fmt::format("{}.{}", *weight / 10, *weight % 10) : std::string(kUnavailable),
                    size(f.unsigned_at(8))));
    statistics(f, out);
    // A stackable item shows its count. Otherwise a nonzero field 55 marks a charged item, and a
    // negative count reads Unlimited.
    if (item.stackable) {
        out.emplace_back("Stack count", std::to_string(item.count));
    } else if (const auto charges = f.at(55); charges && *charges != 0) {
        out.emplace_back("Charges", item.count < 0 ? std::string("Unlimited") : std::to_string(item.count));
    }
    // Item class 1 gets the container rows: the slot count, the largest item size and the weight
    // reduction, read from fields 97 to 99.
    if (item.item_class == 1) {
        out.emplace_back("Container", fmt::format("{} slots; maximum item size {}", f.unsigned_or(97, kUnavailable),
                                                  size(f.unsigned_at(98))));
        const auto reduction = f.unsigned_at(99);
        out.emplace_back("Weight reduction", reduction ? fmt::format("{}%", *reduction) : std::string(kUnavailable));
    }
    effects(f, spell_name, out);
    click_timing(f, out);
    return out;
}

}  // namespace ov::item_details
