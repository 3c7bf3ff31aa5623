#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Where temporary files go: $TMPDIR when it holds an absolute path, else /tmp.
std::filesystem::path temporaryDirectory();

// A new private (0700) folder under $TMPDIR (or /tmp), removed with its
// content when the object goes away. Named `prefix` + random characters.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix = "quorvane-");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace platform
