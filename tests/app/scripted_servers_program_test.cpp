// The scripted servers as the program the demo runs: a scenario file they cannot serve as given
// ends them at start with the reason, before any port is bound.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/build_dir.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;

TEST(ScriptedServersProgram, AScenarioFileTheyCannotServeEndsThemWithTheReason) {
    test::TempDir dir("scripted_refused");
    const auto scenario = dir / "scenario.json";
    std::ofstream(scenario) << R"({"server_name": "Refused", "characters": ["Bob", "bob"]})";
    test::Process servers(test::build_dir() / "tools" / "scripted_servers" / "scripted_servers",
                          {"--scenario", scenario.string(), "--login-port", "0"});
    ASSERT_TRUE(servers.started());
    const auto status = servers.wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "signal " << servers.signalled() << "\n" << servers.stderr_text();
    EXPECT_NE(*status, 0);
    EXPECT_NE(servers.stderr_text().find("scripted_servers: character 2: the name \"bob\" is character 1's when "
                                         "case is ignored\n"),
              std::string::npos)
        << servers.stderr_text();
}

}  // namespace
