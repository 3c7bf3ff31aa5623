#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.hpp"

namespace quorvane::diagnostics {

// A plain-text copy of every application log line in the user's log folder,
// kept below `maxBytes` per file by rotating "Quorvane.log" into
// "Quorvane.1.log", "Quorvane.2.log", ... (`fileCount` files in all). Lines are
// formatted on the caller's thread and written in order on the log's own
// serial queue; a line that cannot be written is dropped and the next one
// retries. Nothing here reports a failure. Files are 0600 in a 0700 folder.
class FileLog {
public:
    static constexpr std::string_view queueLabel = "app.quorvane.file-log";

    // Touches no file: the folder and the current file are made by the first line.
    FileLog(std::filesystem::path directory, std::uint64_t maxBytes, int fileCount);
    // Writes every queued line, then stops the queue.
    ~FileLog();
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

    // The process's file log, made on first use: absent under a test host,
    // otherwise over defaultDirectory() with 1,000,000 bytes and 3 files.
    static std::shared_ptr<FileLog> shared();
    // $XDG_STATE_HOME/Quorvane/logs, computed on each use.
    static std::filesystem::path defaultDirectory();

    // "2026-12-15T06:55:03.123Z notice [app] quit\n": UTC, milliseconds, the
    // message unchanged (a line break in it stays).
    static std::string line(std::string_view level, std::string_view category, std::string_view message,
                            platform::Date date);

    // Formats the line here and queues its write; never waits for the disk.
    void append(std::string_view level, std::string_view category, std::string_view message, platform::Date date);
    // Waits until every line queued before it is written, then syncs the file to disk.
    void flush();
    // After a flush: the log files that exist, current first.
    std::vector<std::filesystem::path> files();

    const std::filesystem::path& directory() const { return directory_; }
    std::uint64_t maxBytes() const { return maxBytes_; }
    int fileCount() const { return fileCount_; }

private:
    class Queue;

    // These run on the queue only.
    void write(const std::string& line);
    void open();
    void rotate();
    void closeHandle();

    std::filesystem::path fileURL(int index) const;

    const std::filesystem::path directory_;
    const std::uint64_t maxBytes_;
    const int fileCount_;
    int handle_ = -1;
    std::uint64_t size_ = 0;
    std::unique_ptr<Queue> queue_;  // last: it stops before the fields it uses go away
};

}  // namespace quorvane::diagnostics
