// How a game-state handler hands a request to the server without knowing the connection: the
// caller passes a function that sends one unsequenced message and says whether it went (false
// without a connection or on a socket error). Borrowed for the length of one call.
#pragma once

#include <cstdint>

#include "common/bytes.hpp"
#include "common/function_ref.hpp"

namespace ov::outgoing {

using Send = FunctionRef<bool(std::uint16_t opcode, ByteSpan payload)>;

}  // namespace ov::outgoing
