// The shared ASCII rules and whole-buffer file writing.
#include "common/ascii.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/file_write.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;

// Only A to Z are folded, so the two UTF-8 bytes of É pass through unchanged. iequals also needs
// equal lengths, so "host" and "hosts" differ.
TEST(Ascii, FoldsOnlyAsciiLettersAndTrimsOnlyAsciiSpace) {
    EXPECT_EQ(ascii::to_lower("QuOr\xC3\x89Vane"), "quor\xC3\x89vane");  // É stays as it is
    EXPECT_TRUE(ascii::iequals("ZONE_Host", "zone_host"));
    EXPECT_FALSE(ascii::iequals("host", "hosts"));
    // Space, tab, CR, LF, vertical tab and form feed are stripped from both ends; inner spaces and
    // the UTF-8 no-break space stay.
    EXPECT_EQ(ascii::trim(" \t\r\n\v\fx y\f "), "x y");
    EXPECT_EQ(ascii::trim("\xC2\xA0x"), "\xC2\xA0x");  // no-break space is not ASCII space
    EXPECT_TRUE(ascii::blank(" \t"));
    EXPECT_FALSE(ascii::blank(" a "));
}

TEST(FileWrite, WritesEveryByteOrReportsTheError) {
    test::TempDir dir;
    const auto path = dir.path() / "out.bin";
    // 200000 bytes of the pattern i * 7 mod 256, so a lost or shifted block changes the text read
    // back.
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // O_EXCL makes the file new, so what is read back holds only this write.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Success returns 0.
    EXPECT_EQ(file::write_all_and_close(fd, bytes), 0);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream back;
    back << in.rdbuf();
    EXPECT_EQ(back.str(), std::string(bytes.begin(), bytes.end()));

    const int read_only = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(read_only, 0);
    // A failure comes back as its errno value: writing to a read-only descriptor gives EBADF.
    EXPECT_EQ(file::write_all_and_close(read_only, bytes), EBADF);
}

}  // namespace
