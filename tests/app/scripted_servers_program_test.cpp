// The scripted servers as the program the demo runs: a scenario file they cannot serve as given
// ends them at start with the file and the reason, before any port is bound, and a port that is
// taken with the server, the port and the reason; --help shows how to start them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/build_dir.hpp"
#include "support/loopback_peer.hpp"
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

// A port the file gives must be one; a folder or a file that is not there is named as such. The
// file is given after --login-port 0, so that servers that started after all would not take the
// usual port.
TEST(ScriptedServersProgram, APortThatIsNoPortAFolderAndAMissingFileAreRefusedWithTheFile) {
    test::TempDir dir("scripted_ports");
    struct Case {
        const char* scenario;  ///< the file's text; nullptr: the path names the folder itself
        const char* file;      ///< the name given, in the folder
        std::string says;      ///< the reason after "scripted_servers: <path>: "
    };
    const Case cases[] = {
        {R"({"login_port": 70000})", "big.json", "\"login_port\" is 70000, not a port (a whole number 0..65535)"},
        {R"({"world_port": "abc"})", "text.json", "\"world_port\" is \"abc\", not a port (a whole number 0..65535)"},
        {R"({"zone_port": -5})", "negative.json", "\"zone_port\" is -5, not a port (a whole number 0..65535)"},
        {R"({"zone_port": 1.5})", "fraction.json", "\"zone_port\" is 1.5, not a port (a whole number 0..65535)"},
        {R"({"login_port": null})", "null.json", "\"login_port\" is null, not a port (a whole number 0..65535)"},
        {R"({"login_port": 5998, "world_port": 65536})", "one_of_two.json",
         "\"world_port\" is 65536, not a port (a whole number 0..65535)"},
        {nullptr, "", "is a folder, not a scenario file"},
        {nullptr, "missing.json", "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto path = c.scenario || *c.file ? dir / c.file : dir.path();
        SCOPED_TRACE(path.string());
        if (c.scenario) std::ofstream(path) << c.scenario;
        test::Process servers(program(), {"--login-port", "0", "--scenario", path.string()});
        ASSERT_TRUE(servers.started());
        const auto status = servers.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "signal " << servers.signalled() << "\n" << servers.stderr_text();
        EXPECT_EQ(*status, 2);
        EXPECT_EQ(servers.stderr_text(), "scripted_servers: " + path.string() + ": " + c.says + "\n");
    }
}

// A port another program holds ends them at start with the server that wanted it, the port and
// the system's reason, whichever of the three it is and whether an option or the file gave it.
TEST(ScriptedServersProgram, APortInUseEndsThemNamingTheServerThePortAndTheReason) {
    test::LoopbackPeer holder;  // holds a loopback UDP port for as long as the test runs
    const std::string port = std::to_string(holder.port());
    test::TempDir dir("scripted_busy");
    const auto scenario = dir / "zone_port.json";
    std::ofstream(scenario) << R"({"zone_port": )" << port << "}";
    struct Case {
        std::vector<std::string> args;
        const char* server;
    };
    const Case cases[] = {
        {{"--login-port", port}, "login server"},
        {{"--login-port", "0", "--world-port", port}, "world server"},
        {{"--login-port", "0", "--scenario", scenario.string()}, "zone server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        test::Process servers(program(), c.args);
        ASSERT_TRUE(servers.started());
        const auto status = servers.wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "signal " << servers.signalled() << "\n" << servers.stderr_text();
        EXPECT_EQ(*status, 1);
        EXPECT_EQ(servers.stderr_text(), "scripted_servers: " + std::string(c.server) +
                                             ": cannot bind 127.0.0.1:" + port + ": Address already in use\n");
    }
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
