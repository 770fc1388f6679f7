// The spell book's edit state and the spell requests the server answers: the book window's
// selection with its one pending swap or delete, and the spell actions' pending scribe or
// memorise request, memorise pick, learning in progress and book posture. The client changes its
// copy of the book (the profile's) only when the server confirms; the game state applies those
// replies here, the player actions make the requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ov::spellbook {

inline constexpr std::size_t kSlots = 400;
using Book = std::array<std::uint32_t, kSlots>;

struct Selection {
    std::uint64_t slot = 0;   ///< 0..399
    std::uint32_t spell = 0;  ///< what the slot held when it was selected
    bool operator==(const Selection&) const = default;
};

struct Swap {
    Selection from, to;
    bool operator==(const Swap&) const = default;
};
struct Delete {
    Selection selection;
    bool operator==(const Delete&) const = default;
};

/// One book request awaiting the server.
struct Operation {
    std::variant<Swap, Delete> kind;  ///< tag 0 swap, 1 delete

    /// The 8-byte payload: a swap is u32 from slot, u32 to slot (opcode 0x2126); a delete is u16
    /// slot and six zero bytes (opcode 0x4f37).
    std::array<std::uint8_t, 8> packet() const;
    bool operator==(const Operation&) const = default;
};

/// The operation as the log shows it: `Swap { from: Selection { slot: 3, spell: 200 }, to: ... }`
/// or `Delete(Selection { slot: 257, spell: 5 })`.
std::string debug_text(const Operation& operation);

struct State {
    std::optional<Selection> selection;
    std::optional<Operation> pending;
    double sent_at = 0.0;  ///< client-clock seconds when `pending` was sent
    bool confirm_delete = false;
    bool stale = false;  ///< a reply is overdue; edits are locked until a matching one

    /// The server's swap reply. Applies the exchange to `book` only when it answers the pending
    /// swap and the book still holds what was asked; a matching reply over a changed book marks
    /// the state stale and keeps the swap pending. True when the book changed.
    bool swapped(Book& book, std::uint64_t from, std::uint64_t to);
    /// The server's delete reply: a success empties the slot whatever was asked; true when it
    /// answers the pending delete (which then ends).
    bool deleted(Book& book, std::uint64_t slot, bool success);
    /// The delete to send once confirmed: the selection, while nothing is pending, the book is
    /// not stale and still holds the selected (non-zero) spell at its slot.
    std::optional<Operation> deletion(const Book& book) const;
    /// The reply time-out: once a pending request has waited kReplyTimeout seconds at client
    /// clock `now` without a reply, the state turns stale. True in the frame it turns stale (the
    /// caller says so once); the request is never sent again.
    bool reply_overdue(double now);
};

/// Seconds a book request waits for the server's reply before edits are locked.
inline constexpr double kReplyTimeout = 15.0;
/// What the chat says when the reply is overdue.
inline constexpr const char* kReplyDelayed =
    "Spellbook reply delayed. Further edits are locked until a reply or reconnect; the request will not be repeated.";

/// A scribe (0), memorise (1) or forget (2) request sent and not yet acknowledged.
struct Update {
    std::uint32_t slot = 0;  ///< book slot for a scribe, gem for the others
    std::uint32_t spell = 0;
    std::uint32_t action = 0;
    std::uint64_t sent_ms = 0;
    bool operator==(const Update&) const = default;
};

/// Per learning action (0 scribe, 1 memorise): when its last step was taken, client-clock ms.
using LastSteps = std::array<std::optional<std::uint64_t>, 2>;

/// A scribe or memorise being counted down before its request is sent.
struct Learning {
    /// Progress every learning has to make.
    static constexpr std::uint32_t kProgress = 92;

    std::uint64_t interval_ms = 0;  ///< least time between two steps
    std::uint32_t slot = 0;
    std::uint32_t spell = 0;
    std::uint32_t action = 0;  ///< 0 scribe, 1 memorise
    std::uint32_t remaining = 0;
    std::uint32_t step = 0;

    /// Memorising `spell` into gem `slot`: slower for spells above the player's level (never
    /// faster than a step per 100 ms), bigger steps with the skill; a bard's two instrument
    /// values add to the step.
    static Learning memorize(std::uint32_t slot, std::uint32_t spell, std::uint8_t spell_level,
                             std::uint8_t player_level, std::uint32_t skill,
                             std::optional<std::pair<std::uint32_t, std::uint32_t>> bard);
    /// Scribing a scroll into book slot `slot`.
    static Learning scribe(std::uint32_t slot, std::uint32_t spell);
    /// One step at `now` when the interval since this action's last step has passed; true when
    /// the learning finished (its action's last-step time is then forgotten).
    bool tick(LastSteps& last_step, std::uint64_t now);

    bool operator==(const Learning&) const = default;
};

/// Spell book posture: the book was opened while standing (0) or sitting (1), or not by us (2).
inline constexpr std::uint8_t kPostureNone = 2;

/// The spell actions' requests and picks that the server's answers and a new profile end.
struct Requests {
    std::optional<Update> update;       ///< at most one request awaits the server
    std::optional<std::uint32_t> pick;  ///< the spell held from the book for memorising
    std::optional<Learning> learning;
    LastSteps last_step{};
    std::uint8_t posture = kPostureNone;
};

/// The book window is not open: its selection, delete confirmation and memorise pick go.
void clear_transient(State& book, Requests& requests);

}  // namespace ov::spellbook
