// Items of the demo world's scenario, as the scripted servers read them.
#pragma once

#include <nlohmann/json.hpp>

namespace ov::demo {

/// An item in a numbered slot, with its id, name and icon.
inline nlohmann::ordered_json slot_item(unsigned slot, unsigned id, const char* name, unsigned icon) {
    return {{"slot", slot}, {"id", id}, {"name", name}, {"icon", icon}};
}

}  // namespace ov::demo
