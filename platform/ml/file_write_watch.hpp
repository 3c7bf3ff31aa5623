#pragma once
// Sees writes to an open file through any of its names.
//
// fstat cannot tell a second name made for a file (a hard link, which leaves
// its contents as they were) from that link followed by a write through it
// and the modification time set back: both move only the change time and the
// link count. The kernel's file events are tied to the file itself, not to a
// name, so they can: a write or a cut through any name, or the close of a
// writer (one that wrote through a shared mapping, which raises no event of
// its own, until then). A writer that holds it open, through a descriptor or
// a shared writable mapping, is seen by asking the kernel for a read lease for
// a moment: none is granted while the file is open for writing anywhere. That
// needs the file to be the user's own (or the right to lease), on a file
// system that grants leases; elsewhere the writer is seen at its close. One
// inotify instance serves the process (instances per user are few); where
// there is none, the watch sees nothing and fstat alone answers.
#include <cstdint>

namespace platform::ml {

class FileWriteWatch {
public:
    // Watches the file open on fd from now on.
    explicit FileWriteWatch(int fd);
    ~FileWriteWatch();
    FileWriteWatch(const FileWriteWatch&) = delete;
    FileWriteWatch& operator=(const FileWriteWatch&) = delete;

    struct Seen {
        bool written = false;   // written to, cut, or closed after being opened for writing
        bool lost = false;      // the event queue overflowed: some events are unknown
    };
    // What happened to the file since the watch began.
    Seen seen() const;
    // Whether the file is open for writing right now, by any process; false
    // where no lease can be had. Two system calls.
    bool heldForWriting() const;

private:
    int fd_ = -1;
    int watch_ = -1;
    uint64_t writesAtStart_ = 0, overflowsAtStart_ = 0;
};

}  // namespace platform::ml
