#include "common/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace ov::read_file {
namespace {

TEST(ReadFile, ReadsRegularFilesWithinTheBoundOnly) {
    test::TempDir dir;
    std::ofstream(dir / "a.txt") << "hello";
    EXPECT_EQ(whole((dir / "a.txt").string(), 5, "big").value(), "hello");
    EXPECT_EQ(bytes((dir / "a.txt").string(), 5, "big").value(), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(whole((dir / "a.txt").string(), 4, "big").error(), "big");
    EXPECT_EQ(whole((dir / "none").string(), 4, "big").error(), "No such file or directory");
    EXPECT_EQ(whole(dir.path().string(), 4, "big").error(), "Is a directory");
    // A FIFO without a writer would block a plain open and read forever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(whole((dir / "fifo").string(), 4, "big").error(), "not a regular file");
    // Files whose size the system does not know beforehand are still held to the bound.
    EXPECT_EQ(whole("/proc/self/maps", 16, "big").error(), "big");
    EXPECT_FALSE(whole("/proc/self/status", 1 << 20, "big").value().empty());
}

}  // namespace
}  // namespace ov::read_file
