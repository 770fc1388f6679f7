/*
 * Parses the caret-separated spell data text into two tables. for_each_row splits each non-blank
 * line into fields and calls a per-table lambda, which validates the fields it needs and fills the
 * maps. Timings::parse keeps each spell's recovery, recast and timer group; SpellEffects::parse
 * keeps each spell's twelve effect slots. Both load functions first read the file through
 * read_table, bounded by kMaxFileBytes and repaired to valid UTF-8. A failing row aborts the whole
 * parse with its message, and a table with no rows is refused.
 */
#include "game/spell_tables.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/decimal.hpp"
#include "common/read_file.hpp"
#include "common/utf8.hpp"
#include "game/text_rules.hpp"

namespace ov {
namespace {

/// Effect kinds whose base, max and formula a consumer reads (breath adds 7, 14, 159 and 246,
/// vision counts 65 and 66, the endurance maximum reads the attribute kinds). Other kinds keep
/// only their id: consumers still react to their presence.
constexpr std::array<std::int32_t, 10> kKeptKinds{4, 5, 6, 7, 14, 65, 66, 159, 190, 246};

// A linear search over the ten kept kinds.
bool kept_kind(std::int32_t id) { return std::find(kKeptKinds.begin(), kKeptKinds.end(), id) != kKeptKinds.end(); }

/// Calls fn(line_number, fields) for every line that is not blank; stops at the first error.
/// Lines end at "\n"; trailing "\r" characters are dropped; nothing else is trimmed.
template <class Fn>
Result<void> for_each_row(std::string_view text, Fn&& fn) {
    // Reused for each row; its views point into the caller's text and stay valid only while that
    // text lives.
    std::vector<std::string_view> fields;
    std::size_t line_no = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Counted before the blank test, so reported numbers are the file's 1-based line numbers,
        // blank lines included.
        ++line_no;
        // The blank test uses text_rules::trim on the raw line; only non-blank lines have trailing
        // '\r' stripped, and no other trimming is done.
        if (text_rules::trim(line).empty()) continue;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        fields.clear();
        // Splits on every '^' and keeps empty fields: "7^^x^" gives "7", "", "x" and "".
        for (std::size_t start = 0;;) {
            std::size_t caret = line.find('^', start);
            fields.push_back(
                line.substr(start, caret == std::string_view::npos ? std::string_view::npos : caret - start));
            if (caret == std::string_view::npos) break;
            start = caret + 1;
        }
        if (auto r = fn(line_no, fields); !r) return r;
    }
    return {};
}

// An empty field reads as 0; text that does not parse as a u32 gives none, and the caller refuses
// the row.
std::optional<std::uint32_t> unsigned_or_zero(std::string_view f) {
    return f.empty() ? std::optional<std::uint32_t>(0) : parse_decimal<std::uint32_t>(f);
}

std::optional<std::int32_t> signed_or_zero(std::string_view f) {
    return f.empty() ? std::optional<std::int32_t>(0) : parse_decimal<std::int32_t>(f);
}

std::string str(std::uint64_t v) { return std::to_string(v); }

/// The file as text: bounded, read whole, invalid UTF-8 repaired.
Result<std::string> read_table(const std::string& path, const char* too_big) {
    // read_file::whole checks the size bound and supplies the too_big text on failure.
    auto bytes = read_file::whole(path, spell_tables::kMaxFileBytes, too_big);
    if (!bytes) return fail(bytes.error());
    return utf8::lossy(*bytes);
}

}  // namespace

