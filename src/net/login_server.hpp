// One row of the login server's server list. Kept in its own header so that the connection
// events can carry the list without pulling in the login messages.
#pragma once

#include <cstdint>
#include <string>

namespace ov::login {

struct LoginServer {
    std::string address;   ///< host, or host:port, of the world server as the login server gives it
    std::string name;      ///< display name, matched when the server is picked automatically
    std::uint32_t id = 0;  ///< sent back in the play request
    std::uint32_t players = 0;

    bool operator==(const LoginServer&) const = default;
};

}  // namespace ov::login
