#include "settings/settings.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "common/convert.hpp"
#include "common/file_write.hpp"
#include "common/log.hpp"
#include "common/read_file.hpp"
#include "settings/settings_internal.hpp"

namespace ov::settings {
namespace {

namespace fs = std::filesystem;

// Even with many characters' hot bars the file stays well under a megabyte; the cap bounds what
// a hostile or damaged file can make the loader allocate.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

constexpr std::pair<std::uint32_t, std::uint32_t> kResolutions[] = {
    {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160},
};
constexpr std::uint32_t kSampleCounts[] = {1, 2, 4, 8};

spdlog::logger& logger() { return log::get("ov_client::settings"); }

/// The whole file, or nothing when it is missing, unreadable, no regular file or larger than the cap.
std::optional<std::string> read_file(const std::string& path) {
    auto text = read_file::whole(path, kMaxFileBytes, "too large");
    if (!text) return std::nullopt;
    return std::move(text).value();
}

std::string error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

std::uint32_t table_index(float value, std::size_t entries) {
    // Truncates toward zero; negative and NaN give 0.
    return std::min(saturate_cast<std::uint32_t>(value), static_cast<std::uint32_t>(entries - 1));
}

/// Writes the whole buffer to a new file that no other process can have open, flushed to the
/// storage device. Returns the error text, or nothing.
std::optional<std::string> write_new_file(const std::string& path, const std::string& bytes, bool& created) {
    created = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return error_text(errno);
    created = true;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (const int err = file::write_all_and_close(fd, {data, bytes.size()})) return error_text(err);
    return std::nullopt;
}

/// The names an unreadable file is kept under, tried in turn: "settings.json.bad", then
/// "settings.json.bad.1", ".bad.2" ... A name in use is never replaced, so every earlier copy
/// stays. The count is bounded so a folder full of copies cannot make a save loop for long.
constexpr int kMaxKeptCopies = 1000;

std::string kept_name(const std::string& path, int n) {
    return path + kBadSuffix + (n == 0 ? std::string() : "." + std::to_string(n));
}

/// Renames without replacing an existing file; false with errno set otherwise.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

/// What identifies one version of a file: a rewrite, a rename over it or a change of its
/// contents gives another (the change time moves with every one of them).
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return Identity{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

/// The settings files this process read as settings or wrote itself, as they were then: a save
/// over a file that is still that version need not read and parse it again.
class KnownFiles {
public:
    void remember(const std::string& path, std::optional<Identity> id) {
        std::lock_guard lock(mutex_);
        if (id)
            files_[path] = *id;
        else
            files_.erase(path);
    }
    bool unchanged(const std::string& path, const std::optional<Identity>& id) {
        std::lock_guard lock(mutex_);
        const auto it = files_.find(path);
        return id && it != files_.end() && it->second == *id;
    }

private:
    std::mutex mutex_;
    std::map<std::string, Identity> files_;
};

KnownFiles& known_files() {
    static KnownFiles files;
    return files;
}

/// An existing settings file that does not read back as settings would be lost by the save, so
/// it is moved aside first, under a name no other file has. When it cannot be (the folder is
/// full of earlier copies, or the name cannot be made), the save goes on and replaces it, and
/// the log says so. Gives where the file now is, if it was moved.
std::optional<std::string> keep_unreadable(const std::string& path) {
    const auto id = identity_of(path);
    if (!id || known_files().unchanged(path, id)) return std::nullopt;
    if (auto text = read_file(path); text && detail::parse_text(*text).record) return std::nullopt;
    int err = 0;
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        const std::string kept = kept_name(path, n);
        if (rename_no_replace(path, kept)) {
            logger().warn("The settings file {} could not be read; it is kept as {} and replaced", path, kept);
            return kept;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    logger().warn("The settings file {} could not be read and could not be kept beside it ({}); it is replaced", path,
                  error_text(err));
    return std::nullopt;
}
}  // namespace

std::array<camera_cycle::Preset, 2> Settings::default_presets() {
    return {camera_cycle::Preset{30.0f, 5.0f, 192.0f, 0.0f, true},
            camera_cycle::Preset{82.0f, 18.0f, 277.0f, 0.0f, true}};
}

Settings Settings::load(const std::string& path) {
    Settings s;
    const auto id = identity_of(path);
    if (auto text = read_file(path)) {
        const auto parsed = detail::parse_text(*text);
        if (parsed.record) s = *parsed.record;
        // Taken before the read: a file changed since has another identity and is read again.
        known_files().remember(path, parsed.record ? id : std::nullopt);
        // A file from before the bindings were versioned (even one that failed as a record, as
        // long as it is JSON) gets its bindings migrated once; the next save records the version.
        if (parsed.is_json && !parsed.has_controls_version) {
            if (parsed.keybinds_object_lacks_crouch) s.keybinds.crouch = "Z";
            s.keybinds.migrate_legacy();
            s.controls_version = 1;
        }
    }
    // Both speeds are reset together, so a pair that was valid before stays consistent.
    const bool speeds_ok =
        s.run_speed >= 12.0f && s.run_speed <= 60.0f && s.walk_speed >= 4.0f && s.walk_speed <= 30.0f;
    if (!speeds_ok) {
        s.walk_speed = kDefaultWalkSpeed;
        s.run_speed = kDefaultRunSpeed;
    }
    // The old on/off switch meant four samples.
    if (s.msaa && s.msaa_level < 1.0f) {
        s.msaa_level = 2.0f;
        s.msaa = false;
    }
    for (auto& [key, record] : s.character_actions) record.sanitize();
    return s;
}

Result<void> Settings::try_save(const std::string& path) const {
    auto text = detail::write_text(*this);
    if (!text) return fail(text.error());

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const std::string name = ".settings-" + std::to_string(::getpid()) + "-" + std::to_string(nanos) + ".tmp";
    const fs::path parent = fs::path(path).parent_path();
    const std::string temp = (parent.empty() ? fs::path(name) : parent / name).string();

    bool created = false;
    if (auto err = write_new_file(temp, *text, created)) {
        if (created) ::unlink(temp.c_str());
        return fail(*err);
    }
    const std::optional<std::string> kept = keep_unreadable(path);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        if (kept) rename_no_replace(*kept, path);  // put the old file back where it was
        return fail(error_text(err));
    }
    known_files().remember(path, identity_of(path));
    return {};
}

void Settings::save(const std::string& path) const {
    if (auto r = try_save(path); !r) logger().error("Unable to save client settings: {}", r.error());
}

std::pair<std::uint32_t, std::uint32_t> Settings::resolution() const {
    return kResolutions[table_index(res_index, std::size(kResolutions))];
}

std::uint32_t Settings::msaa_samples() const {
    return kSampleCounts[table_index(msaa_level, std::size(kSampleCounts))];
}

namespace {

constexpr std::string_view kTempPrefix = ".settings-", kTempSuffix = ".tmp";

// The pid of a save's temporary file name, ".settings-<pid>-<ns>.tmp" exactly; nothing for any
// other name.
std::optional<pid_t> temp_file_pid(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
    name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = name.substr(0, dash), nanos = name.substr(dash + 1);
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 20 &&
               std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(pid) || !digits(nanos) || pid.size() > 9) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// Whether `pid` names a live process. kill() answers for the id of a thread as well, and a
// thread is no process of its own: where /proc is there, the id must be its own thread group.
bool process_alive(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) {
        std::error_code ec;
        return !fs::exists("/proc/self/status", ec);  // gone since, unless there is no /proc at all
    }
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Tgid:")) return std::strtol(line.c_str() + 5, nullptr, 10) == pid;
    return true;
}

}  // namespace

std::size_t remove_stale_temporaries(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    std::size_t removed = 0;
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::optional<pid_t> pid = temp_file_pid(it->path().filename().string());
        std::error_code type_ec;
        if (!pid || !fs::is_regular_file(it->symlink_status(type_ec))) continue;
        const bool gone = *pid == ::getpid() || !process_alive(*pid);
        if (gone && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0) logger().info("removed {} settings file(s) left by interrupted saves", removed);
    return removed;
}

Result<void> try_save_with_presets(const Settings& live, const std::array<camera_cycle::Preset, 2>& presets,
                                   const std::string& path) {
    Settings copy = live;
    copy.camera_custom = presets;
    return copy.try_save(path);
}

void save_with_presets(const Settings& live, const std::array<camera_cycle::Preset, 2>& presets,
                       const std::string& path) {
    Settings copy = live;
    copy.camera_custom = presets;
    copy.save(path);
}

}  // namespace ov::settings
