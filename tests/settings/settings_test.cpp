/*
 * Tests the settings file. Settings::load reads a JSON record, or a positional array, and almost
 * any malformed part makes the whole load fall back to the defaults. try_save writes a fixed text
 * with owner-only permission through a temporary file renamed into place, and save logs a failure
 * instead of returning it. A save keeps an unreadable old file under a ".bad" name before
 * replacing it, and remove_stale_temporaries deletes temporaries whose saving process is gone.
 * Helpers write into a TempDir, and LogCapture adds a sink to the settings logger so log lines can
 * be matched.
 */
#include "settings/settings.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

#include "common/log.hpp"
#include "settings/settings_internal.hpp"
#include "support/temp_dir.hpp"

namespace ov::settings {

// Failures show the record as its file text.
void PrintTo(const Settings& s, std::ostream* os) {
    // gtest uses PrintTo to show a Settings. write_text returns the file text, or an error whose
    // message is printed in its place.
    auto text = detail::write_text(s);
    *os << (text ? *text : text.error());
}

namespace {

namespace fs = std::filesystem;

// The default record as the file holds it.
constexpr const char* kDefaultText = R"({
  "fov_deg": 55.0,
  "vantrel_framing": true,
  "draw_distance": 20000.0,
  "brightness": 1.0,
  "max_fps": 60.0,
  "res_index": 0.0,
  "target_ring": true,
  "fullscreen": false,
  "fog": true,
  "vsync": true,
  "msaa": false,
  "msaa_level": 0.0,
  "quality": 2.0,
  "shadows": true,
  "ssao": true,
  "postfx": true,
  "bloom": 55.0,
  "saturation": 108.0,
  "render_scale": 100.0,
  "cam_distance": 3.2,
  "camera_custom": [
    {
      "distance": 30.0,
      "elevation": 5.0,
      "bearing": 192.0,
      "pitch": 0.0,
      "auto_pitch": true
    },
    {
      "distance": 82.0,
      "elevation": 18.0,
      "bearing": 277.0,
      "pitch": 0.0,
      "auto_pitch": true
    }
  ],
  "mouse_sens": 1.0,
  "invert_pitch": false,
  "walk_speed": 9.5,
  "run_speed": 22.0,
  "run_mode": true,
  "controls_version": 1,
  "master_vol": 80.0,
  "music_vol": 60.0,
  "sfx_vol": 80.0,
  "ambient_vol": 70.0,
  "ui_scale": 1.0,
  "show_radar": true,
  "show_fps": true,
  "show_pc_names": true,
  "show_npc_names": true,
  "inspection_notes": {},
  "character_actions": {},
  "tracking_options": {
    "sort": "Normal",
    "players": "On",
    "hidden_colors": 0
  },
  "keybinds": {
    "forward": "Up",
    "back": "Down",
    "turn_left": "Left",
    "turn_right": "Right",
    "strafe_left": "",
    "strafe_right": "",
    "run": "Ctrl+R",
    "inventory": "I",
    "spellbook": "Ctrl+B",
    "merchant": "",
    "charsheet": "",
    "loot": "",
    "bank": "",
    "trade": "",
    "skills": "Ctrl+A",
    "map": "M",
    "friends": "Alt+F",
    "item": "",
    "target": "Tab",
    "clear_target": "",
    "first_person": "F9",
    "crouch": "D",
    "autorun": "NumLock",
    "jump": "Space",
    "attack": "Q",
    "hail": "H",
    "consider": "C",
    "sit": "Ctrl+S",
    "use_center": "U",
    "options": "Alt+O"
  }
})";

// The first 22 bindings of the old single-key layout, as an old file wrote them (no "crouch").
constexpr const char* kLegacyKeybinds =
    R"("keybinds": {"forward": "W", "back": "S", "turn_left": "A", "turn_right": "D", "strafe_left": "Q",
        "strafe_right": "E", "run": "Shift", "inventory": "I", "spellbook": "B", "merchant": "V",
        "charsheet": "C", "loot": "G", "bank": "K", "trade": "T", "skills": "L", "map": "M",
        "friends": "Y", "item": "X", "target": "Tab", "clear_target": "R", "first_person": "F"})";

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    // Reads in binary so the text compares byte for byte with kDefaultText.
    ss << in.rdbuf();
    return ss.str();
}