namespace spell_ready {

Result<Timings> Timings::load(const std::string& path) {
    auto text = read_table(path, "spell timing table exceeds size bound");
    if (!text) return fail(text.error());
    return parse(*text);
}

Result<Timings> Timings::parse(std::string_view text) {
    // Sixteen fields cover indices 0 to 15, the last one read unconditionally; the group field is
    // read only from rows with more than 167 fields.
    constexpr std::size_t kMinFields = 16, kGroupField = 167;
    Timings t;
    auto r = for_each_row(text, [&](std::size_t line, const std::vector<std::string_view>& f) -> Result<void> {
        if (f.size() < kMinFields) return fail("short spell timing row " + str(line));
        auto bad = [&](std::size_t field) {
            return fail("invalid spell timing row " + str(line) + " field " + str(field));
        };
        auto id = parse_decimal<std::uint32_t>(f[0]);
        if (!id) return bad(0);
        auto recovery = unsigned_or_zero(f[14]);
        if (!recovery) return bad(14);
        auto recast = unsigned_or_zero(f[15]);
        if (!recast) return bad(15);
        // Checked after the fields are read, so a duplicate row with a bad field reports the field
        // instead.
        if (t.by_spell.contains(*id)) return fail("duplicate spell timing " + str(*id));
        t.by_spell.emplace(*id, Timing{*recovery, *recast});
        if (f.size() > kGroupField) {
            auto group = unsigned_or_zero(f[kGroupField]);
            if (!group) return bad(kGroupField);
            // Group 0 is only a discipline reuse group; 1..19 are shared spell timers as well.
            if (*group <= 19) t.reuse_groups[*id] = static_cast<std::uint8_t>(*group);
            if (*group >= 1 && *group <= 19) t.timer_groups[*id] = static_cast<std::uint8_t>(*group);
        }
        return {};
    });
    if (!r) return fail(r.error());
    if (t.by_spell.empty()) return fail("empty spell timing table");
    return t;
}

}  // namespace spell_ready

namespace breath {

Result<SpellEffects> SpellEffects::load(const std::string& path) {
    auto text = read_table(path, "spell effects table exceeds size bound");
    if (!text) return fail(text.error());
    return parse(*text);
}

Result<SpellEffects> SpellEffects::parse(std::string_view text) {
    // At least 98 fields are needed because the last slot's effect id sits at 86 + 11 = 97.
    constexpr std::size_t kMinFields = 98, kBase = 20, kMax = 44, kFormula = 70, kEffectId = 86;
    SpellEffects t;
    auto r = for_each_row(text, [&](std::size_t line, const std::vector<std::string_view>& f) -> Result<void> {
        if (f.size() < kMinFields) return fail("short spell row " + str(line));
        auto id = parse_decimal<std::uint32_t>(f[0]);
        if (!id) return fail("invalid spell id at " + str(line));
        // Zero-initialised, so slots of kinds that are not kept have base, max and formula 0.
        EffectSlots slots{};
        for (std::size_t k = 0; k < kEffectSlots; ++k) {
            auto read = [&](std::size_t field, std::int32_t& out) -> Result<void> {
                auto v = signed_or_zero(f[field]);
                if (!v) return fail("invalid spell " + str(*id) + " field " + str(field));
                out = *v;
                return {};
            };
            Effect& e = slots[k];
            if (auto rr = read(kEffectId + k, e.effect_id); !rr) return rr;
            // Kinds outside kKeptKinds keep only their id; their base, max and formula fields are
            // not parsed at all.
            if (!kept_kind(e.effect_id)) continue;
            if (auto rr = read(kBase + k, e.base); !rr) return rr;
            if (auto rr = read(kMax + k, e.max); !rr) return rr;
            if (auto rr = read(kFormula + k, e.formula); !rr) return rr;
            // Applies only to kept kinds, so a negative formula in an unkept slot passes.
            if (e.formula < 0) return fail("negative spell formula " + str(*id));
        }
        // Checked after all slots parse, so a duplicate row with a bad field reports that field.
        if (t.by_spell.contains(*id)) return fail("duplicate spell id " + str(*id));
        t.by_spell.emplace(*id, slots);
        return {};
    });
    if (!r) return fail(r.error());
    if (t.by_spell.empty()) return fail("empty spell effects table");
    return t;
}

}  // namespace breath
}  // namespace ov
