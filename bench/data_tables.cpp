// Start-up cost of the game data tables at a realistic size: 50,000 items, 5,000 spells (JSON
// and spell data rows) and 5,000 numbered strings, generated into a temporary folder.
// Reports the load time, the peak heap in use during one load and what the loaded tables keep.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "common/log.hpp"
#include "game/db.hpp"

// ---- heap accounting: every operator new of the process ------------------------------------
namespace {
// g_heap_now holds the bytes currently held by operator new, as malloc_usable_size reports them.
// g_heap_peak holds the highest value since it was last reset.
std::atomic<std::size_t> g_heap_now{0}, g_heap_peak{0};

void* counted_alloc(std::size_t n) {
    // A zero-byte request asks for 1 byte so that new never receives a null result for a valid
    // call.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    // Counting the usable size rather than n lets counted_free subtract exactly what was added
    // without knowing n.
    std::size_t now = g_heap_now += malloc_usable_size(p);
    std::size_t peak = g_heap_peak.load();
    // Raises the peak only when now is higher. A failed exchange reloads peak, and the loop ends
    // once some thread has stored a value at least as high.
    while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void counted_free(void* p) {
    // Deleting null changes nothing and is not counted.
    if (!p) return;
    g_heap_now -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

// The plain, array and sized global forms all go through the counters. The sized deletes ignore
// the size.
void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

// kSpellFields is the number of '^'-separated fields in each spell row.
constexpr int kItems = 50000, kSpells = 5000, kStrings = 5000, kSpellFields = 220;

struct DataDir {
    std::filesystem::path path;
    std::uintmax_t bytes = 0;

    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ov-bench-db-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        std::filesystem::create_directories(path / "clientdata");
        write_items();
        write_spells();
        write_strings();
        // Total size of the generated files, reported as files_MB.
        for (const auto& e : std::filesystem::recursive_directory_iterator(path))
            if (e.is_regular_file()) bytes += e.file_size();
    }
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }

    void write_items() {
        std::ofstream out(path / "items.json");
        out << "{\n";
        for (int i = 0; i < kItems; ++i) {
            int id = 1000 + i;
            // Item ids run from 1000 to 50999. For example, i = 701 gives "1701" with ic 501 and
            // ac 21.
            out << (i ? ",\n" : "") << '"' << id << "\": {\"n\": \"Generated Item of Testing " << id
                << "\", \"ic\": " << 500 + i % 700 << ", \"ac\": " << i % 40 << ", \"dmg\": " << i % 25
                << ", \"dly\": " << 20 + i % 30 << ", \"hp\": " << i % 100 << ", \"mn\": " << i % 90
                << ", \"pr\": " << 10LL * i << ", \"wt\": " << i % 200 << ", \"rl\": " << i % 60 << "}";
        }
        out << "\n}\n";
    }

    void write_spells() {
        std::ofstream json(path / "spells.json"), rows(path / "spells_us.txt");
        json << "{\n";
        for (int i = 0; i < kSpells; ++i) {
            int id = 1 + i;
            json << (i ? ",\n" : "") << '"' << id << "\": {\"n\": \"Generated Spell " << id << "\", \"ic\": " << i % 300
                 << ", \"mn\": " << i % 400 << ", \"cl\": [";
            // Sixteen entries, all 255 except index i % 16, which holds i % 60 + 1. For example, i
            // = 17 puts 18 at index 1.
            for (int c = 0; c < 16; ++c) json << (c ? "," : "") << (c == i % 16 ? i % 60 + 1 : 255);
            json << "]}";
            // Fields 0 and 1 hold the id and name. Fixed ranges hold values cycling with i + f,
            // and fields 86 and 87 are always 14 and 65. Every remaining field is empty when f % 3
            // == 0 and "0" otherwise.
            for (int f = 0; f < kSpellFields; ++f) {
                if (f) rows << '^';
                if (f == 0)
                    rows << id;
                else if (f == 1)
                    rows << "Generated Spell " << id;
                else if (f == 14)
                    rows << 2500;
                else if (f == 15)
                    rows << (i % 7) * 1000;
                else if (f >= 20 && f < 32)
                    rows << (i + f) % 50;
                else if (f >= 44 && f < 56)
                    rows << (i + f) % 100;
                else if (f >= 70 && f < 82)
                    rows << (i + f) % 12;
                else if (f >= 86 && f < 98)
                    rows << (f == 86 ? 14 : (f == 87 ? 65 : (i + f) % 300));
                else if (f == 167)
                    rows << i % 21;
                else
                    rows << (f % 3 == 0 ? "" : "0");
            }
            rows << '\n';
        }
        json << "\n}\n";
    }

    void write_strings() {
        std::ofstream out(path / "clientdata/ovstr_us.txt");
        // String ids run from 100 to 5099, one line each.
        for (int i = 0; i < kStrings; ++i) out << 100 + i << " Generated message %1 with a reference %T2 and text.\n";
    }
};

void BM_LoadDataTables(benchmark::State& state) {
    ov::log::set_filter(ov::log::Filter::parse("warn"));
    // Static, so the files are written once per process and removed at exit.
    static DataDir dir;
    std::size_t peak_extra = 0, kept = 0, items = 0;
    std::optional<ov::db::Db> db;
    for (auto _ : state) {
        state.PauseTiming();  // freeing the previous tables is not part of a load
        db.reset();
        state.ResumeTiming();
        // Measured after the previous tables are freed. Resetting the peak to before makes
        // peak_extra this load's highest rise.
        std::size_t before = g_heap_now.load();
        g_heap_peak = before;
        db = ov::db::Db::load_dir(dir.path.string());
        // A load counts only with its timing and spell-effect tables present.
        if (!db || !db->timings || !db->spell_effects) {
            state.SkipWithError("data tables did not load");
            break;
        }
        peak_extra = g_heap_peak.load() - before;
        // kept is what stays allocated once loading ends. peak_extra also includes the temporary
        // buffers freed during the load.
        kept = g_heap_now.load() - before;
        items = db->items.size();
        benchmark::DoNotOptimize(db);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["items"] = static_cast<double>(items);
    state.counters["files_MB"] = static_cast<double>(dir.bytes) / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak_extra) / 1e6;
    state.counters["tables_MB"] = static_cast<double>(kept) / 1e6;
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1e3 gives megabytes.
    state.counters["max_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1e3;
}
BENCHMARK(BM_LoadDataTables)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