void write_all(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Sorted so comparisons do not depend on directory order.
    std::sort(out.begin(), out.end());
    return out;
}

// Collects what the settings module logs while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_st>(text_)) {
        // Level name, a space, then the message, as in the "error Unable to save..." lines matched
        // below.
        sink_->set_pattern("%l %v");
        // Adds the sink to the shared settings logger for as long as the capture lives.
        log::get("ov_client::settings").sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = log::get("ov_client::settings").sinks();
        // Removes only this capture's sink and leaves the logger's others in place.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
};

Settings load_text(std::string_view text) {
    // Each call writes settings.json into a fresh directory and loads it from there.
    test::TempDir dir("settings");
    write_all(dir / "settings.json", text);
    return Settings::load((dir / "settings.json").string());
}

TEST(SettingsFile, DefaultsSaveAsTheExactTextWithPrivateModeAndReadBack) {
    test::TempDir dir("settings");
    const auto path = (dir / "settings.json").string();
    // A permissive mask is set for the save, so the owner-only mode checked below comes from the
    // save itself, not from the mask.
    const auto old_mask = ::umask(022);
    const auto saved = Settings::defaults().try_save(path);
    ::umask(old_mask);
    ASSERT_TRUE(saved.ok()) << saved.error();

    EXPECT_EQ(read_all(path), kDefaultText);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Only the target is left; no temporary file remains beside it.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(Settings::load(path), Settings::defaults());
}

TEST(SettingsFile, AChangedRecordReadsBackEqual) {
    Settings s;
    // Edge values: tiny, huge and negative floats, text with quotes, tabs and non-ASCII letters,
    // and a slot id near the 32-bit limit.
    s.fov_deg = 0.3f;
    s.draw_distance = 1e-7f;
    s.brightness = std::numeric_limits<float>::max();
    s.res_index = -2.5f;
    s.fullscreen = true;
    s.camera_custom[1] = {12.5f, -3.0f, 359.75f, -128.0f, false};
    s.run_mode = false;
    s.walk_speed = 4.0f;
    s.run_speed = 60.0f;
    s.inspection_notes = {{"host:5998/bob/zed", "line \"one\"\n\ttwo \\ ünï"}, {"a/b/c", ""}};
    hotbar::CharacterActions actions = hotbar::CharacterActions::defaults();
    actions.page = 3;
    actions.social_page = 9;
    actions.slots[1] = hotbar::Button{hotbar::ButtonKind::Spell, 2};
    actions.slots[99] = hotbar::Button{hotbar::ButtonKind::Discipline, 4294967294u};
    actions.socials[119] = hotbar::Social{"Dance \"Q\" é", {"/dance", "", "/say hi", "", "x"}};
    actions.abilities[9] = 73;
    actions.disciplines[0] = 5000;
    s.character_actions = {{R"(["host","bob","zed"])", actions}, {"other", hotbar::CharacterActions::defaults()}};
    s.tracking_options = {tracking::Sort::ReverseConsider, tracking::Players::Group, 0xff};
    s.keybinds = Keybinds::wasd();
    s.keybinds.options = "Ctrl+Alt+Shift+F1";

    test::TempDir dir("settings");
    const auto path = (dir / "settings.json").string();
    ASSERT_TRUE(s.try_save(path).ok());
    EXPECT_EQ(Settings::load(path), s);
    const auto text = read_all(path);
    // 0.3f is written as "0.3", the shortest text that reads back as the same float.
    EXPECT_NE(text.find(R"("fov_deg": 0.3,)"), std::string::npos);
    // Map keys in ascending byte order.
    EXPECT_LT(text.find(R"("a/b/c")"), text.find(R"("host:5998/bob/zed")"));
}

struct LoadCase {
    const char* name;
    // A null text means the load runs on a directory with no file at all.
    const char* text;                       // null: no file
    std::function<void(Settings&)> expect;  // turns the defaults into the expected record
};

void keep_defaults(Settings&) {}

