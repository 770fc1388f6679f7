// Collects what one log target writes while the capture lives.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <spdlog/sinks/ostream_sink.h>

#include "common/log.hpp"

namespace ov::test {

class LogCapture {
public:
    // Adds a single-threaded sink writing into out_ to the logger for target; the pattern "%l %v"
    // puts the level before each message.
    explicit LogCapture(std::string_view target) : logger_(log::get(target)) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_st>(out_);
        sink_->set_pattern("%l %v");
        logger_.sinks().push_back(sink_);
    }
    ~LogCapture() {
        // Erases only this capture's sink and leaves any other sinks on the shared logger in
        // place.
        auto& sinks = logger_.sinks();
        std::erase(sinks, sink_);
    }
    std::string text() const { return out_.str(); }

private:
    spdlog::logger& logger_;
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
};

}  // namespace ov::test
