// The account's characters as the scripted servers' scenario file gives them.
#pragma once

#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "net/character_list.hpp"

namespace ov::test {

/// The characters of the scenario file's "characters": a list of at most eight, each a name or an
/// object with what the character list shows of it ("name", then "level", "class", "race",
/// "gender", "deity", "face", "hair_color", "hair_style", "beard", "beard_color", "eye_color",
/// "eye_color_2" (else "eye_color"), "primary_model" and "secondary_model" as whole numbers, and
/// "equipment" and "tints" as nine each; 0 when left out). Refused, naming the character's place
/// in the list and the reason, is anything the list record cannot carry as given: a name that is
/// not 1 to 63 ASCII letters, two names equal but for case, a ninth character, a value out of its
/// field's range, or a key it does not know (a character's zone is where the servers would enter
/// it now, not a key of its own).
Result<std::vector<character_select::Character>> read_characters(const json::Json& list);

/// A scenario value as a refusal shows it: JSON with everything past ASCII escaped, cut short.
std::string shown_value(const json::Json& v);

}  // namespace ov::test
