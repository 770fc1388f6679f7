// A book or note whose text was asked of the server: the frame forgets it, with a sentence, when
// no text came back in time. (The book reader that shows a text is the books module's.)
#pragma once

#include <string>

namespace ov::book {

/// Whole seconds a book text request waits for the server.
inline constexpr double kTextTimeout = 10.0;
/// What the chat says when the text did not come.
inline constexpr const char* kTextMissing = "The server did not return book text. Please try again.";

struct Request {
    std::string title;
    double sent_at = 0.0;  ///< client-clock seconds

    /// 10 whole seconds have passed at client clock `now`.
    bool overdue(double now) const { return now - sent_at >= kTextTimeout; }
};

}  // namespace ov::book
