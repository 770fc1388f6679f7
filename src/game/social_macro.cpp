/*
 * Turns a social's lines into timed steps and hands them out one at a time. compile checks each
 * line through compile_line and check_command. Runner::start loads the resulting steps into its
 * queue, and Runner::tick gives out at most one command per call once the previous step's pause
 * has passed. expand fills a line's %-codes just before it is said and strips slashes and control
 * characters from the names. from_command builds a one-line social from the hot-button command's
 * argument and compiles it only to check it, and ability_index turns a 1-based slot number into a
 * 0-based one.
 */
#include "game/social_macro.hpp"

#include <array>
#include <cmath>

#include "common/ascii.hpp"
#include "common/decimal.hpp"
#include "common/utf8.hpp"

namespace ov::hotbar {
namespace {

// C0 controls, DEL and the C1 range 128..159 all count; both the line check in compile_line and
// the name filter in append_name use this one range.
bool is_control(char32_t c) { return c < 32 || (c >= 127 && c < 160); }

std::size_t count_chars(std::string_view text) {
    std::size_t n = 0;
    // Counts code points, not bytes, by stepping with utf8::next, so a two-byte letter counts once
    // and kLineChars and kNameChars limit characters.
    for (std::size_t i = 0; i < text.size(); i = utf8::next(text, i)) ++n;
    return n;
}

// The text up to the first white space (all of it when there is none).
std::string_view first_word(std::string_view text) {
    // Steps by code point so a multi-byte space is found; the cut falls at that space's first
    // byte.
    for (std::size_t i = 0; i < text.size(); i = utf8::next(text, i))
        if (utf8::is_space(utf8::code_point(text, i))) return text.substr(0, i);
    return text;
}

// Compares ignoring ASCII case, so "/DoSocial" matches "/dosocial".
bool word_is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (ascii::iequals(word, w)) return true;
    return false;
}

// What a %-code stands for, by its letter lower-cased; none for a letter that is no code.
std::optional<std::string_view> code_text(char letter, const Expansion& names) {
    static constexpr std::array<std::string_view, 3> kSubject{"he", "she", "it"};
    static constexpr std::array<std::string_view, 3> kObject{"him", "her", "it"};
    static constexpr std::array<std::string_view, 3> kPossessive{"his", "her", "its"};
    // Index 0 and 1 pick the male and female columns; any gender of 2 or more clamps to the neuter
    // column, so gender 7 gives "it".
    const std::size_t g = names.gender < 2 ? names.gender : 2;
    switch (ascii::to_lower(letter)) {
        case 't':
            return names.target;
        case 'm':
            return names.pet;
        case 'r':
            return names.race;
        case 's':
            return kSubject[g];
        case 'o':
            return kObject[g];
        case 'p':
            return kPossessive[g];
        default:
            return std::nullopt;
    }
}

// Whether expanding the text would replace anything in it.
bool holds_code(std::string_view text) {
    // Placeholder names: here it only matters whether the letter after '%' is a code, not what it
    // stands for.
    const Expansion any{"t", "m", 0, "r"};
    // A byte scan suffices because '%' is ASCII and never occurs inside a multi-byte sequence; a
    // lone '%' as the last byte is never tested.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (code_text(text[i + 1], any)) return true;
        ++i;  // "%%" and "%x" are copied as they are
    }
    return false;
}

// A name as it may enter a command line: no slashes, no control characters.
void append_name(std::string& out, std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        // Keeps or drops whole code points, so a dropped character leaves no partial sequence
        // behind; "a/b" enters as "ab".
        const std::size_t end = utf8::next(name, i);
        const char32_t c = utf8::code_point(name, i);
        if (c != U'/' && !is_control(c)) out.append(name.substr(i, end - i));
        i = end;
    }
}

// The checks every command a social says passes: a slash command that does not run socials or
// rewrite hot buttons, whose command word no %-code can choose.
Result<void> check_command(std::string_view command, bool paused) {
    // Only the first word is checked; the arguments after it may hold %-codes and any words.
    const std::string_view word = first_word(command);
    // After a pause, /pause itself is refused too, so pauses cannot nest.
    if (paused && word_is_one_of(word, {"/pause", "/dosocial", "/hotbutton", "/dohotbutton"}))
        return fail(kPausedForbidden);
    if (!paused && word_is_one_of(word, {"/dosocial", "/hotbutton", "/dohotbutton"})) return fail(kRecursive);
    // "/%t" is refused here, since a target's name would otherwise choose the command.
    if (holds_code(word)) return fail(kCodeInWord);
    return {};
}

