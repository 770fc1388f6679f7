/*
 * Opens the book reader on the server's text, using and then clearing the pending title.
 */
#include "game/book_events.hpp"

#include <string>

namespace ov::book {

void apply(Reader& reader, const connect::Event::BookText& e, FunctionRef<void()> close_others) {
    std::string title = reader.pending_title ? std::move(*reader.pending_title) : (e.book.kind != 0 ? "Book" : "Note");
    // Moving the string out leaves the optional engaged; resetting it stops request_overdue from
    // firing.
    reader.pending_title.reset();
    close_others();
    reader.view = View::make(std::move(title), e.book.text);
}

}  // namespace ov::book
