/*
 * Tests the login helpers: building the enciphered credential request and the fixed play,
 * enter-world and zoning requests, decoding the accepted reply and the server list, reading the
 * login host file, and choosing the login endpoint. Replies are made by enciphering a plain block
 * with the built-in key, so each case can state its content as text. The host file and endpoint
 * tests write files into a temporary folder and read warnings through a capture of the net logger.
 */
#include "net/login.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

// Copies the bytes as they are, embedded NULs included; the reply and host cases rely on this.
Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A login reply: ten header bytes, then the enciphered block.
Bytes login_reply(std::string_view plain_block) {
    return concat({Bytes(10, 0xEE), crypto::encrypt(text_bytes(plain_block), crypto::kBuiltInKey)});
}

TEST(LoginRequest, HeaderThenEncipheredCredentialBlock) {
    // Two-byte name and password: a 6-byte block padded to 8 (ciphertext computed independently).
    EXPECT_EQ(login::build_login_payload("ab", "cd", crypto::kBuiltInKey),
              (Bytes{3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0xcc, 0x78, 0xd1, 0x52, 0x1d, 0xe5, 0x09, 0xbe}));

    struct Case {
        std::string user, pass;
        std::size_t size;
    };
    // Size is 10 header bytes plus the name, the password and two NULs, rounded up to a multiple
    // of 8. For example, "player1" and "secretpw" make 17, padded to 24, giving 34. Empty
    // credentials still take one 8-byte block.
    for (const Case& c :
         {Case{"abc", "def", 18}, Case{"", "", 18}, Case{"player", "secretpw", 26}, Case{"player1", "secretpw", 34}}) {
        Bytes p = login::build_login_payload(c.user, c.pass, crypto::kBuiltInKey);
        ASSERT_EQ(p.size(), c.size) << c.user;
        auto plain = crypto::decrypt(ByteSpan(p).subspan(10), crypto::kBuiltInKey);
        ASSERT_TRUE(plain.ok());
        std::string block = c.user + '\0' + c.pass + '\0';
        // Padding is zero bytes, so the expected plaintext is the block widened with NULs.
        block.resize(c.size - 10, '\0');
        EXPECT_EQ(*plain, text_bytes(block)) << c.user;
    }
}

TEST(LoginBuilders, FixedLayouts) {
    // The first argument goes in byte 0, as 3 did for the login request, and the 32-bit id follows
    // the ten header bytes, low byte first.
    EXPECT_EQ(login::build_play_request(5, 0x01020304), (Bytes{5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 3, 2, 1}));

    // The 70-character name is cut to 63 so byte 63 stays NUL. The two flags follow as 32-bit
    // words, false as 0 and true as 1.
    Bytes enter = login::build_enter_world(std::string(70, 'x'), false, true);
    ASSERT_EQ(enter.size(), 72u);
    EXPECT_EQ(Bytes(enter.begin(), enter.begin() + 63), Bytes(63, 'x'));
    EXPECT_EQ(enter[63], 0);
    EXPECT_EQ(Bytes(enter.begin() + 64, enter.end()), (Bytes{0, 0, 0, 0, 1, 0, 0, 0}));

    Bytes world = login::build_send_login_info_with_zoning(123456, "key", true);
    ASSERT_EQ(world.size(), 464u);
    Bytes head = text_bytes(std::string("123456\0key", 10));
    EXPECT_EQ(Bytes(world.begin(), world.begin() + 10), head);
    // Only byte 188 is set, by the true last argument; the rest of the 464 bytes stay zero.
    for (std::size_t i = 10; i < world.size(); ++i) EXPECT_EQ(world[i], i == 188 ? 1 : 0) << i;

    // With id "7", the key starts at byte 2 and is cut so byte 63 stays NUL: the id text, its NUL
    // and the key share the first 64 bytes.
    Bytes long_key = login::build_send_login_info_with_zoning(7, std::string(80, 'k'), false);
    EXPECT_EQ(long_key[62], 'k');
    EXPECT_EQ(long_key[63], 0);
    EXPECT_EQ(long_key[188], 0);
}

