#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/types.h>

#include "platform/base/date.hpp"
#include "platform/base/file_descriptor.hpp"

namespace platform {

// A failed file-system operation. what() is "couldn't <operation> <path>: <reason>",
// e.g. "couldn't write /home/a/meta.json: Permission denied"; code() is the errno.
class FileError : public std::runtime_error {
public:
    FileError(std::string_view operation, const std::filesystem::path& path, std::error_code code);
    // With a reason of our own in place of the errno's text.
    FileError(std::string_view operation, const std::filesystem::path& path, std::error_code code, std::string_view reason);
    std::error_code code() const { return code_; }
    const std::filesystem::path& path() const { return path_; }
    // What went wrong, without the operation and path ("No such file or directory").
    const std::string& reason() const { return reason_; }

private:
    std::error_code code_;
    std::filesystem::path path_;
    std::string reason_;
};

// Opens for reading a file that must be a regular file. A named pipe, a device,
// a socket or a folder in its place is refused ("couldn't read <path>: it is a
// named pipe, not a regular file"): it is opened without blocking and checked on
// the opened descriptor, so a folder we did not write can neither hang its
// reader nor feed it without end. Throws FileError.
FileDescriptor openRegularFile(const std::filesystem::path& path);

// The most a text file may hold: a program, a configuration, a vocabulary or a
// tokenizer of a model is at most tens of megabytes.
inline constexpr std::size_t textFileLimit = std::size_t(256) << 20;
// The most any other file of a folder we did not write may hold when it is read whole:
// weights are mapped, not read, and the tables, voices, constants and dictionaries read
// into memory are at most hundreds of megabytes. A vast (sparse) file in one's place would
// otherwise take the machine's memory.
inline constexpr std::size_t wholeFileLimit = std::size_t(2) << 30;

// The whole file, whatever its size (our own files: a recording's documents, the
// preferences). It must still be a regular file, as for openRegularFile: a named
// pipe or a device left in a file's place must neither hang nor flood its reader.
// Throws FileError.
std::string readFile(const std::filesystem::path& path);
// The whole file of a folder we did not write (a model, its configuration, a
// download), which must be a regular file (as openRegularFile) of at most
// maxBytes; a larger one is refused without being read. Throws FileError.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes = wholeFileLimit);
// readRegularFile of a text file, bounded by textFileLimit.
std::string readTextFile(const std::filesystem::path& path);

// Replaces `path` with `bytes` in one step: the bytes go to a hidden temporary
// file in the same folder (created with `mode`, 0600 by default: our files hold
// private data), are flushed to disk, and the temporary file is renamed over
// `path`. A reader sees the old file or the new one, never a part. On failure
// the temporary file is removed, the old file stays and FileError is thrown.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

// Creates the folder and any missing folders above it, each new one with mode
// 0700 whatever the umask. Folders that exist already are left as they are.
// Throws FileError (also when something on the way is not a folder).
void createPrivateDirectories(const std::filesystem::path& path);

// Creates exactly this folder, mode 0700, without creating parents. Throws
// FileError; an existing entry at the path is an error (EEXIST), so two
// callers can never both get the same new folder.
void createPrivateDirectory(const std::filesystem::path& path);

// Where a damaged file is kept aside, beside it, for a person to find and tell
// apart: "Library.sqlite" damaged at 9:05 gives "Library (damaged 2026-12-16
// 09.05.00).sqlite", in local time; " 2", " 3"... follow the time when that name
// is taken. Nothing is created.
std::filesystem::path damagedCopyName(const std::filesystem::path& file, Date when);

}  // namespace platform
