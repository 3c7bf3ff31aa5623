#pragma once
// Where a fuzzer writes the files it reads back: a private folder of its own
// process, made on first use and removed with everything in it at exit, so
// repeated runs leave nothing behind.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support::fuzz {

inline const std::filesystem::path& scratchFolder() {
    // A pointer never freed: the exit handler may run after static destructors.
    static const std::filesystem::path* folder = [] {
        // In memory where the machine has it: the readers under test write their files
        // atomically, and a flush to disk for every input would be most of a fuzzer's time.
        std::string pattern = "/dev/shm/quorvane-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            pattern = (std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();  // mkdtemp makes it 0700
        }
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

}  // namespace test_support::fuzz