Result<std::optional<Step>> compile_line(std::string_view raw) {
    // Invalid UTF-8 is repaired before any check, so the length and control tests see whole code
    // points.
    const std::string text = utf8::lossy(raw);
    const std::string_view line = utf8::trim(text);
    // A blank line succeeds with no step, which compile skips.
    if (line.empty()) return std::optional<Step>{};
    if (count_chars(line) > Social::kLineChars) return fail(kBadLine);
    for (std::size_t i = 0; i < line.size(); i = utf8::next(line, i))
        if (is_control(utf8::code_point(line, i))) return fail(kBadLine);

    const std::string_view word = first_word(line);
    // Trace "/pause 15, /say hi": rest is " 15, /say hi", the count is "15", the command is "/say
    // hi", and the step says it and then waits 1.5 s.
    if (ascii::iequals(word, "/pause")) {
        const std::string_view rest = line.substr(word.size());
        const std::size_t comma = rest.find(',');
        const std::string_view count = utf8::trim(rest.substr(0, comma));
        // Without a comma the command is empty and the step only waits.
        const std::string_view command =
            comma == std::string_view::npos ? std::string_view{} : utf8::trim(rest.substr(comma + 1));
        const auto tenths = parse_decimal<std::uint32_t>(count);
        // Zero, anything above kMaxPauseTenths and any text that is not a number are refused.
        if (!tenths || *tenths < 1 || *tenths > kMaxPauseTenths) return fail(kPauseUsage);
        if (!command.empty()) {
            if (command.front() != '/') return fail(kPausedNotSlash);
            if (auto checked = check_command(command, true); !checked) return fail(checked.error());
        }
        return std::optional<Step>{Step{std::string(command), *tenths / 10.0}};
    }
    if (line.front() != '/') return fail(kNotSlash);
    if (auto checked = check_command(line, false); !checked) return fail(checked.error());
    return std::optional<Step>{Step{std::string(line), 0.0}};
}

}  // namespace

// Stops at the first failing line and returns its error, so a social with one bad line yields no
// steps at all.
Result<std::vector<Step>> compile(const Social& social) {
    std::vector<Step> steps;
    for (const std::string& line : social.lines) {
        auto step = compile_line(line);
        if (!step) return fail(step.error());
        // Only the step-less success of a blank line is skipped.
        if (*step) steps.push_back(std::move(**step));
    }
    return steps;
}

Result<void> Runner::start(const Social& social, double now) {
    // running stays true through the last step's pause, because tick clears it only on the first
    // due call after that pause.
    if (running) return fail(kAlreadyRunning);
    auto steps = compile(social);
    if (!steps) return fail(steps.error());
    queue.assign(steps->begin(), steps->end());
    // A social of only blank lines leaves the runner idle and still succeeds.
    running = !queue.empty();
    // The first step is due at once.
    next_at = now;
    return {};
}

std::optional<std::string> Runner::tick(double now) {
    // A non-finite clock never runs a step and leaves next_at as it was.
    if (!running || !std::isfinite(now) || now < next_at) return std::nullopt;
    // Reached after a last step that had a pause: the runner ends once that pause has passed,
    // saying nothing.
    if (queue.empty()) {
        running = false;
        return std::nullopt;
    }
    Step step = std::move(queue.front());
    queue.pop_front();
    next_at = now + step.pause;
    // With no pause after the last step the runner goes idle at once, so a new social may start in
    // the same frame.
    if (queue.empty() && step.pause == 0.0) running = false;
    // A wait-only step returns nothing, but next_at has already moved by its pause.
    if (step.command.empty()) return std::nullopt;
    return std::move(step.command);
}

void Runner::cancel() {
    queue.clear();
    next_at = 0.0;
    running = false;
}

std::string expand(std::string_view line, const Expansion& names) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A '%' as the last character is copied as is.
        if (line[i] != '%' || i + 1 == line.size()) {
            out.push_back(line[i]);
            continue;
        }
        if (const auto text = code_text(line[i + 1], names)) {
            append_name(out, *text);
        } else {
            // An unknown code keeps both characters and is skipped as a pair: "%%t" stays "%%t",
            // because the first '%' pairs with the second and the 't' is then plain text.
            out.push_back('%');
            out.push_back(line[i + 1]);
        }
        ++i;
    }
    return out;
}

Result<Social> from_command(std::string_view argument) {
    const std::string text = utf8::lossy(argument);
    const std::string_view arg = utf8::trim(text);
    if (arg.empty()) return fail(kHotbuttonUsage);
    std::string_view name, rest;
    if (arg.front() == '"') {
        const std::size_t close = arg.find('"', 1);
        if (close == std::string_view::npos) return fail(kHotbuttonQuote);
        // The quoted name is taken exactly as written, spaces included and untrimmed; "\"\" /say"
        // gives an empty name, refused below.
        name = arg.substr(1, close - 1);
        rest = arg.substr(close + 1);
    } else {
        name = first_word(arg);
        // A single word leaves no command after the name.
        if (name.size() == arg.size()) return fail(kHotbuttonUsage);
        rest = arg.substr(name.size());
    }
    const std::size_t chars = count_chars(name);
    // Counted in code points after the lossy repair.
    if (chars < 1 || chars > Social::kNameChars) return fail(kHotbuttonName);
    const std::string_view command = utf8::trim(rest);
    if (command.empty()) return fail(kHotbuttonUsage);
    Social social;
    social.name = std::string(name);
    social.lines[0] = std::string(command);
    // Compiled only to check the line; the steps are discarded and the uncompiled social is
    // returned.
    if (auto steps = compile(social); !steps) return fail(steps.error());
    return social;
}

std::optional<std::uint64_t> ability_index(std::string_view argument) {
    // "3" gives slot 2; 0, numbers above kAbilities and non-numbers give none.
    const auto n = parse_decimal<std::uint64_t>(ascii::trim(argument));
    if (!n || *n < 1 || *n > CharacterActions::kAbilities) return std::nullopt;
    return *n - 1;
}

}  // namespace ov::hotbar
