// The scripted servers as the program the demo runs: a scenario file they cannot serve as given
// ends them at start with the file and the reason, before any port is bound; --help shows how
// to start them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/build_dir.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;

std::filesystem::path program() { return test::build_dir() / "tools" / "scripted_servers" / "scripted_servers"; }

// A scenario file they cannot serve is named first in the refusal, so that a script starting
// several servers can tell which file was wrong.
TEST(ScriptedServersProgram, AScenarioFileTheyCannotServeEndsThemWithTheFileAndTheReason) {
    test::TempDir dir("scripted_refused");
    const auto scenario = dir / "scenario.json";
    std::ofstream(scenario) << R"({"server_name": "Refused", "characters": ["Bob", "bob"]})";
    test::Process servers(program(), {"--scenario", scenario.string(), "--login-port", "0"});
    ASSERT_TRUE(servers.started());
    const auto status = servers.wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "signal " << servers.signalled() << "\n" << servers.stderr_text();
    EXPECT_EQ(*status, 2);
    EXPECT_EQ(servers.stderr_text(), "scripted_servers: " + scenario.string() +
                                         ": character 2: the name \"bob\" is character 1's when case is ignored\n");
}

// --help and -h print the usage, with every option's default and where the scenario keys are
// described; an option they do not know is refused.
TEST(ScriptedServersProgram, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        test::Process servers(program(), {help});
        ASSERT_TRUE(servers.started());
        const auto status = servers.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "signal " << servers.signalled() << "\n" << servers.stderr_text();
        EXPECT_EQ(*status, 0) << servers.stderr_text();
        const std::string usage = servers.stdout_text();
        EXPECT_EQ(usage.rfind("usage: scripted_servers ", 0), 0u) << usage;
        for (const char* part : {"--scenario FILE", "--login-port N", "(default: 5998)", "--world-port N",
                                 "--zone-port N", "(default: 0, any free port)", "-h, --help",
                                 "tools/scripted_servers/main.cpp", "tests/support/scripted/"})
            EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
        EXPECT_EQ(servers.stderr_text(), "");
    }
    struct Refused {
        std::vector<std::string> args;
        const char* says;
    };
    const Refused refused[] = {
        {{"--bogus"}, "scripted_servers: unknown option --bogus (--help lists the options)\n"},
        {{"--bogus", "1"}, "scripted_servers: unknown option --bogus (--help lists the options)\n"},
        {{"--login-port"}, "scripted_servers: --login-port needs a value\n"},
        {{"--zone-port", "70000"}, "scripted_servers: bad argument --zone-port 70000 (a port is 0..65535)\n"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args.front());
        test::Process servers(program(), r.args);
        ASSERT_TRUE(servers.started());
        const auto status = servers.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "signal " << servers.signalled() << "\n" << servers.stderr_text();
        EXPECT_EQ(*status, 2);
        EXPECT_EQ(servers.stderr_text(), r.says);
    }
}

}  // namespace
