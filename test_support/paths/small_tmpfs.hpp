#pragma once

// A real file system of a few hundred kilobytes, for tests of what a full disk
// does: a tmpfs mounted on a private temporary folder and unmounted (lazily, so
// an open file cannot keep it) when the object goes. Mounting needs root; where
// the test runs without it, mounted() is false and says why.
//
// Example:
//   test_support::SmallTmpfs disk(512 * 1024);
//   if (!disk.mounted()) GTEST_SKIP() << disk.why();
//   record into disk.path() until the writes fail

#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/temporary_folder.hpp"

namespace test_support {

class SmallTmpfs {
public:
    // Mounted on a folder of its own, or over `at` (an existing folder, whose
    // content it hides until it goes).
    explicit SmallTmpfs(std::size_t bytes, std::filesystem::path at = {})
        : mountPoint_(at.empty() ? folder_.path() : std::move(at)) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::string("can't mount a tmpfs here (root is needed): ") + std::strerror(errno);
        }
    }
    ~SmallTmpfs() { unmount(); }
    // Early, for a test that goes on with the folder underneath.
    void unmount() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // Makes the whole disk read-only, as a folder on a read-only mount is (root
    // writes past a folder's mode bits, not past this). False when that failed.
    bool makeReadOnly() {
        return mounted_ && ::mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return mountPoint_; }

private:
    platform::TemporaryFolder folder_{"quorvane-tmpfs-"};
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace test_support
