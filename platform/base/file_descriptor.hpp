#pragma once

#include <string_view>
#include <system_error>

namespace platform {

// errno of the system call that just failed, as an error code for FileError.
std::error_code lastError();

// Owns an open file descriptor and closes it when it goes; a negative one is none.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Gives the descriptor up to a new owner (fdopen) without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, reporting the error close() may carry for buffered writes.
    bool close();

private:
    int fd_;
};

// Writes all of `bytes`, resuming after interruptions and short writes.
// False on failure, with errno telling why.
bool writeAll(int fd, std::string_view bytes);

}  // namespace platform
