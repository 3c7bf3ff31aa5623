#include "platform/ml/file_write_watch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

namespace platform::ml {

namespace {

struct Counts {
    int users = 0;  // watches of one file share its descriptor
    uint64_t writes = 0;
};

struct Events {
    std::mutex mutex;
    int fd = -2;  // -2 not opened yet, -1 none to be had
    uint64_t overflows = 0;
    std::map<int, Counts> watched;

    // Reads what the kernel has queued; the caller holds the mutex.
    void drain() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) ++overflows;
                const auto it = watched.find(e->wd);
                if (it == watched.end()) continue;
                if (e->mask & (IN_MODIFY | IN_CLOSE_WRITE)) ++it->second.writes;
            }
        }
    }
};

Events& events() {
    static Events* all = new Events;  // never destroyed: watches may outlive static destruction
    return *all;
}

}  // namespace

FileWriteWatch::FileWriteWatch(int fd) : fd_(fd) {
    ::fcntl(fd, F_SETSIG, SIGURG);
    Events& all = events();
    std::lock_guard lock(all.mutex);
    if (all.fd == -2) all.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (all.fd < 0) return;
    // The descriptor's own link names the open file, not whatever the path now holds.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int watch = inotify_add_watch(all.fd, self.c_str(), IN_MODIFY | IN_CLOSE_WRITE);
    if (watch < 0) return;
    all.drain();
    Counts& counts = all.watched[watch];
    ++counts.users;
    watch_ = watch;
    writesAtStart_ = counts.writes;
    overflowsAtStart_ = all.overflows;
}

FileWriteWatch::~FileWriteWatch() {
    if (watch_ < 0) return;
    Events& all = events();
    std::lock_guard lock(all.mutex);
    const auto it = all.watched.find(watch_);
    if (it != all.watched.end() && --it->second.users == 0) {
        all.watched.erase(it);
        inotify_rm_watch(all.fd, watch_);
    }
}

FileWriteWatch::Seen FileWriteWatch::seen() const {
    Seen seen;
    if (watch_ < 0) return seen;
    Events& all = events();
    std::lock_guard lock(all.mutex);
    all.drain();
    const Counts& counts = all.watched[watch_];
    seen.written = counts.writes != writesAtStart_;
    seen.lost = all.overflows != overflowsAtStart_;
    return seen;
}

// The kernel grants no read lease while the file is open for writing
// anywhere. The lease is given back at once; a writer opening the file in
// between waits for that, told by a signal whose default is to be ignored
// (the lease's own default would end the process). Where no lease can be had
// (not the user's file, a file system without leases) nothing is known.
bool FileWriteWatch::heldForWriting() const {
    if (::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

}  // namespace platform::ml
