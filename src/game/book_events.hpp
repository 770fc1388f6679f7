// The server's answer to a read request: the text of a book or note, opened in the reader.
#pragma once

#include "common/function_ref.hpp"
#include "game/book.hpp"
#include "net/event.hpp"

namespace ov::book {

/// The reader opens with the pending title (taken), or "Book" or "Note" by the book type,
/// replacing any open one. `close_others` runs first (transient input and the item inspection
/// view end).
void apply(Reader& reader, const connect::Event::BookText& e, FunctionRef<void()> close_others);

}  // namespace ov::book
