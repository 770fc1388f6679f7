// Clip choice. Classic models name clips by a letter and two digits, the form of the game's action
// codes; ZVF models by a word, "_" and more text. Every chooser returns a clip the model has.
#include <array>
#include <cstdio>

#include "render/skinned.hpp"

namespace ov::skinned {
namespace {

/// Action codes first..last map to letter + (code - first + number).
struct ActionRange {
    std::uint8_t first;
    std::uint8_t last;
    char letter;
    int number;  ///< the number of `first`
};

// Each action code picks the first range that holds it and counts up from that range's number:
// code 50 falls in {48, 70, 's', 6} and gives 's' and 6 + (50 - 48) = 8, so "s08"; code 12 gives
// "d01". Codes 0 and 74 to 255 lie in no range and have no name.
constexpr ActionRange kActionRanges[] = {
    {1, 11, 'c', 1},  {12, 16, 'd', 1}, {17, 25, 'l', 1}, {26, 26, 'o', 1}, {27, 31, 's', 1}, {32, 38, 'p', 1},
    {39, 47, 't', 1}, {48, 70, 's', 6}, {71, 71, 'p', 8}, {72, 72, 'o', 2}, {73, 73, 'o', 3},
};

struct PostureAction {
    std::uint8_t posture;
    std::uint8_t action;
};
constexpr PostureAction kPostureActions[] = {{105, 36}, {110, 33}, {111, 24}, {115, 16}};

constexpr std::uint8_t kCharacterSelectIdle = 32;  // p01

template <std::size_t W, std::size_t C>
struct Chooser {
    std::array<std::string_view, W> words;
    std::array<std::string_view, C> classic;
};

// Each chooser tries its words in order, then its classic names in order, and the first that
// exists wins. A model with clips "idle_b" and "stnd_a" therefore idles on "stnd_a", because
// "stnd" comes first among the words.
constexpr Chooser<2, 3> kIdle{{"stnd", "idle"}, {"p08", "p01", "o01"}};
constexpr Chooser<3, 9> kMove{{"walk", "nrun", "run"}, {"l01", "l02", "l05", "l03", "l04", "l06", "l07", "l08", "l09"}};
constexpr Chooser<3, 1> kRun{{"run", "nrun", "walk"}, {"l02"}};
constexpr Chooser<1, 4> kSwim{{"swim"}, {"p06", "l05", "l08", "l09"}};
constexpr Chooser<4, 5> kAttack{{"slpr", "satk", "patk", "batk"}, {"c05", "c02", "c03", "c04", "c01"}};
constexpr Chooser<4, 4> kDeath{{"crmp", "death", "dead", "die"}, {"d05", "d04", "d02", "d01"}};

template <std::size_t W, std::size_t C>
std::optional<std::string> choose(const SkinnedModel& model, const Chooser<W, C>& chooser) {
    // A word match always beats a classic name, even one listed first among the classic names.
    if (auto zvf = model.zvf_action(chooser.words)) return zvf;
    for (std::string_view name : chooser.classic)
        if (model.animations.find(name) != model.animations.end()) return std::string(name);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> classic_clip_name(std::uint8_t action) {
    for (const ActionRange& r : kActionRanges) {
        if (action < r.first || action > r.last) continue;
        char name[8];
        // Two digits with zero padding: the largest number in the table is 's' 6 + 22 = 28, so
        // "s28" plus the terminator fits easily in the 8-byte buffer.
        std::snprintf(name, sizeof name, "%c%02d", r.letter, r.number + (action - r.first));
        return std::string(name);
    }
    return std::nullopt;
}

std::optional<std::uint8_t> posture_action(std::uint8_t posture) {
    for (const PostureAction& p : kPostureActions)
        if (p.posture == posture) return p.action;
    return std::nullopt;
}

std::optional<std::string> SkinnedModel::action_clip(std::uint8_t action) const {
    auto name = classic_clip_name(action);
    // The name is computed for any code in the table, but it is returned only when this model has
    // that clip.
    if (!name || animations.find(*name) == animations.end()) return std::nullopt;
    return name;
}

std::optional<std::string> SkinnedModel::zvf_action(std::span<const std::string_view> words) const {
    // The clip map is ordered by byte value, so the first name at or after "{word}_" is the
    // smallest one with that prefix.
    for (std::string_view word : words) {
        std::string prefix(word);
        prefix += '_';
        // With clips "run_a" and "run_fast", the search for "run_" lands on "run_a". A clip named
        // just "run" is skipped, because it lacks the "_".
        const auto it = animations.lower_bound(prefix);
        if (it != animations.end() && it->first.starts_with(prefix)) return it->first;
    }
    return std::nullopt;
}

std::optional<std::string> SkinnedModel::appearance_clip(std::uint8_t posture) const {
    const auto action = posture_action(posture);
    return action ? action_clip(*action) : std::nullopt;
}

std::string SkinnedModel::character_select_idle() const {
    if (auto clip = action_clip(kCharacterSelectIdle)) return *clip;
    return best_idle();
}

// The empty name poses the rest pose, so a model with no idle clip stands in its bind posture.
std::string SkinnedModel::best_idle() const { return choose(*this, kIdle).value_or(""); }

std::string SkinnedModel::best_move() const {
    if (auto clip = choose(*this, kMove)) return *clip;
    return best_idle();
}

// Run, swim and attack fall back to best_move, which itself falls back to best_idle. So each can
// end on the empty rest-pose name.
std::string SkinnedModel::best_run() const {
    if (auto clip = choose(*this, kRun)) return *clip;
    return best_move();
}

std::string SkinnedModel::best_swim() const {
    if (auto clip = choose(*this, kSwim)) return *clip;
    return best_move();
}

std::string SkinnedModel::best_attack() const {
    if (auto clip = choose(*this, kAttack)) return *clip;
    return best_move();
}

// A death with no death clip plays the idle rather than a move.
std::string SkinnedModel::best_death() const {
    if (auto clip = choose(*this, kDeath)) return *clip;
    return best_idle();
}

}  // namespace ov::skinned
