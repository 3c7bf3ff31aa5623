// Lets a test of a refused write run as root. Root writes into a folder whose
// write bits are off through CAP_DAC_OVERRIDE (and reads through
// CAP_DAC_READ_SEARCH, chmods through CAP_FOWNER); while a WithoutFileRights
// lives, the calling thread has none of the three in its effective set, so the
// ordinary permission checks apply to it as to any user. Capabilities are per
// thread: the write under test must run on the thread that made the guard.
//
//     const test_support::WithoutFileRights asUser;
//     if (asUser.writesIntoReadOnlyFolders()) GTEST_SKIP() << "...";
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

class WithoutFileRights {
public:
    WithoutFileRights() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        constexpr unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        lowered[0].effective &= ~mask;
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutFileRights() {
        if (lowered_) syscall(SYS_capset, &header_, saved_);
    }
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

    // Whether this thread can still create a file in a folder without write
    // bits (a container that keeps the rights some other way).
    bool writesIntoReadOnlyFolders() const {
        std::string pattern = (std::filesystem::temp_directory_path() / "read-only-probe-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return true;
        const std::filesystem::path folder = pattern;
        ::chmod(folder.c_str(), 0500);
        const std::string file = (folder / "probe").string();
        const int descriptor = ::open(file.c_str(), O_CREAT | O_WRONLY, 0600);
        if (descriptor >= 0) {
            ::close(descriptor);
            ::unlink(file.c_str());
        }
        ::chmod(folder.c_str(), 0700);
        ::rmdir(folder.c_str());
        return descriptor >= 0;
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace test_support
