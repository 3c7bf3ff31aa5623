// Another program changing a model folder while it loads: once `watched` has been read and
// closed, `change` runs on a thread of its own, while the reader goes on to its next file. An
// update that moves a folder into place is such a change. With `event` IN_ACCESS the change
// runs at the first read instead, while the reader is still inside the file.
//
//   {
//       const test_support::files::OnFirstRead update(live / "metadata.json", [&] { exchangeFolders(next, live); });
//       load(live);  // meets the other folder after its metadata
//   }  // the change has run or, if the file was never read, never will
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace test_support::files {

class OnFirstRead {
public:
    OnFirstRead(const std::filesystem::path& watched, std::function<void()> change, std::uint32_t event = IN_CLOSE_NOWRITE)
        : events_(inotify_init1(IN_CLOEXEC)), stop_(eventfd(0, EFD_CLOEXEC)) {
        if (events_ < 0 || stop_ < 0 || inotify_add_watch(events_, watched.c_str(), event) < 0)
            throw std::runtime_error("cannot watch " + watched.string());
        changer_ = std::thread([this, change = std::move(change)] {
            pollfd fds[2] = {{events_, POLLIN, 0}, {stop_, POLLIN, 0}};
            while (::poll(fds, 2, -1) < 0) {
            }
            if (fds[0].revents & POLLIN) change();
        });
    }
    ~OnFirstRead() {
        const std::uint64_t one = 1;
        (void)::write(stop_, &one, sizeof one);
        changer_.join();
        ::close(events_);
        ::close(stop_);
    }
    OnFirstRead(const OnFirstRead&) = delete;
    OnFirstRead& operator=(const OnFirstRead&) = delete;

private:
    int events_;
    int stop_;
    std::thread changer_;
};

// Swaps two folders in one step, so that every read after it meets the other folder whole.
inline void exchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b) {
    (void)::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

}  // namespace test_support::files
