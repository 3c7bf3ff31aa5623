// Another program cutting a file while it is read: once the file's first read is seen, it is cut
// to `keep` bytes from a thread of its own. The read that is seen comes after the reader opened
// the file and took its size, so the reader meets the cut while it reads.
//
//   const test_support::audio::CutOnFirstRead cut(path, 2044);
//   AudioLoader::load16k(path);  // meets the cut
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace test_support::audio {

class CutOnFirstRead {
public:
    CutOnFirstRead(const std::filesystem::path& path, off_t keep)
        : events_(inotify_init1(IN_CLOEXEC)), stop_(eventfd(0, EFD_CLOEXEC)) {
        if (events_ < 0 || stop_ < 0 || inotify_add_watch(events_, path.c_str(), IN_ACCESS) < 0)
            throw std::runtime_error("cannot watch " + path.string());
        cutter_ = std::thread([this, path, keep] {
            pollfd fds[2] = {{events_, POLLIN, 0}, {stop_, POLLIN, 0}};
            while (::poll(fds, 2, -1) < 0) {
            }
            if (fds[0].revents & POLLIN) (void)::truncate(path.c_str(), keep);
        });
    }
    ~CutOnFirstRead() {
        const std::uint64_t one = 1;
        (void)::write(stop_, &one, sizeof one);
        cutter_.join();
        ::close(events_);
        ::close(stop_);
    }
    CutOnFirstRead(const CutOnFirstRead&) = delete;
    CutOnFirstRead& operator=(const CutOnFirstRead&) = delete;

private:
    int events_;
    int stop_;
    std::thread cutter_;
};

}  // namespace test_support::audio
