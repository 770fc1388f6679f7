// The updater: pure helpers in-process, the whole check in a child process against loopback
// HTTPS and plain HTTP servers with a certificate made for the test.
#include "net/update.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "common/build_info.hpp"
#include "common/read_file.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace ov::update {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// The harness (megabytes) is read and compared several times a case: one read of its size, not
// a stream copy, which takes tens of nanoseconds a byte.
std::string read_file(const fs::path& p) {
    auto text = read_file::whole(p.string(), UINT64_MAX, "too big");
    return text ? std::move(*text) : std::string();
}

void write_file(const fs::path& p, std::string_view content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// ---- helpers --------------------------------------------------------------------------

TEST(UpdateHelpers, Sha256HexIsLowerCaseDigest) {
    EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex(bytes_of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UpdateHelpers, ManifestReading) {
    const std::string sha(64, 'a');
    auto m = parse_manifest(R"({"extra":[1,{"x":2}],"version":"v2","file":"ov-client","sha256":")" + sha +
                            R"(","size":100000})");
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m->version, "v2");
    EXPECT_EQ(m->file, "ov-client");
    EXPECT_EQ(m->sha256, sha);
    EXPECT_EQ(m->size, 100000u);

    struct Case {
        const char* body;
        const char* error_part;
    };
    const Case bad[] = {
        {R"({"file":"f","sha256":"s","size":1})", "version"},
        {R"({"version":"v","sha256":"s","size":1})", "file"},
        {R"({"version":"v","file":"f","size":1})", "sha256"},
        {R"({"version":"v","file":"f","sha256":"s"})", "size"},
        {R"({"version":"v","version":"w","file":"f","sha256":"s","size":1})", "duplicate key \"version\""},
        {R"({"version":1,"file":"f","sha256":"s","size":1})", "version"},
        {R"({"version":"v","file":"f","sha256":"s","size":"1"})", "size"},
        {R"({"version":"v","file":"f","sha256":"s","size":-1})", "size"},
        {R"({"version":"v","file":"f","sha256":"s","size":1.5})", "size"},
        {R"({"version":"v","file":"f","sha256":"s","size":99999999999999999999999})", "size"},
        {R"(["version"])", "object"},
        {R"({"version":)", "JSON"},
    };
    for (const auto& c : bad) {
        auto r = parse_manifest(c.body);
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_THAT(r.error(), HasSubstr(c.error_part)) << c.body;
    }
}