TEST(SettingsFile, LoadCases) {
    const std::string legacy_file = std::string("{") + kLegacyKeybinds + "}";
    const std::string legacy_versioned = std::string(R"({"controls_version": 1, )") + kLegacyKeybinds + "}";
    const std::string full_array =
        "[1, true, 1, 1, 1, 1, true, true, true, true, true, 1, 1, true, true, true, 1, 1, 1, 1,"
        " [[1, 1, 1, 1, true], [1, 1, 1, 1, true]], 1, true, 10, 30, true, 1, 1, 1, 1, 1, 1, true, true, true, true,"
        " {}, {}, {}, {}]";
    // The full array with one more value added before the closing bracket.
    const std::string too_long_array = full_array.substr(0, full_array.size() - 1) + ", 0]";
    // Nesting past the reader's limit, even inside a value that would be skipped.
    const std::string too_deep = R"({"bloom": 1, "zzz": )" + std::string(200, '[') + std::string(200, ']') + "}";
    // A hundred levels of nesting is within the limit, so the unknown key is skipped and bloom
    // loads.
    const std::string deep_enough = R"({"bloom": 1, "zzz": )" + std::string(100, '[') + std::string(100, ']') + "}";
    // An old unversioned layout next to an invalid field of view.
    const std::string legacy_broken = std::string(R"({"fov_deg": "wide", )") + kLegacyKeybinds + "}";

    // Failing rows add a valid "bloom": 1 beside the bad value. If the load kept part of the file,
    // bloom would differ from the defaults, so these rows show that one bad value drops the whole
    // file.
    const LoadCase cases[] = {
        {"missing file", nullptr, keep_defaults},
        {"empty object", "{}", keep_defaults},
        {"empty file", "", keep_defaults},
        {"not JSON", "fov_deg = 70", keep_defaults},
        {"text after the value", R"({"fov_deg": 70} x)", keep_defaults},
        {"byte-order mark", "\xEF\xBB\xBF{\"fov_deg\": 70}", keep_defaults},
        {"top level not a record", "42", keep_defaults},
        {"one key given", R"({"fov_deg": 70})", [](Settings& s) { s.fov_deg = 70.0f; }},
        {"integer and exponent numbers", R"({"fov_deg": 7e1, "bloom": -0})",
         [](Settings& s) {
             s.fov_deg = 70.0f;
             s.bloom = 0.0f;
         }},
        {"largest f32", R"({"bloom": 3.4028235e38})", [](Settings& s) { s.bloom = 3.4028235e38f; }},
        {"wrong type", R"({"fov_deg": "70", "bloom": 1})", keep_defaults},
        {"null number", R"({"bloom": 1, "draw_distance": null})", keep_defaults},
        {"number too large for f32", R"({"bloom": 1, "fov_deg": 1e39})", keep_defaults},
        {"bool as number", R"({"bloom": 1, "fog": 0})", keep_defaults},
        {"float controls_version", R"({"bloom": 1, "controls_version": 1.0})", keep_defaults},
        {"controls_version past 32 bits", R"({"bloom": 1, "controls_version": 4294967296})", keep_defaults},
        {"negative controls_version", R"({"bloom": 1, "controls_version": -1})", keep_defaults},
        {"largest controls_version", R"({"controls_version": 4294967295})",
         [](Settings& s) { s.controls_version = 4294967295u; }},
        {"unknown keys skipped whatever their value", R"({"zzz": {"a": 1, "a": 2}, "bloom": 1, "old": null})",
         [](Settings& s) { s.bloom = 1.0f; }},
        {"nesting too deep", too_deep.c_str(), keep_defaults},
        {"nesting within the limit", deep_enough.c_str(), [](Settings& s) { s.bloom = 1.0f; }},
        {"repeated key", R"({"bloom": 1, "bloom": 2})", keep_defaults},
        {"repeated key in the bindings", R"({"controls_version": 1, "keybinds": {"map": "M", "map": "N"}})",
         keep_defaults},
        {"repeated key in a kept record", R"({"bloom": 1, "tracking_options": {"sort": "Normal", "sort": "Normal"}})",
         keep_defaults},
        {"repeated key in the notes", R"({"bloom": 1, "inspection_notes": {"a": "x", "a": "y"}})", keep_defaults},
        {"record as an array", R"([70, false])",
         [](Settings& s) {
             // A top-level array fills fields in file order from the first; fields past its end
             // keep their defaults.
             s.fov_deg = 70.0f;
             s.vantrel_framing = false;
         }},
        {"record as an array of every value", full_array.c_str(),
         [](Settings& s) {
             // The array names every field in file order, so the record is built in the same
             // order. The empty last object leaves the bindings at their defaults, and walk 10
             // with run 30 passes the speed check.
             s = Settings{1,
                          true,
                          1,
                          1,
                          1,
                          1,
                          true,
                          true,
                          true,
                          true,
                          true,
                          1,
                          1,
                          true,
                          true,
                          true,
                          1,
                          1,
                          1,
                          1,
                          {camera_cycle::Preset{1, 1, 1, 1, true}, {1, 1, 1, 1, true}},
                          1,
                          true,
                          10,
                          30,
                          true,
                          1,
                          1,
                          1,
                          1,
                          1,
                          1,
                          true,
                          true,
                          true,
                          true,
                          {},
                          {},
                          tracking::Options{},
                          Keybinds::defaults()};
         }},
        {"array with too many values", too_long_array.c_str(), keep_defaults},
        {"presets as objects and arrays",
         R"({"camera_custom": [{"auto_pitch": false, "pitch": 1, "bearing": 2, "elevation": 3, "distance": 4},
                               [5, 6, 7, 8, true]]})",
         [](Settings& s) {
             // A preset reads either as an object with keys in any order or as a five-value array
             // of distance, elevation, bearing, pitch and auto_pitch.
             s.camera_custom = {camera_cycle::Preset{4, 3, 2, 1, false}, {5, 6, 7, 8, true}};
         }},
        {"preset missing a key",
         R"({"bloom": 1, "camera_custom": [{"distance": 4, "elevation": 3, "bearing": 2, "pitch": 1},
                                           [5, 6, 7, 8, true]]})",
         keep_defaults},
        {"preset array too short", R"({"bloom": 1, "camera_custom": [[1, 2, 3, 4, true], [5, 6, 7, 8]]})",
         keep_defaults},
        {"one preset", R"({"bloom": 1, "camera_custom": [[1, 2, 3, 4, true]]})", keep_defaults},
        {"binding not a string", R"({"controls_version": 1, "keybinds": {"map": 7}})", keep_defaults},
        {"bindings name only forward (versioned file)", R"({"controls_version": 1, "keybinds": {"forward": "W"}})",
         [](Settings& s) { s.keybinds.forward = "W"; }},
        {"notes map", R"({"inspection_notes": {"b": "2", "a": "1"}})",
         [](Settings& s) {
             // The notes come back keyed in sorted order, whatever order the file used.
             s.inspection_notes = {{"a", "1"}, {"b", "2"}};
         }},
        {"notes not a map", R"({"bloom": 1, "inspection_notes": ["a"]})", keep_defaults},
        {"kept records pass through", R"({"character_actions": {"k": {"page": 2}}})",
         [](Settings& s) {
             // A character record giving only its page keeps the default values for everything
             // else.
             auto actions = hotbar::CharacterActions::defaults();
             actions.page = 2;
             s.character_actions = {{"k", actions}};
         }},
        // Tracking options: any order, unknown keys skipped, missing keys default; exact names.
        {"tracking options", R"({"tracking_options": {"x": [1], "hidden_colors": 255, "sort": "ReverseDistance"}})",
         [](Settings& s) {
             // Players, which the file leaves out, stays at its default On.
             s.tracking_options = {tracking::Sort::ReverseDistance, tracking::Players::On, 255};
         }},
        {"tracking players only", R"({"tracking_options": {"players": "Group"}})",
         [](Settings& s) { s.tracking_options.players = tracking::Players::Group; }},
        {"tracking sort in lower case", R"({"bloom": 1, "tracking_options": {"sort": "normal"}})", keep_defaults},
        {"tracking players unknown", R"({"bloom": 1, "tracking_options": {"players": "All"}})", keep_defaults},
        {"tracking sort as a number", R"({"bloom": 1, "tracking_options": {"sort": 1}})", keep_defaults},
        {"tracking colours past a byte", R"({"bloom": 1, "tracking_options": {"hidden_colors": 256}})", keep_defaults},
        {"tracking colours negative", R"({"bloom": 1, "tracking_options": {"hidden_colors": -1}})", keep_defaults},
        {"tracking colours as a float", R"({"bloom": 1, "tracking_options": {"hidden_colors": 1.0}})", keep_defaults},
        {"tracking options not an object", R"({"bloom": 1, "tracking_options": "Normal"})", keep_defaults},
        {"character records not a map", R"({"bloom": 1, "character_actions": 5})", keep_defaults},
        // Walk and run speeds are checked together, bounds included.
        {"slowest speeds", R"({"walk_speed": 4.0, "run_speed": 12.0})",
         [](Settings& s) {
             // Walk may be 4 to 30 and run 12 to 60, both ends included. If either falls outside,
             // both speeds are reset.
             s.walk_speed = 4.0f;
             s.run_speed = 12.0f;
         }},
        {"fastest speeds", R"({"walk_speed": 30.0, "run_speed": 60.0})",
         [](Settings& s) {
             s.walk_speed = 30.0f;
             s.run_speed = 60.0f;
         }},
        {"walk too slow resets both", R"({"walk_speed": 3.5, "run_speed": 22.0})", keep_defaults},
        {"run too slow resets both", R"({"walk_speed": 9.5, "run_speed": 11.5})", keep_defaults},
        {"run too fast resets both", R"({"walk_speed": 20, "run_speed": 60.5})", keep_defaults},
        // The old multisampling switch.
        {"old switch on", R"({"msaa": true, "msaa_level": 0.0})", [](Settings& s) { s.msaa_level = 2.0f; }},
        {"old switch on with a level", R"({"msaa": true, "msaa_level": 3.0})",
         [](Settings& s) {
             // The old switch alone (level 0) becomes level 2 and msaa reads back false. If a
             // level is given, both stay as written.
             s.msaa = true;
             s.msaa_level = 3.0f;
         }},
        // Bindings of files from before "controls_version".
        {"old layout becomes the defaults", legacy_file.c_str(), keep_defaults},
        {"versioned file keeps its bindings", legacy_versioned.c_str(),
         [](Settings& s) {
             // A file with controls_version skips migration. The old chords stay, crouch keeps its
             // default "D", and attack "Q" stays beside strafe_left "Q".
             s.keybinds = Keybinds{"W", "S", "A",       "D",     "Q", "E", "Shift", "I",      "B",   "V",
                                   "C", "G", "K",       "T",     "L", "M", "Y",     "X",      "Tab", "R",
                                   "F", "D", "NumLock", "Space", "Q", "H", "C",     "Ctrl+S", "U",   "Alt+O"};
         }},
        {"broken old file still gets crouch Z", legacy_broken.c_str(), [](Settings& s) { s.keybinds.crouch = "Z"; }},
        {"old file with a null version is versioned", R"({"controls_version": null})", keep_defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings want;
        c.expect(want);
        Settings got;
        if (c.text) {
            got = load_text(c.text);
        } else {
            // The directory is created empty, so load finds no settings file.
            test::TempDir dir("settings");
            got = Settings::load((dir / "settings.json").string());
        }
        EXPECT_EQ(got, want);
    }
}

