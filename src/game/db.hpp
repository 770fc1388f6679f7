// The client's static game data: items and spells from "items.json" and "spells.json", the
// numbered client strings of "clientdata/ovstr_us.txt", and the spell timing and effect tables
// of "spells_us.txt". Loaded once at start-up and read-only afterwards; the game runs without it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/spell_tables.hpp"

namespace ov::env {
class Environment;
}

namespace ov::db {

/// One item record. In the array form of the file the values come in this order.
struct Item {
    std::string n;        ///< name; key of the by-name table
    std::int32_t ic = 0;  ///< icon number
    std::int32_t ac = 0;
    std::int32_t dmg = 0;
    std::int32_t dly = 0;
    std::int32_t hp = 0;
    std::int32_t mn = 0;
    std::int64_t pr = 0;
    std::int32_t wt = 0;
    std::int32_t rl = 0;

    bool operator==(const Item&) const = default;
};

/// One spell record; array form order: n, ic, mn, cl.
struct Spell {
    std::string n;         ///< spell name
    std::int32_t ic = -1;  ///< icon number; negative means none
    std::int32_t mn = 0;
    std::vector<std::int32_t> cl;

    bool operator==(const Spell&) const = default;
};

/// The numbered client strings: id -> text.
using Strings = std::unordered_map<std::uint32_t, std::string>;

/// Where the game data comes from beyond the asset folder: DB_DIR and OV_SPELL_EFFECTS, read
/// by the application at start-up.
struct DataOptions {
    std::optional<std::string> db_dir;         ///< the data directory in place of the asset folder
    std::optional<std::string> spell_effects;  ///< the spell data file, used unchanged

    static DataOptions from(const env::Environment& env);
};

struct Db {
    std::vector<Spell> spells;                            ///< every spell, in file order
    std::unordered_map<std::string, Item> items;          ///< by name; the first record with a name wins
    std::unordered_map<std::uint32_t, Item> items_by_id;  ///< by numeric key; a later key replaces
    std::unordered_map<std::uint32_t, Spell> spells_by_id;
    Strings strings;
    std::optional<spell_ready::Timings> timings;
    std::optional<breath::SpellEffects> spell_effects;

    /// Loads the tables; the spell data file is `spell_data_path` of the spells file and the
    /// options' spell data file. None (with a logged warning) when the item or spell file cannot
    /// be read or parsed; a missing strings or spell data file only leaves those tables empty or
    /// absent.
    static std::optional<Db> load(const std::string& items_path, const std::string& spells_path,
                                  const std::string& strings_path, const DataOptions& options);
    /// The same with the spell data path given.
    static std::optional<Db> load(const std::string& items_path, const std::string& spells_path,
                                  const std::string& strings_path, const std::string& spell_data);
    /// Loads the three files of one data directory (see `data_dir`).
    static std::optional<Db> load_dir(const std::string& dir, const DataOptions& options = {});

    /// The item stored under that numeric key, or nullptr.
    const Item* item_by_id(std::uint32_t id) const;
    /// The spell's icon when the spell is known and has one (ic >= 0).
    std::optional<std::uint32_t> spell_icon(std::uint32_t spell_id) const;

    /// The chat text of a numbered message: the string expanded with the arguments, or the
    /// bracketed fallback when the id is unknown.
    std::string format_ov_string(std::uint32_t id, std::span<const std::string> args) const;
    /// One level of expansion; `chain` holds the ids being expanded (a guard against deep or
    /// circular references).
    std::string expand_ov_string(std::uint32_t id, std::span<const std::string> args,
                                 std::vector<std::uint32_t>& chain) const;
};

/// A spell's name for chat lines: its name in the game data, else "Spell {}" with the id (also
/// without game data).
std::string spell_name(const Db* db, std::uint32_t spell_id);

/// The data directory: `db_dir_env` (DB_DIR; nullptr when unset) when valid UTF-8, else the
/// asset directory.
std::string data_dir(const std::string& asset_dir, const char* db_dir_env);

/// "spells_us.txt": `env_value` (OV_SPELL_EFFECTS; nullptr when unset) when set, used unchanged,
/// else beside the spells file.
std::string spell_data_path(const std::string& spells_path, const char* env_value);

/// A money amount in copper as "{}p  {}g  {}s  {}c" (signed parts, truncated toward zero).
std::string coin(std::int64_t amount);

/// The text of a numbered message whose string is unknown (also used without any game data):
/// "[OV string {}]", then ": " and the arguments joined by spaces when there are any.
std::string missing_ov_string(std::uint32_t id, std::span<const std::string> args);

/// The strings of an "ovstr_us.txt" text: "<id> <text>" lines, later ids replacing earlier.
Strings parse_ov_strings(std::string_view text);

}  // namespace ov::db