TEST(UpdateHelpers, LoopbackHosts) {
    struct Case {
        const char* url;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/client", true},
        {"http://127.200.3.4/x", true},
        {"http://localhost/x", true},
        {"http://LocalHost:99", true},
        {"http://[::1]:8080/x", true},
        {"http://user:pw@127.0.0.1/x", true},
        {"http://128.0.0.1/x", false},
        {"http://10.0.0.1/x", false},
        {"http://localhost.example.com/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://127.0.0.1@example.com/x", false},
        {"http://example.com#@127.0.0.1/", false},
        {"http://[::2]/x", false},
        {"file:///tmp/x", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_loopback_url(c.url), c.loopback) << c.url;
}

TEST(UpdateHelpers, CredentialsRemovedForLogs) {
    EXPECT_EQ(redact_url("http://user:secret@example.com:81/a@b"), "http://example.com:81/a@b");
    EXPECT_EQ(redact_url("https://a:b@c@host/x"), "https://host/x");
    EXPECT_EQ(redact_url("http://example.com/path@x"), "http://example.com/path@x");
    EXPECT_EQ(redact_url("no scheme@host"), "no scheme@host");
}

TEST(UpdateHelpers, StagedModeTakesRunningModeWithoutDangerousBits) {
    test::TempDir dir("ov-update-mode");
    struct Case {
        unsigned running;
        unsigned expected;
    };
    const Case cases[] = {{0750, 0751}, {0600, 0711}, {0777, 0755}, {04755, 0755}, {02711, 0711}, {0644, 0755}};
    for (const auto& c : cases) {
        const fs::path running = dir / "running", staged = dir / "staged";
        write_file(running, "x");
        write_file(staged, "y");
        ASSERT_EQ(::chmod(running.c_str(), c.running), 0);
        ASSERT_TRUE(make_executable(staged, running).ok());
        EXPECT_EQ(mode_of(staged), c.expected) << std::oct << c.running;
    }
    ASSERT_TRUE(make_executable(dir / "staged", dir / "missing").ok());
    EXPECT_EQ(mode_of(dir / "staged"), 0755u);
    EXPECT_FALSE(make_executable(dir / "no-such-staged", dir / "running").ok());
}

// ---- the whole check, in a child process ----------------------------------------------

// One loopback file server (see tools/update_test/file_server.py).
struct Server {
    fs::path root;
    std::unique_ptr<test::BackgroundChild> process;
    std::string port;

    Server(fs::path dir, const std::vector<std::string>& tls) : root(std::move(dir)) {
        fs::create_directories(root);
        std::vector<std::string> args{OV_UPDATE_SERVER, root.string()};
        args.insert(args.end(), tls.begin(), tls.end());
        process = std::make_unique<test::BackgroundChild>(OV_PYTHON3, args);
        port = process->read_line();
    }
    std::string requests() const { return read_file(root / "requests.log"); }
};

class UpdateCheck : public ::testing::Test {
public:
    static inline std::unique_ptr<test::TempDir> suite_dir;
    static inline std::unique_ptr<Server> tls_server, plain_server;
    static inline std::string ca_file;

    static void SetUpTestSuite() {
        suite_dir = std::make_unique<test::TempDir>("ov-update");
        const fs::path cert = *suite_dir / "cert.pem", key = *suite_dir / "key.pem";
        auto made =
            test::run_child("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes", "-keyout", key.string(), "-out", cert.string(), "-days", "2", "-subj",
                                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        ASSERT_EQ(made.exit_code, 0) << made.output;
        ca_file = cert.string();
        tls_server =
            std::make_unique<Server>(*suite_dir / "tls", std::vector<std::string>{cert.string(), key.string()});
        plain_server = std::make_unique<Server>(*suite_dir / "plain", std::vector<std::string>{});
        ASSERT_FALSE(tls_server->port.empty());
        ASSERT_FALSE(plain_server->port.empty());
    }
    static void TearDownTestSuite() {
        tls_server.reset();
        plain_server.reset();
        suite_dir.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(tls_server && plain_server);
        app = dir.path() / "app";
        fs::create_directories(app);
        exe = app / "ov-client";
        fs::copy_file(OV_UPDATE_HARNESS, exe);
        ASSERT_EQ(::chmod(exe.c_str(), 0750), 0);
        harness = read_file(exe);
        routes.clear();
        write_routes();
        for (auto* s : {tls_server.get(), plain_server.get()}) fs::remove(s->root / "requests.log");
    }

    std::string https_base() const { return "https://127.0.0.1:" + tls_server->port + "/client"; }
    std::string http_base() const { return "http://127.0.0.1:" + plain_server->port + "/client"; }

    // Serves `content` at `path` of both servers; `extra` adds route keys (e.g. chunked).
    void serve(const std::string& path, std::string_view content, const std::string& extra = "") {
        const std::string name = "file" + std::to_string(routes.size());
        for (auto* s : {tls_server.get(), plain_server.get()}) write_file(s->root / name, content);
        routes.emplace_back(path, R"({"file":")" + name + "\"" + extra + "}");
        write_routes();
    }
    void route(const std::string& path, const std::string& json) {
        routes.emplace_back(path, json);
        write_routes();
    }
    void write_routes() {
        std::string all = "{";
        for (const auto& [path, json] : routes) all += (all.size() > 1 ? "," : "") + ("\"" + path + "\":" + json);
        all += "}";
        for (auto* s : {tls_server.get(), plain_server.get()}) write_file(s->root / "routes.json", all);
    }
    void serve_manifest(const std::string& version, const std::string& sha, std::uint64_t size,
                        const std::string& file = "ov-client") {
        serve("/client/manifest.json", R"({"version":")" + version + R"(","file":")" + file + R"(","sha256":")" + sha +
                                           R"(","size":)" + std::to_string(size) + "}");
    }

    test::ChildResult run(const std::string& base, test::EnvChanges env = {},
                          const std::vector<std::string>& args = {}) {
        env["OV_TEST_UPDATE_URL"] = base;
        env.try_emplace("OV_TEST_UPDATE_CA", ca_file);
        env.try_emplace("ALLOW_INSECURE_UPDATE", std::nullopt);
        env["OV_LOG"] = "info";
        env["OV_LOG_STYLE"] = "never";
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env[proxy] = std::nullopt;
        env["NO_PROXY"] = "*";
        return test::run_child(exe, args, env);
    }

    // The running executable is untouched and nothing was staged.
    void expect_kept(const test::ChildResult& r) {
        EXPECT_EQ(r.exit_code, 3) << r.output;
        EXPECT_THAT(r.output, HasSubstr("harness: continued"));
        EXPECT_EQ(read_file(exe), harness);
        EXPECT_FALSE(fs::exists(app / "ov-client.new"));
    }

    test::TempDir dir{"ov-update-case"};
    fs::path app, exe;
    std::string harness;
    std::vector<std::pair<std::string, std::string>> routes;
};

const std::string kBuild = kBuildId;

