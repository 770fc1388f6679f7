// What the connection tests read back from the events a connection produced.
#pragma once

#include <string>
#include <vector>

#include "net/event.hpp"

namespace ov::connect::test_support {

/// The texts of the status events, in order.
inline std::vector<std::string> statuses(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events)
        if (auto* s = e.get_if<Event::Status>()) out.push_back(s->text);
    return out;
}

}  // namespace ov::connect::test_support
