#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/types.h>

#include "platform/base/date.hpp"

namespace platform {

// A failed file-system operation. what() is "couldn't <operation> <path>: <reason>",
// e.g. "couldn't write /home/a/meta.json: Permission denied"; code() is the errno.
class FileError : public std::runtime_error {
public:
    FileError(std::string_view operation, const std::filesystem::path& path, std::error_code code);
    std::error_code code() const { return code_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::error_code code_;
    std::filesystem::path path_;
};

// The whole file. Throws FileError.
std::string readFile(const std::filesystem::path& path);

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