TEST_F(UpdateCheck, InsecureBaseIsRefusedUnlessLoopbackAndAllowed) {
    serve_manifest(kBuild, std::string(64, 'a'), 100000);
    const std::string refusal = "update: refusing insecure URL ";

    write_file(app / "ov-client.old", "stale");
    auto r = run(http_base());
    expect_kept(r);
    EXPECT_THAT(r.output,
                HasSubstr(refusal + http_base() + "; use HTTPS or set ALLOW_INSECURE_UPDATE for local development"));
    EXPECT_TRUE(fs::exists(app / "ov-client.old"));

    r = run("http://user:secret@192.0.2.1:9/client", {{"ALLOW_INSECURE_UPDATE", ""}});
    expect_kept(r);
    EXPECT_THAT(r.output, HasSubstr(refusal + "http://192.0.2.1:9/client;"));
    EXPECT_THAT(r.output, Not(HasSubstr("secret")));
    EXPECT_EQ(plain_server->requests(), "");

    r = run(http_base() + "/", {{"ALLOW_INSECURE_UPDATE", ""}});
    expect_kept(r);
    EXPECT_THAT(r.output, HasSubstr("update: up to date (" + kBuild + ")"));
    EXPECT_EQ(plain_server->requests(), "/client/manifest.json\n");
    EXPECT_FALSE(fs::exists(app / "ov-client.old"));
}