TEST(LoginReply, Table) {
    struct Case {
        const char* what;
        Bytes payload;
        std::optional<std::uint32_t> account;  // nullopt: error expected
        std::string key_or_error;
    };
    const std::string acct = std::string("\x40\xe2\x01\x00", 4);  // 123456
    // Plain blocks here hold a status byte, four bytes, a NUL-terminated text, two bytes, the
    // 32-bit account id, and then the key. The key ends at a NUL, after 11 characters, or at the
    // block end. A payload needs the ten header bytes and one whole 8-byte block, so 17 bytes
    // fail. A text with no NUL fails before the account id is reached. Extra bytes short of a
    // block are ignored.
    const Case cases[] = {
        {"17 bytes", Bytes(17, 1), {}, "LoginAccepted truncated"},
        {"rejected", login_reply(std::string(8, '\0')), {}, "server rejected login"},
        {"text runs to the end",
         login_reply(std::string("\1....abcdefghijk", 16)),
         {},
         "LoginAccepted truncated before lsid"},
        {"empty text", login_reply(std::string("\1....\0..", 8) + acct + "KEY\0"), 123456, "KEY"},
        {"named account", login_reply(std::string("\1....bob\0..", 11) + acct + "abc\0zz"), 123456, "abc"},
        {"key without terminator stops at 11", login_reply(std::string("\1....\0..", 8) + acct + "0123456789ABCDEF"),
         123456, "0123456789A"},
        {"key cut at the block end", login_reply(std::string("\1....\0..", 8) + acct + "abcd"), 123456, "abcd"},
        {"trailing partial block ignored",
         concat({login_reply(std::string("\1....\0..", 8) + acct + "KEY\0"), Bytes{1, 2, 3}}), 123456, "KEY"},
        {"account id ending the block", login_reply(std::string("\1....abcd\0..", 12) + acct), 123456, ""},
    };
    for (const Case& c : cases) {
        auto r = login::parse_login_accepted(c.payload, crypto::kBuiltInKey);
        if (!c.account) {
            ASSERT_FALSE(r.ok()) << c.what;
            EXPECT_EQ(r.error(), c.key_or_error) << c.what;
        } else {
            ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
            EXPECT_EQ(r->account_id, *c.account) << c.what;
            EXPECT_EQ(r->session_key, c.key_or_error.substr(0, c.key_or_error.find('\0'))) << c.what;
        }
    }
}

// The 0xAAAAAAAA and 0xBBBBBBBB words and the "x" and "y" texts have no place in LoginServer, so
// the expected values show they are passed over.
Bytes server_record(std::string_view address, std::uint32_t id, std::string_view name, std::uint32_t players) {
    ByteWriter w;
    w.c_string(address).u32(0xAAAAAAAA).u32(id).c_string(name).c_string("x").c_string("y").u32(0xBBBBBBBB).u32(players);
    return w.take();
}

// A list starts with 15 bytes, a NUL-terminated text and the 32-bit count; records follow with no
// length of their own.
Bytes server_list(std::uint32_t count, std::initializer_list<Bytes> records) {
    ByteWriter w;
    w.zeros(15).c_string("motd").u32(count);
    for (const auto& r : records) w.bytes(r);
    return w.take();
}

