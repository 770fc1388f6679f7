// The demo's share of speech and the chat commands: who answers a hail, how the people of the
// courtyard regard the player when considered, and the first roll of the dice (the scripted
// zone server's "chat_commands" feature, tests/support/scripted/chat_commands.cpp).
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

const RegisterScenarioPart chat_commands_part("chat_commands", [](nlohmann::ordered_json& scenario) {
    scenario["chat_commands"] = {
        {"hail_replies",
         {{"Warden_Hale", "Well met, traveller. The door on the east wall opens if you ask it nicely."},
          {"Scout_Ilsa", "Can't stop, I'm on my round. Try /random if you feel lucky."},
          {"a_moss_orc", "Grrrm. Go away, small one."},
          {"Keeper_Anwen", "Welcome to the old hall. Rest a while: /sit, then /stand when you are ready."},
          {"Sentry_Voss", "Keep to the road. The moss orcs have a camp out past the heather; the map shows it."},
          {"Chieftain_Grusk", "Grrrah! This is our moor, small one."}}},
        {"standings",
         {{"Warden_Hale", 2},
          {"Scout_Ilsa", 4},
          {"a_moss_orc", 8},
          {"Keeper_Anwen", 3},
          {"Sentry_Voss", 2},
          {"Sentry_Mira", 2},
          {"a_moss_brute", 8},
          {"Chieftain_Grusk", 9},
          {"a_moss_orc_shaman", 8},
          {"a_moss_orc_sentry", 8}}},
        {"seed", 7}};
});

}  // namespace
}  // namespace ov::demo
