// Another program cutting a file while it is read: once the file's first read is seen, it is cut
// to `keep` bytes from a thread of its own. The read that is seen comes after the reader opened
// the file and took its size, so the reader meets the cut while it reads.
//
//   const test_support::audio::CutOnFirstRead cut(path, 2044);
//   AudioLoader::load16k(path);  // meets the cut
#pragma once

#include <unistd.h>

#include <filesystem>

#include "test_support/files/on_first_read.hpp"

namespace test_support::audio {

class CutOnFirstRead {
public:
    CutOnFirstRead(const std::filesystem::path& path, off_t keep)
        : cut_(path, [path, keep] { (void)::truncate(path.c_str(), keep); }, IN_ACCESS) {}

private:
    files::OnFirstRead cut_;
};

}  // namespace test_support::audio
