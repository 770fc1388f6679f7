/*
 * Adds a ring-buffer sink to the named logger for the capture's lifetime and removes that same
 * sink in the destructor. lines() reads back the formatted messages, of which the sink keeps the
 * last 256.
 */
#include "support/log_capture.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <mutex>

#include "common/log.hpp"

namespace ov::test {
namespace {
using Sink = spdlog::sinks::ringbuffer_sink_mt;
constexpr std::size_t kLines = 256;
}  // namespace

LogCapture::LogCapture(std::string_view target) : target_(target) {
    auto sink = std::make_shared<Sink>(kLines);
    // "%l: %v" gives the "<level>: <text>" lines with no timestamp.
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%l: %v", spdlog::pattern_time_type::utc, ""));
    log::get(target_).sinks().push_back(sink);
    sink_ = sink;
}

LogCapture::~LogCapture() {
    auto& sinks = log::get(target_).sinks();
    // Erasing by pointer equality leaves the logger's other sinks, other captures included, in
    // place.
    auto mine = std::static_pointer_cast<Sink>(sink_);
    sinks.erase(std::remove(sinks.begin(), sinks.end(), mine), sinks.end());
}

std::vector<std::string> LogCapture::lines() const { return std::static_pointer_cast<Sink>(sink_)->last_formatted(); }

std::string LogCapture::text() const {
    std::string out;
    for (const auto& line : lines()) out += line + "\n";
    return out;
}

}  // namespace ov::test