TEST(ServerList, Table) {
    const Bytes one = server_record("10.1.2.3", 7, "Quorvane Test", 42);
    const Bytes two = server_record("host.example:9001", 8, "Other", 0);
    Bytes cut = two;
    cut.resize(cut.size() - 2);
    using S = login::LoginServer;
    struct Case {
        const char* what;
        Bytes payload;
        std::vector<S> servers;
    };
    // Records are kept while the count allows and each record is whole. A count beyond the data, a
    // cut record or an unterminated address just ends the list. Invalid UTF-8 in a name becomes
    // U+FFFD.
    const Case cases[] = {
        {"two servers",
         server_list(2, {one, two}),
         {{"10.1.2.3", "Quorvane Test", 7, 42}, {"host.example:9001", "Other", 8, 0}}},
        {"claims three, holds two",
         server_list(3, {one, two}),
         {{"10.1.2.3", "Quorvane Test", 7, 42}, {"host.example:9001", "Other", 8, 0}}},
        {"claims four billion", server_list(0xFFFFFFFF, {one}), {{"10.1.2.3", "Quorvane Test", 7, 42}}},
        {"record cut short", server_list(2, {one, cut}), {{"10.1.2.3", "Quorvane Test", 7, 42}}},
        {"address without terminator",
         concat({server_list(2, {one}), text_bytes("abc")}),
         {{"10.1.2.3", "Quorvane Test", 7, 42}}},
        {"zero count ignores records", server_list(0, {one}), {}},
        {"invalid UTF-8 replaced",
         server_list(1, {server_record("h", 1,
                                       "a\xff"
                                       "b",
                                       2)}),
         {{"h",
           "a\xEF\xBF\xBD"
           "b",
           1, 2}}},
    };
    for (const Case& c : cases) {
        auto r = login::parse_server_list(c.payload);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(*r, c.servers) << c.what;
    }

    Bytes no_count = server_list(1, {});
    no_count.resize(no_count.size() - 1);
    // Each of these ends before a whole count: no bytes, 14 bytes, a count one byte short, or 40
    // bytes whose text never ends.
    for (const Bytes& bad : {Bytes{}, Bytes(14, 0), no_count, Bytes(40, 'a')}) {
        auto r = login::parse_server_list(bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "server list truncated");
    }
    // The count exactly at the end: an empty list.
    auto exact = login::parse_server_list(server_list(5, {}));
    ASSERT_TRUE(exact.ok());
    EXPECT_TRUE(exact->empty());
}

TEST(HostFile, ParseTable) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<std::string> host;
    };
    // Header and key names are trimmed and compared without case. Values are trimmed and keep any
    // later '='. An empty host gives way to a later one. A line without '=' ends reading only
    // inside [loginserver].
    const Case cases[] = {
        {"plain", "[LoginServer]\nhost=login.example:5998\n", "login.example:5998"},
        {"spaced header and entry, CRLF", "# note\r\n[ loginserver ]\r\n  Host =  1.2.3.4:5998 \r\n", "1.2.3.4:5998"},
        {"empty value skipped", "[loginserver]\nhost=\nport=1\nHOST=b:1\n", "b:1"},
        {"line without '=' in section ends reading", "[loginserver]\njunk\nhost=a:1\n", std::nullopt},
        {"line without '=' outside is ignored", "junk\n[other]\nmore junk\n[loginserver]\nhost=a:1", "a:1"},
        {"host before any section ignored", "host=a:1\n[loginserver]\n", std::nullopt},
        {"other section after it closes it", "[loginserver]\n[other]\nhost=a:1\n", std::nullopt},
        {"comments inside section", "[loginserver]\n; c\n# d\n\nhost=a:1\n", "a:1"},
        {"value keeps later '='", "[loginserver]\nhost = a=b \n", "a=b"},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(login::parse_ovhost(c.text), c.host) << c.what;
}