TEST_F(UpdateCheck, ManifestOutcomesKeepTheRunningBuild) {
    const std::string sha(64, 'a');
    const std::string newer = "20261001-260001";
    struct Case {
        std::string version, file, sha256;
        std::uint64_t size;
        std::string line;
    };
    const Case cases[] = {
        {kBuild, "ov-client", sha, 100000, "update: up to date (" + kBuild + ")"},
        {"20260930-260000", "ov-client", sha, 100000, "update: up to date (" + kBuild + ")"},
        {"2026", "ov-client", sha, 100000, "update: up to date (" + kBuild + ")"},
        {"   ", "ov-client", sha, 100000, "update: unavailable (manifest has an empty version), launching " + kBuild},
        {newer, "../ov-client\\n\\\"", sha, 100000, R"(update: refused unexpected file name "../ov-client\n\"")"},
        {newer, "ov-client", sha, 99999, "update: refused invalid executable size 99999"},
        {newer, "ov-client", sha, 67108865, "update: refused invalid executable size 67108865"},
        {newer, "ov-client", std::string(63, 'a'), 100000, "update: refused invalid SHA-256 value"},
        {newer, "ov-client", std::string(63, 'a') + "g", 100000, "update: refused invalid SHA-256 value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        routes.clear();
        serve_manifest(c.version, c.sha256, c.size, c.file);
        auto r = run(https_base() + "///");
        expect_kept(r);
        EXPECT_THAT(r.output, HasSubstr(c.line));
        EXPECT_THAT(r.output, Not(HasSubstr("downloading")));
    }
    EXPECT_THAT(tls_server->requests(), Not(HasSubstr("/client/ov-client")));
    EXPECT_THAT(tls_server->requests(), Not(HasSubstr("//manifest")));
}

TEST_F(UpdateCheck, ManifestFetchFailuresAreUnavailable) {
    const std::string unavailable = "update: unavailable (";
    const std::string launching = "), launching " + kBuild;
    const std::string big(65537, ' ');
    struct Case {
        const char* name;
        std::function<void(UpdateCheck&)> setup;
        std::string line;
    };
    const Case cases[] = {
        {"missing", [](UpdateCheck&) {}, "404"},
        {"not json", [](UpdateCheck& t) { t.serve("/client/manifest.json", "{\"version\":"); }, "invalid manifest: "},
        {"over cap with length", [&](UpdateCheck& t) { t.serve("/client/manifest.json", big); },
         "response exceeds 65536 byte limit" + launching},
        {"over cap chunked", [&](UpdateCheck& t) { t.serve("/client/manifest.json", big, R"(,"chunked":true)"); },
         "response exceeds 65536 byte limit" + launching},
        {"redirect to http",
         [&](UpdateCheck& t) {
             t.route("/client/manifest.json", R"({"location":")" + t.http_base() + R"(/manifest.json"})");
         },
         unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes.clear();
        write_routes();
        c.setup(*this);
        auto r = run(https_base());
        expect_kept(r);
        EXPECT_THAT(r.output, HasSubstr(unavailable));
        EXPECT_THAT(r.output, HasSubstr(c.line));
    }
    EXPECT_EQ(plain_server->requests(), "");
}

TEST_F(UpdateCheck, CertificateAndHostNameAreChecked) {
    serve_manifest(kBuild, std::string(64, 'a'), 100000);
    auto r = run(https_base(), {{"OV_TEST_UPDATE_CA", std::nullopt}});
    expect_kept(r);
    EXPECT_THAT(r.output, HasSubstr("update: unavailable ("));

    r = run("https://localhost:" + tls_server->port + "/client");
    expect_kept(r);
    EXPECT_THAT(r.output, HasSubstr("update: unavailable ("));
    EXPECT_THAT(tls_server->requests(), Not(HasSubstr("manifest")));
}

TEST_F(UpdateCheck, DownloadFailuresKeepTheRunningBuild) {
    const std::string newer = "20261001-260000x";
    const std::string body(100000, 'b');
    const std::string sha = sha256_hex(bytes_of(body));
    const std::string keeping = ", keeping " + kBuild;
    struct Case {
        const char* name;
        std::uint64_t size;
        std::string sha256;
        std::string route;  // empty: serve `body`
        std::string line;
    };
    const Case cases[] = {
        {"missing", body.size(), sha, "-", "update: download failed ("},
        {"size mismatch", body.size() + 1, sha, "",
         "update: size mismatch (expected 100001, received 100000)" + keeping},
        {"checksum mismatch", body.size(), sha256_hex(bytes_of("other")), "", "update: checksum mismatch" + keeping},
        {"over cap with length", kMaxExecutableSize, sha, R"({"zeros":67108865})",
         "update: download failed (response exceeds 67108864 byte limit)" + keeping},
        {"over cap chunked", kMaxExecutableSize, sha, R"({"zeros":67108865,"chunked":true})",
         "update: download failed (response exceeds 67108864 byte limit)" + keeping},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes.clear();
        serve_manifest(newer, c.sha256, c.size);
        if (c.route.empty())
            serve("/client/ov-client", body);
        else if (c.route != "-")
            route("/client/ov-client", c.route);
        auto r = run(https_base());
        expect_kept(r);
        EXPECT_THAT(r.output, HasSubstr("update: " + kBuild + " -> " + newer + ", downloading..."));
        EXPECT_THAT(r.output, HasSubstr(c.line));
        EXPECT_FALSE(fs::exists(app / "ov-client.old"));
    }
}

TEST_F(UpdateCheck, UnwritableStagedFileKeepsTheRunningBuild) {
    const std::string body(100000, 'b');
    serve_manifest(kBuild + "1", sha256_hex(bytes_of(body)), body.size());
    serve("/client/ov-client", body);
    fs::create_directories(app / "ov-client.new" / "in-the-way");

    auto r = run(https_base());
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("update: cannot write staged executable, keeping " + kBuild));
    EXPECT_EQ(read_file(exe), harness);
    EXPECT_FALSE(fs::exists(app / "ov-client.old"));
}

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(UpdateCheck, NewerBuildIsSwappedInAndRelaunchedWithTheSameArguments) {
    // The offered build reports its arguments; padding keeps it above the minimum size.
    std::string build = read_file(OV_UPDATE_RELAUNCHED);
    ASSERT_FALSE(build.empty());
    if (build.size() < kMinExecutableSize) build.append(kMinExecutableSize - build.size(), '\0');
    const std::string newer = kBuild + "1";
    serve_manifest(newer, upper(sha256_hex(bytes_of(build))), build.size());
    serve("/client/ov-client", build);
    write_file(app / "ov-client.new", "left over from an earlier try");

    auto r = run(https_base() + "/", {}, {"zone one", "", "--model=ä"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("update: applied " + newer + ", relaunching"));
    EXPECT_THAT(r.output, HasSubstr("relaunched: 3 arguments\narg[1]=<zone one>\narg[2]=<>\narg[3]=<--model=ä>\n"));
    EXPECT_THAT(r.output, Not(HasSubstr("harness: continued")));
    EXPECT_EQ(read_file(exe), build);
    EXPECT_EQ(mode_of(exe), 0751u);
    EXPECT_EQ(read_file(app / "ov-client.old"), harness);
    EXPECT_FALSE(fs::exists(app / "ov-client.new"));
    EXPECT_EQ(tls_server->requests(), "/client/manifest.json\n/client/ov-client\n");
}

TEST_F(UpdateCheck, FailedRelaunchIsReportedAndStartUpContinues) {
    const std::string garbage(kMinExecutableSize, 'z');  // not a program
    serve_manifest(kBuild + "1", sha256_hex(bytes_of(garbage)), garbage.size());
    serve("/client/ov-client", garbage);

    auto r = run(https_base());
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("update: applied " + kBuild + "1, relaunching"));
    EXPECT_THAT(r.output, HasSubstr("update: relaunch failed (Exec format error), continuing " + kBuild));
    EXPECT_THAT(r.output, HasSubstr("harness: continued"));
    EXPECT_EQ(read_file(app / "ov-client.old"), harness);
}

}  // namespace
}  // namespace ov::update
