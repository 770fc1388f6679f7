// The client's persisted configuration ("settings.json" beside the executable): display and
// quality options, camera, mouse and movement values, sound levels, interface toggles, the two
// custom camera presets, per-character records and the key bindings.
//
// Loading never fails (anything wrong gives the defaults) and never writes; saving replaces the
// file atomically, so the file on disk is always a whole old or a whole new version. This module
// knows nothing of the window, the camera or the game state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "common/result.hpp"
#include "settings/camera_cycle.hpp"
#include "settings/character_actions.hpp"
#include "settings/keybinds.hpp"
#include "settings/tracking_options.hpp"

namespace ov::settings {

/// The name of the settings file in the executable's directory.
inline constexpr const char* kFileName = "settings.json";

/// Where an unreadable settings file is kept (the target path with this suffix) before the
/// first save replaces it; when that name is taken, the suffix with ".1", ".2" ... added.
inline constexpr const char* kBadSuffix = ".bad";

/// One options row as the options window shows it (the rows are in options_rows.hpp).
struct RowDisplay {
    std::string text;       ///< the value text ("On", "55°", "1.05", "1280x720")
    float fraction = 0.0f;  ///< the slider's position, 0..1
    bool toggle = false;    ///< the row flips a switch
    bool on = false;        ///< a toggle that is set

    bool operator==(const RowDisplay&) const = default;
};

/// Members in file order; every number is an f32 except `controls_version`.
struct Settings {
    float fov_deg = 55.0f;           ///< vertical field of view, degrees, when vantrel_framing is off
    bool vantrel_framing = true;     ///< fixed classic framing instead of fov_deg
    float draw_distance = 20000.0f;  ///< world units
    float brightness = 1.0f;
    float max_fps = 60.0f;
    float res_index = 0.0f;  ///< index into the window sizes, see resolution()
    bool target_ring = true;
    bool fullscreen = false;
    bool fog = true;
    bool vsync = true;
    bool msaa = false;        ///< former multisampling switch, only migrated at load
    float msaa_level = 0.0f;  ///< index into the sample counts, see msaa_samples()
    float quality = 2.0f;     ///< preset 0..3: Low, Medium, High, Ultra
    bool shadows = true;
    bool ssao = true;
    bool postfx = true;
    float bloom = 55.0f;
    float saturation = 108.0f;
    float render_scale = 100.0f;  ///< percent of the window size
    float cam_distance = 3.2f;
    std::array<camera_cycle::Preset, 2> camera_custom = default_presets();
    float mouse_sens = 1.0f;
    bool invert_pitch = false;
    float walk_speed = 9.5f;
    float run_speed = 22.0f;
    bool run_mode = true;                ///< whether the run toggle starts on
    std::uint32_t controls_version = 1;  ///< present in a file whose bindings are migrated
    float master_vol = 80.0f;            ///< percent
    float music_vol = 60.0f;
    float sfx_vol = 80.0f;
    float ambient_vol = 70.0f;
    float ui_scale = 1.0f;
    bool show_radar = true;
    bool show_fps = true;
    bool show_pc_names = true;
    bool show_npc_names = true;
    /// Per character ("endpoint/account/name", lower case): the reply to another player's
    /// inspection. Never changed by the client.
    std::map<std::string, std::string> inspection_notes;
    /// Per character key: hot bars, socials, ability and discipline slots; repaired at load.
    std::map<std::string, hotbar::CharacterActions> character_actions;
    /// The tracking window's options, as in force when last applied.
    tracking::Options tracking_options;
    Keybinds keybinds = Keybinds::defaults();

    static constexpr float kDefaultWalkSpeed = 9.5f;
    static constexpr float kDefaultRunSpeed = 22.0f;

    static Settings defaults() { return Settings{}; }
    static std::array<camera_cycle::Preset, 2> default_presets();

    /// Reads the file at `path`; whatever is wrong with it gives the defaults. Never logs, never writes.
    static Settings load(const std::string& path);

    /// Writes the record to `path` atomically (private temporary file, flushed, renamed over the
    /// target). An existing target that does not read back as settings is first kept beside it
    /// under the suffix kBadSuffix, never over an earlier kept copy; when it cannot be kept it is
    /// replaced all the same, with a warning. A target this process read as settings or wrote,
    /// unchanged since, is not read again. Returns the I/O error that stopped the write.
    Result<void> try_save(const std::string& path) const;
    /// try_save, with a failure logged.
    void save(const std::string& path) const;

    /// The window size (width, height) for res_index.
    std::pair<std::uint32_t, std::uint32_t> resolution() const;
    /// The multisample count for msaa_level.
    std::uint32_t msaa_samples() const;

    // The options window's rows (options_rows.cpp). A row number past the last row shows an
    // empty record and changes nothing; nothing here saves.

    /// The row's value text and slider fraction.
    RowDisplay display(std::uint8_t row) const;
    /// Steps a row by `direction` (+1 or -1) within its range; a toggle flips whatever the
    /// direction. The field of view switches the classic framing off; the quality row applies
    /// its preset.
    void adjust(std::uint8_t row, int direction);
    /// Sets a numeric or choice row from a slider fraction (limited to 0..1), on the row's steps;
    /// toggles are left alone. The same side effects as `adjust`.
    void set_frac(std::uint8_t row, float fraction);
    /// The draw distance, render scale, shadows, occlusion and post-processing of the quality
    /// preset: the quality truncated (negative or NaN is Low, above High is Ultra).
    void apply_quality_preset();

    bool operator==(const Settings&) const = default;
};

/// Removes the temporary files that saves into the folder of `path` left behind when their
/// process was killed mid-way (".settings-<pid>-<ns>.tmp" whose process is gone: no process has
/// that id, or the id names a thread of another process). Called at start-up, before this
/// process saves anything, so a file named with its own pid is stale too. Returns how many were
/// removed; says so in one log line when any were.
std::size_t remove_stale_temporaries(const std::string& path);

/// Saves `live` with the camera presets the camera holds now in place of the ones it was loaded
/// with; every save of the live settings goes through here so the file follows the camera.
Result<void> try_save_with_presets(const Settings& live, const std::array<camera_cycle::Preset, 2>& presets,
                                   const std::string& path);
/// try_save_with_presets, with a failure logged.
void save_with_presets(const Settings& live, const std::array<camera_cycle::Preset, 2>& presets,
                       const std::string& path);

}  // namespace ov::settings
