// Captures the lines one log target writes while the capture lives, for tests that check a
// warning or error text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

class LogCapture {
public:
    explicit LogCapture(std::string_view target);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The messages written so far, as "<level>: <text>" (e.g. "warning: inventory: ...").
    std::vector<std::string> lines() const;
    /// The same messages as one text, each ended by a newline.
    std::string text() const;

private:
    std::string target_;
    std::shared_ptr<void> sink_;
};

}  // namespace ov::test
