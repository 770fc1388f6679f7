// Books and notes: the text the server returns for a readable item, cleaned for the book reader
// window, and the title the read request left behind. The read request itself is built from the
// item's reference (book::Reference::request, net/book_reference.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::book {

inline constexpr std::uint16_t kReadBookOpcode = 0x1496;
/// The reader shows at most this many characters; a longer text is cut.
inline constexpr std::size_t kMaxViewChars = 65536;

/// The content of the book reader window.
struct View {
    std::string title;
    std::string text;        ///< cleaned: line feeds separate lines
    std::uint64_t page = 0;  ///< the page shown (a page beyond the last shows the last)

    /// CR LF, a lone CR and a backquote each become a line feed; tabs and line feeds stay,
    /// other C0 controls, DEL and the C1 controls go; at most kMaxViewChars characters remain.
    static View make(std::string title, std::string_view text);

    bool operator==(const View&) const = default;
};

/// Whole seconds a book text request waits for the server.
inline constexpr double kTextTimeout = 10.0;
/// What the chat says when the text did not come.
inline constexpr const char* kTextMissing = "The server did not return book text. Please try again.";

struct Reader {
    std::optional<View> view;                  ///< the open book or note
    std::optional<std::string> pending_title;  ///< the title of the book whose text was requested
    double requested_at = 0.0;  ///< client-clock seconds when it was requested (set with `pending_title`)

    /// A request waits and 10 whole seconds have passed since it was sent, at client clock `now`.
    bool request_overdue(double now) const { return pending_title && now - requested_at >= kTextTimeout; }
};

}  // namespace ov::book
