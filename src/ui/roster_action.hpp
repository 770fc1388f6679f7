// What the character-select, creation and delete-confirmation screens return: one tag with at
// most a flag and an index of payload. The screens change nothing; the frame applies the action
// through the front-door actions in the same frame, and the key dispatch builds the same values
// for the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::screens {

struct RosterAction {
    enum class Tag : std::uint8_t {
        Select = 0,            ///< a click on a roster row; `index` is the row
        EnterWorld = 1,        ///< "ENTER WORLD"
        ToggleCreation = 2,    ///< "NEW CHARACTER", or "BACK TO CHARACTERS" in creation
        ToggleRotation = 3,    ///< "ROTATE CHARACTER"
        BackToServers = 4,     ///< "BACK TO SERVERS"
        AskDelete = 5,         ///< "DELETE"
        CancelDelete = 6,      ///< "CANCEL" in the delete confirmation
        ConfirmDelete = 7,     ///< "DELETE CHARACTER" in the delete confirmation
        PreviousRace = 8,      ///< creation
        NextRace = 9,          ///< creation
        PreviousClass = 10,    ///< creation
        NextClass = 11,        ///< creation
        ToggleGender = 12,     ///< creation
        CycleDeity = 13,       ///< creation; `flag` forward
        CycleCity = 14,        ///< creation; `flag` forward
        CycleFace = 15,        ///< creation; `flag` forward
        AdjustAttribute = 16,  ///< creation; `flag` up, `index` the attribute 0..6
        ResetPoints = 17,      ///< "RESET POINTS"
        CreateCharacter = 18,  ///< "CREATE CHARACTER"
        None = 255,            ///< nothing was clicked
    };

    Tag tag = Tag::None;
    bool flag = false;
    std::size_t index = 0;

    static constexpr RosterAction none() { return {}; }
    static constexpr RosterAction of(Tag t, bool flag = false, std::size_t index = 0) { return {t, flag, index}; }
    bool operator==(const RosterAction&) const = default;
};

/// The character screens' answer under the name the front-door actions know it by.
using CharAction = RosterAction;

}  // namespace ov::screens
