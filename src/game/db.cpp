#include "game/db.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "common/decimal.hpp"
#include "common/environment.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/read_file.hpp"
#include "game/json_members.hpp"
#include "game/text_rules.hpp"

namespace ov::db {
namespace {

using json_members::Value;

spdlog::logger& logger() { return log::get("ov_client::db"); }

/// The data files are read whole; anything larger than this is not a real table (the item table
/// of a full game is a few tens of MB) and is refused rather than held in memory.
constexpr std::uint64_t kMaxFileBytes = 256u * 1024 * 1024;
constexpr const char* kTooBig = "file exceeds size bound";

/// A value for an error text, cut short: a bad value may be a whole nested document, and only
/// the part that is shown is walked.
std::string shown(const Value& v) { return json::shown(v, 40); }

// ---- typed record fields -------------------------------------------------------------------

template <class T>
Result<void> read_int(const Value& v, T& out, const char* type_name) {
    bool fits = false;
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        fits = u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (fits) out = static_cast<T>(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        fits = i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max();
        if (fits) out = static_cast<T>(i);
    }
    if (!fits) return fail(std::string("expected an ") + type_name + ", got " + shown(v));
    return {};
}

Result<void> read_text(const Value& v, std::string& out) {
    if (!v.is_string()) return fail("expected a text, got " + shown(v));
    out = v.get<std::string>();
    return {};
}

Result<void> read_i32_list(const Value& v, std::vector<std::int32_t>& out) {
    if (!v.is_array()) return fail("expected a list of i32, got " + shown(v));
    out.clear();
    out.reserve(v.size());
    for (const Value& e : v) {
        std::int32_t x = 0;
        if (auto r = read_int(e, x, "i32"); !r) return r;
        out.push_back(x);
    }
    return {};
}

template <class R>
struct Field {
    const char* key;
    Result<void> (*read)(R&, const Value&);
};

#define OV_I32(rec, name)                                                         \
    Field<rec> {                                                                  \
#name, [](rec & r, const Value& v) { return read_int(v, r.name, "i32"); } \
    }

// The order of each table is the order of the array form.
const std::array<Field<Item>, 10> kItemFields{{
    {"n", [](Item& r, const Value& v) { return read_text(v, r.n); }},
    OV_I32(Item, ic),
    OV_I32(Item, ac),
    OV_I32(Item, dmg),
    OV_I32(Item, dly),
    OV_I32(Item, hp),
    OV_I32(Item, mn),
    {"pr", [](Item& r, const Value& v) { return read_int(v, r.pr, "i64"); }},
    OV_I32(Item, wt),
    OV_I32(Item, rl),
}};

const std::array<Field<Spell>, 4> kSpellFields{{
    {"n", [](Spell& r, const Value& v) { return read_text(v, r.n); }},
    OV_I32(Spell, ic),
    OV_I32(Spell, mn),
    {"cl", [](Spell& r, const Value& v) { return read_i32_list(v, r.cl); }},
}};

#undef OV_I32

/// A record in object form (known keys read, others ignored) or array form (values by position).
template <class R, std::size_t N>
Result<R> decode(const std::string& member, const Value& v, const std::array<Field<R>, N>& fields) {
    auto bad = [&](const std::string& what) { return fail("member \"" + member + "\": " + what); };
    R rec;
    if (v.is_object()) {
        for (const auto& f : fields) {
            auto it = v.find(f.key);
            if (it == v.end()) continue;
            if (auto r = f.read(rec, *it); !r) return bad(std::string("\"") + f.key + "\": " + r.error());
        }
    } else if (v.is_array()) {
        if (v.size() > N)
            return bad("array record with " + std::to_string(v.size()) + " values, at most " + std::to_string(N));
        for (std::size_t i = 0; i < v.size(); ++i)
            if (auto r = fields[i].read(rec, v[i]); !r)
                return bad(std::string("\"") + fields[i].key + "\": " + r.error());
    } else {
        return bad("not a record: " + shown(v));
    }
    return rec;
}

/// Reads and parses one JSON table file, handing each (key, record) to `take` once the whole file
/// has parsed. A key given again replaces its earlier record, as in any object read as a map (the
/// record keeps the place of the key's first appearance). Logs and returns false on any failure.
template <class R, std::size_t N, class Take>
bool load_table(const std::string& path, const std::array<Field<R>, N>& fields, Take&& take) {
    auto text = read_file::whole(path, kMaxFileBytes, kTooBig);
    if (!text) {
        logger().warn("db open {}: {}", path, text.error());
        return false;
    }
    std::vector<std::pair<std::string, R>> records;
    std::map<std::string, std::size_t> place;  // ordered: logarithmic whatever the keys (no hash collisions)
    std::size_t repeated = 0;
    auto r = json_members::read(*text, [&](const std::string& key, Value&& value) -> Result<void> {
        auto rec = decode(key, value, fields);
        if (!rec) return fail(rec.error());
        const auto [at, first] = place.try_emplace(key, records.size());
        if (first) {
            records.emplace_back(key, std::move(*rec));
        } else {
            records[at->second].second = std::move(*rec);
            ++repeated;
        }
        return {};
    });
    if (!r) {
        logger().warn("db parse {}: {}", path, r.error());
        return false;
    }
    if (repeated > 0) logger().info("db {}: {} member(s) given again; the later record of each counts", path, repeated);
    for (auto& [key, rec] : records) take(key, std::move(rec));
    return true;
}

}  // namespace

DataOptions DataOptions::from(const env::Environment& env) {
    DataOptions o;
    if (auto v = env.raw("DB_DIR")) o.db_dir = std::string(*v);
    if (auto v = env.raw("OV_SPELL_EFFECTS")) o.spell_effects = std::string(*v);
    return o;
}

std::optional<Db> Db::load(const std::string& items_path, const std::string& spells_path,
                           const std::string& strings_path, const DataOptions& options) {
    return load(items_path, spells_path, strings_path,
                spell_data_path(spells_path, options.spell_effects ? options.spell_effects->c_str() : nullptr));
}

std::optional<Db> Db::load(const std::string& items_path, const std::string& spells_path,
                           const std::string& strings_path, const std::string& spell_data) {
    Db db;
    bool items_ok = load_table(items_path, kItemFields, [&](const std::string& key, Item&& item) {
        // Keys such as " 7", "7" and "+7" name the same id; the later record wins there.
        if (auto id = parse_decimal<std::uint32_t>(text_rules::trim(key))) db.items_by_id[*id] = item;
        db.items.try_emplace(item.n, std::move(item));
    });
    if (!items_ok) return std::nullopt;

    bool spells_ok = load_table(spells_path, kSpellFields, [&](const std::string& key, Spell&& spell) {
        if (auto id = parse_decimal<std::uint32_t>(key)) db.spells_by_id[*id] = spell;
        db.spells.push_back(std::move(spell));
    });
    if (!spells_ok) return std::nullopt;

    auto strings = read_file::whole(strings_path, kMaxFileBytes, kTooBig);
    if (!strings) {
        logger().warn("db open {}: {}", strings_path, strings.error());
    } else if (!text_rules::valid_utf8(*strings)) {
        logger().warn("db open {}: {}", strings_path, "not valid UTF-8");
    } else {
        db.strings = parse_ov_strings(*strings);
    }

    if (auto effects = breath::SpellEffects::load(spell_data))
        db.spell_effects = std::move(*effects);
    else
        logger().warn("breath spell effects {}: {}", spell_data, effects.error());

    if (auto timings = spell_ready::Timings::load(spell_data))
        db.timings = std::move(*timings);
    else
        logger().warn("spell readiness timings {}: {}", spell_data, timings.error());

    logger().info("db: {} items ({} by id), {} spells, {} Vantrel strings", db.items.size(), db.items_by_id.size(),
                  db.spells.size(), db.strings.size());
    return db;
}

std::optional<Db> Db::load_dir(const std::string& dir, const DataOptions& options) {
    return load(dir + "/items.json", dir + "/spells.json", dir + "/clientdata/ovstr_us.txt", options);
}

const Item* Db::item_by_id(std::uint32_t id) const {
    auto it = items_by_id.find(id);
    return it == items_by_id.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> Db::spell_icon(std::uint32_t spell_id) const {
    auto it = spells_by_id.find(spell_id);
    if (it == spells_by_id.end() || it->second.ic < 0) return std::nullopt;
    return static_cast<std::uint32_t>(it->second.ic);
}

std::string spell_name(const Db* db, std::uint32_t spell_id) {
    if (db) {
        if (auto it = db->spells_by_id.find(spell_id); it != db->spells_by_id.end()) return it->second.n;
    }
    return "Spell " + std::to_string(spell_id);
}

std::string data_dir(const std::string& asset_dir, const char* db_dir_env) {
    if (db_dir_env && text_rules::valid_utf8(db_dir_env)) return db_dir_env;
    return asset_dir;
}

std::string spell_data_path(const std::string& spells_path, const char* env_value) {
    if (env_value) return env_value;
    return std::filesystem::path(spells_path).replace_filename("spells_us.txt").string();
}

std::string coin(std::int64_t amount) {
    // Signed division truncates toward zero, so a debt shows every part negative.
    return std::to_string(amount / 1000) + "p  " + std::to_string(amount % 1000 / 100) + "g  " +
           std::to_string(amount % 100 / 10) + "s  " + std::to_string(amount % 10) + "c";
}

}  // namespace ov::db
