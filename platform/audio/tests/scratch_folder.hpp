// A private folder of its own under $TMPDIR (or /tmp) for one test's files, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/temporary_folder.hpp"

namespace platform::audio::tests {

class ScratchFolder : public TemporaryFolder {
public:
    ScratchFolder() : TemporaryFolder("platform_audio_test.") {}

    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    std::string file(const std::string& name) const { return (path() / name).string(); }
};

}  // namespace platform::audio::tests