void write_file(const std::filesystem::path& p, std::string_view text) {
    // Parent folders are created first so assets/ovhost.txt can land in a fresh folder; binary
    // mode keeps CRLF and raw bytes as given.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(HostFile, SearchesFolderThenAssets) {
    test::TempDir dir;
    const auto root = dir.path();
    EXPECT_FALSE(login::load_ovhost(root));

    write_file(root / "assets" / "ovhost.txt", "[loginserver]\nhost=assets:1\n");
    auto found = login::load_ovhost(root);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->host, "assets:1");
    EXPECT_EQ(found->path, root / "assets" / "ovhost.txt");

    write_file(root / "ovhost.txt", "[loginserver]\nhost=\xff\xfe:1\n");  // not UTF-8: passed over
    EXPECT_EQ(login::load_ovhost(root)->host, "assets:1");
    write_file(root / "ovhost.txt", "[loginserver]\n");  // no host: passed over
    EXPECT_EQ(login::load_ovhost(root)->host, "assets:1");
    // A valid file beside the assets folder is tried first and wins.
    write_file(root / "ovhost.txt", "[loginserver]\nhost=beside:2\n");
    EXPECT_EQ(login::load_ovhost(root)->host, "beside:2");
}

// A host with control characters (a terminal escape, a bell, a NUL) is refused with a warning
// that shows it escaped; the next source is used.
TEST(HostFile, HostsWithControlCharactersAreRefused) {
    test::TempDir dir;
    const auto root = dir.path();
    write_file(root / "assets" / "ovhost.txt", "[loginserver]\nhost=assets:1\n");
    // Each host holds one control character: ESC, BEL, an embedded NUL, a C1 control in UTF-8, and
    // DEL.
    const std::string hosts[] = {std::string("evil\x1b[31m:1"), std::string("bell\a:1"), std::string("nul\0x:1", 7),
                                 std::string("c1\xc2\x9b:1"), std::string("del\x7f:1")};
    for (const auto& host : hosts) {
        write_file(root / "ovhost.txt", "[loginserver]\nhost=" + host + "\n");
        // A fresh capture per host, so each load is expected to log exactly one warning.
        test::LogCapture log("ov_client::net");
        auto found = login::load_ovhost(root);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->host, "assets:1");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].find('\x1b'), std::string::npos);
        EXPECT_EQ(log.lines()[0].find('\0'), std::string::npos);
        EXPECT_EQ(
            log.lines()[0].rfind("warning: login host file \"" + (root / "ovhost.txt").string() + "\": the host ", 0),
            0u)
            << log.lines()[0];
    }
    write_file(root / "ovhost.txt", "[loginserver]\nhost=evil\x1b[31m:1\n");
    test::LogCapture log("ov_client::net");
    login::load_ovhost(root);
    EXPECT_NE(log.lines()[0].find("the host \"evil\\u{1b}[31m:1\" holds control characters and is not used"),
              std::string::npos)
        << log.lines()[0];
}

TEST(LoginEndpoint, OutsideTextIsLoggedEscaped) {
    test::TempDir dir;
    test::LogCapture log("ov_client::net");
    auto e = login::choose_endpoint(dir.path(), "host\x1b]0;title\a:1");
    EXPECT_EQ(e.address, "host\x1b]0;title\a:1");  // used unchanged: connecting fails on its own
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "info: login endpoint: host\\u{1b}]0;title\\u{7}:1 (LOGIN_ADDR override)");
}

TEST(LoginEndpoint, VariableThenHostFileThenBuiltIn) {
    test::TempDir dir;
    {
        auto e = login::choose_endpoint(dir.path(), "   ");  // blank counts as unset
        EXPECT_EQ(e.source, "built-in Vantrel fallback");
        EXPECT_TRUE(e.address.ends_with(":5998"));
    }
    // With no override, the host file comes next, and the reported source is the file's path.
    write_file(dir.path() / "ovhost.txt", "[loginserver]\nhost=file:5998\n");
    {
        auto e = login::choose_endpoint(dir.path(), std::nullopt);
        EXPECT_EQ(e.address, "file:5998");
        EXPECT_EQ(e.source, (dir.path() / "ovhost.txt").string());
    }
    {
        // A non-blank override beats the host file.
        auto e = login::choose_endpoint(dir.path(), " override:1 ");
        EXPECT_EQ(e.address, " override:1 ");  // used unchanged
        EXPECT_EQ(e.source, "LOGIN_ADDR override");
    }
}

}  // namespace
}  // namespace ov
