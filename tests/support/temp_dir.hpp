// A fresh directory under the system temporary folder, removed with its contents.
#pragma once

#include <filesystem>
#include <string_view>

namespace ov::test {

class TempDir {
public:
    explicit TempDir(std::string_view tag = "ov");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace ov::test