// An object of many members is read in n log n: 300,000 unknown keys beside the real ones (a
// damaged or hostile file) still load at once, and a key repeated among them is still found.
TEST(SettingsFile, HugeObjectsLoadQuicklyAndRepeatsAmongThemAreFound) {
    test::TempDir dir("settings");
    const auto path = dir / "settings.json";
    std::string text = R"({"bloom": 7.0, "inspection_notes": {)";
    // Notes n0 to n299999 make one huge object inside the record.
    for (int i = 0; i < 300'000; ++i) text += (i ? ",\"n" : "\"n") + std::to_string(i) + "\": \"x\"";
    text += "}";
    // Then 300,000 unknown top-level keys follow the notes object.
    for (int i = 0; i < 300'000; ++i) text += ",\"extra" + std::to_string(i) + "\": 1";
    write_all(path, text + "}");
    const Settings loaded = Settings::load(path.string());
    EXPECT_EQ(loaded.bloom, 7.0f);
    EXPECT_EQ(loaded.inspection_notes.size(), 300'000u);

    // Saved back just as quickly, in key order.
    ASSERT_TRUE(loaded.try_save(path.string()).ok());
    EXPECT_EQ(Settings::load(path.string()).inspection_notes, loaded.inspection_notes);

    // A repeat of one of the 300,000 extra keys makes the whole file load as the defaults.
    write_all(path, text + R"(, "extra123456": 2})");
    EXPECT_EQ(Settings::load(path.string()), Settings::defaults());
}

TEST(SettingsFile, WindowSizesAndSampleCountsFromTheirIndices) {
    struct Case {
        float index;
        std::pair<std::uint32_t, std::uint32_t> size;
        std::uint32_t samples;
    };
    // Both indices truncate and clamp to their tables: 2.9 acts as 2, and 5 or 7 act as the last
    // entry. NaN gives the first entry and infinity the last.
    const Case cases[] = {
        {0.0f, {1280, 720}, 1},
        {1.0f, {1600, 900}, 2},
        {2.9f, {1920, 1080}, 4},
        {3.0f, {2560, 1440}, 8},
        {-1.0f, {1280, 720}, 1},
        {7.0f, {3840, 2160}, 8},
        {5.0f, {3840, 2160}, 8},
        {std::nanf(""), {1280, 720}, 1},
        {std::numeric_limits<float>::infinity(), {3840, 2160}, 8},
    };
    for (const auto& c : cases) {
        Settings s;
        s.res_index = c.index;
        s.msaa_level = c.index;
        EXPECT_EQ(s.resolution(), c.size) << c.index;
        EXPECT_EQ(s.msaa_samples(), c.samples) << c.index;
    }
}

TEST(SettingsFile, NonFiniteValuesAreNeverWritten) {
    Settings s;
    s.fov_deg = std::numeric_limits<float>::infinity();
    s.bloom = 12.0f;
    s.camera_custom[1].pitch = std::nanf("");
    s.camera_custom[1].distance = 40.0f;
    test::TempDir dir("settings");
    const auto path = (dir / "settings.json").string();
    ASSERT_TRUE(s.try_save(path).ok());
    // The infinite field of view and the NaN pitch are not written as null.
    EXPECT_EQ(read_all(path).find("null"), std::string::npos);

    // On reading back, those two fields hold their defaults while bloom and the preset distance
    // keep their values.
    Settings want;
    want.bloom = 12.0f;
    want.camera_custom[1].distance = 40.0f;
    EXPECT_EQ(Settings::load(path), want);
}

TEST(SettingsFile, SaveIntoAMissingOrReadOnlyDirectoryFailsAndLeavesNothing) {
    test::TempDir dir("settings");
    LogCapture log;
    // save reports a missing directory through the log, with the system's error text.
    Settings::defaults().save((dir / "absent" / "settings.json").string());
    EXPECT_NE(log.text().find("error Unable to save client settings: No such file or directory"), std::string::npos)
        << log.text();

    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const auto path = dir / "settings.json";
    write_all(path, "{\"bloom\": 1}");
    // A directory the owner can read and enter but not write, so the save cannot create its
    // temporary file.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = Settings::defaults().try_save(path.string());
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(r.ok());
    // The error is the system's message for the failed call.
    EXPECT_EQ(r.error(), "Permission denied");
    // The old file is untouched and no temporary is left beside it.
    EXPECT_EQ(read_all(path), "{\"bloom\": 1}");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, SaveOverADirectoryFailsAtTheRenameAndRemovesItsTemporaryFile) {
    test::TempDir dir("settings");
    const auto target = dir / "settings.json";
    // A non-empty directory sits where the settings file should go, so the final rename must fail.
    fs::create_directory(target);
    write_all(target / "inside", "x");
    LogCapture log;
    Settings::defaults().save(target.string());
    EXPECT_NE(log.text().find("error Unable to save client settings: Is a directory"), std::string::npos) << log.text();
    EXPECT_TRUE(fs::is_directory(target));
    // The directory's contents are untouched, and the temporary written beside it is gone.
    EXPECT_EQ(names_in(target), std::vector<std::string>{"inside"});
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

// What a save killed between creating its temporary file and renaming it leaves behind is
// removed at the next start, once its process is gone (its pid names no process, or now only a
// thread of another one); anything else stays.
TEST(SettingsFile, TemporaryFilesOfKilledSavesAreRemovedAtStartUp) {
    test::TempDir dir("settings");
    // The child exits at once. Once reaped, its pid names no process, so its temporaries count as
    // stale.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // its pid now names no process
    // A thread of this process, alive until the files are checked: kill() answers for its id.
    std::promise<pid_t> tid;
    std::promise<void> checked;
    // The thread reports its kernel thread id and stays alive until the check is done.
    std::thread thread([&tid, done = checked.get_future()] {
        tid.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
        done.wait();
    });
    const pid_t thread_id = tid.get_future().get();
    EXPECT_NE(thread_id, ::getpid());
    EXPECT_EQ(::kill(thread_id, 0), 0) << "a thread id answers kill()";
    // Builds a temporary name ".settings-<pid><rest>"; the default rest has the shape a save gives
    // its temporary files.
    const auto temp = [](pid_t pid, const char* rest = "-1765800000123456789.tmp") {
        return ".settings-" + std::to_string(pid) + rest;
    };
    // A running parent's save and every name that differs in shape must survive.
    const std::vector<std::string> kept{
        "settings.json",
        temp(::getppid()),                    // a save of a running process
        temp(child, "-12.tmp.old"),           // another name
        temp(child, "--12.tmp"),              // another name
        ".settings-x-12.tmp",                 // another name
        temp(child, "-1765800000123456789"),  // no suffix
    };
    for (const std::string& name : kept) write_all(dir / name, "{}");
    write_all(dir / temp(child), "{\"bloom\": 1");
    // Files named after this process's own pid, or one of its thread ids, are also removed, as
    // leftovers of an earlier process that held that number.
    write_all(dir / temp(::getpid(), "-5.tmp"), "{");   // an earlier process with this pid
    write_all(dir / temp(thread_id, "-9.tmp"), "{");    // an earlier process with this id
    // A directory with a stale temporary's name is left, since only files are removed.
    fs::create_directory(dir / temp(child, "-7.tmp"));  // not a file the save writes

    LogCapture log;
    const std::size_t removed = remove_stale_temporaries((dir / "settings.json").string());
    checked.set_value();
    thread.join();
    // The three removed are the child's file and the two named after this process's ids.
    EXPECT_EQ(removed, 3u);
    std::vector<std::string> left = kept;
    left.push_back(temp(child, "-7.tmp"));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(dir.path()), left);
    EXPECT_NE(log.text().find("info removed 3 settings file(s) left by interrupted saves"), std::string::npos)
        << log.text();
    // A second pass finds nothing more to remove.
    EXPECT_EQ(remove_stale_temporaries((dir / "settings.json").string()), 0u);
}

TEST(SettingsFile, AnUnreadableFileIsKeptAsBadBeforeTheFirstSaveReplacesIt) {
    test::TempDir dir("settings");
    const auto path = dir / "settings.json";
    const auto bad = dir / "settings.json.bad";
    write_all(path, R"({"fov_deg": "wide"})");

    const Settings loaded = Settings::load(path.string());
    EXPECT_EQ(loaded, Settings::defaults());
    EXPECT_EQ(read_all(path), R"({"fov_deg": "wide"})");  // loading never writes

    LogCapture log;
    // The first save moves the unreadable file to settings.json.bad and logs a warning naming it.
    ASSERT_TRUE(loaded.try_save(path.string()).ok());
    EXPECT_EQ(read_all(bad), R"({"fov_deg": "wide"})");
    EXPECT_EQ(read_all(path), kDefaultText);
    EXPECT_NE(log.text().find("warning"), std::string::npos);
    EXPECT_NE(log.text().find("settings.json.bad"), std::string::npos);

    // The next save replaces a readable file and leaves the kept one alone.
    Settings changed = loaded;
    changed.bloom = 1.0f;
    ASSERT_TRUE(changed.try_save(path.string()).ok());
    EXPECT_EQ(read_all(bad), R"({"fov_deg": "wide"})");
    EXPECT_EQ(Settings::load(path.string()), changed);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"settings.json", "settings.json.bad"}));
}

