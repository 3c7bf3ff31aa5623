#pragma once
// Keeps a read-only file mapping from killing the process when the file is
// cut short under it (another program copying a folder over a loaded model).
//
// Reading a mapped page past the file's new end raises SIGBUS. Unwinding out
// of a signal handler through the interpreter's kernels and worker threads is
// not safe, so the handler does the one thing that is: it maps zero pages over
// the whole guarded range and returns, the read resumes and sees zeros, and
// the range is marked. The owner then refuses what was computed from it
// (BlobFile::checkUnchanged): no crash and no silent wrong result.
// A SIGBUS at any other address goes to the handler that was there before.
#include <cstddef>

namespace platform::ml {

class MappedFileGuard {
public:
    // Guards [begin, begin + bytes), a mapping that stays until the guard goes.
    MappedFileGuard(const void* begin, size_t bytes);
    ~MappedFileGuard();
    MappedFileGuard(const MappedFileGuard&) = delete;
    MappedFileGuard& operator=(const MappedFileGuard&) = delete;

    // Whether a read past the file's end was answered with zeros.
    bool faulted() const;

private:
    int slot_ = -1;  // -1: every slot was taken, the range goes unguarded
};

}  // namespace platform::ml