// A second (and third) unreadable file never replaces a copy kept earlier.
TEST(SettingsFile, EveryUnreadableFileIsKeptUnderItsOwnName) {
    test::TempDir dir("settings");
    const auto path = dir / "settings.json";
    for (const char* text : {"first", "second", "third"}) {
        // Each round writes an unreadable file and saves over it, so each is kept under the next
        // free name.
        write_all(path, text);
        ASSERT_TRUE(Settings::defaults().try_save(path.string()).ok());
    }
    EXPECT_EQ(read_all(dir / "settings.json.bad"), "first");
    EXPECT_EQ(read_all(dir / "settings.json.bad.1"), "second");
    EXPECT_EQ(read_all(dir / "settings.json.bad.2"), "third");
    EXPECT_EQ(read_all(path), kDefaultText);
}

// The new settings are saved whenever the write itself can be made. An old file that does not
// read as settings is kept beside it when it can be; when it cannot, it is replaced all the
// same, and the log says which.
TEST(SettingsFile, ASaveKeepsAnUnreadableFileWhenItCanAndSavesInEveryCase) {
    struct Case {
        const char* what;
        std::string name;  ///< of the settings file
        std::optional<std::string> old_text;
        int taken;                           ///< kept names already in use
        std::optional<std::string> kept_as;  ///< where the old text is afterwards
        std::optional<std::string> warning;  ///< the warning logged
    };
    const std::string kName = "settings.json";
    const std::string kLong(250, 's');  // with ".json" the longest name a file may have
    // Old copies are named .bad, then .bad.1, .bad.2 and so on. With a thousand names taken, or a
    // copy name too long for the file system, nothing is kept. The save still replaces the file,
    // and the warning quotes the system's reason.
    const Case cases[] = {
        {"no file yet", kName, std::nullopt, 0, std::nullopt, std::nullopt},
        {"a readable file", kName, kDefaultText, 0, std::nullopt, std::nullopt},
        {"an unreadable file", kName, "mine", 0, kName + ".bad",
         "The settings file {dir}/settings.json could not be read; it is kept as {dir}/settings.json.bad and "
         "replaced"},
        {"an unreadable file beside an earlier copy", kName, "mine", 1, kName + ".bad.1",
         "The settings file {dir}/settings.json could not be read; it is kept as {dir}/settings.json.bad.1 and "
         "replaced"},
        {"an unreadable file with every copy name taken", kName, "mine", 1000, std::nullopt,
         "The settings file {dir}/settings.json could not be read and could not be kept beside it (File exists); "
         "it is replaced"},
        {"an unreadable file whose copy name is too long", kLong + ".json", "mine", 0, std::nullopt,
         "The settings file {dir}/" + kLong +
             ".json could not be read and could not be kept beside it (File name too long); it is replaced"},
    };
    Settings changed;
    changed.bloom = 1.0f;
    for (const Case& c : cases) {
        test::TempDir dir("settings");
        const auto path = dir / c.name;
        // Fills the first taken copy names: .bad for n = 0, then .bad.1 and up.
        for (int n = 0; n < c.taken; ++n)
            write_all(dir / (c.name + ".bad" + (n == 0 ? "" : "." + std::to_string(n))), "kept");
        if (c.old_text) write_all(path, *c.old_text);

        LogCapture log;
        const auto r = changed.try_save(path.string());
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
        EXPECT_EQ(Settings::load(path.string()), changed) << c.what;
        if (c.kept_as) {
            EXPECT_EQ(read_all(dir / *c.kept_as), *c.old_text) << c.what;
        }
        std::string expected;
        if (c.warning) {
            expected = "warning " + *c.warning + "\n";
            // Puts the test directory's path in for each {dir} placeholder.
            for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;)
                expected.replace(at, 5, dir.path().string());
        }
        EXPECT_EQ(log.text(), expected) << c.what;
        // The settings file, the copies made beforehand and any new copy; one file more would be a
        // leftover temporary.
        EXPECT_EQ(names_in(dir.path()).size(), std::size_t(1 + c.taken + (c.kept_as ? 1 : 0)))
            << c.what << ": no temporary file";
    }
}

TEST(SettingsFile, SavingWithTheCameraPresetsWritesThoseAndLeavesTheLiveRecord) {
    test::TempDir dir("settings");
    const auto path = (dir / "settings.json").string();
    const Settings live;
    const std::array<camera_cycle::Preset, 2> now = {camera_cycle::Preset{10, 1, 90, 5, false}, {20, 2, 180, -5, true}};
    // Writes the given presets in place of the record's own, leaving live unchanged.
    ASSERT_TRUE(try_save_with_presets(live, now, path).ok());
    EXPECT_EQ(Settings::load(path).camera_custom, now);
    // The live record still holds the default presets after the save.
    EXPECT_EQ(live.camera_custom, Settings::default_presets());
}

}  // namespace
}  // namespace ov::settings
