#include "app/diagnostics/file_log.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "app/diagnostics/test_host.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::diagnostics {

// A serial queue: one thread runs the submitted work items in submission order.
class FileLog::Queue {
public:
    Queue() : thread_([this] { run(); }) {}

    ~Queue() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void async(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    // Runs `work` after everything queued before it and waits for it.
    void sync(std::function<void()> work) {
        if (std::this_thread::get_id() == thread_.get_id()) {
            work();  // waiting for ourselves would never end
            return;
        }
        std::promise<void> done;
        async([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "file-log");  // queueLabel is longer than a thread name may be
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
                if (work_.empty()) return;  // stopping, and everything queued is done
                work = std::move(work_.front());
                work_.pop_front();
            }
            work();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the fields above exist
};

FileLog::FileLog(std::filesystem::path directory, std::uint64_t maxBytes, int fileCount)
    : directory_(std::move(directory)),
      maxBytes_(maxBytes),
      fileCount_(fileCount < 1 ? 1 : fileCount),
      queue_(std::make_unique<Queue>()) {}

FileLog::~FileLog() {
    queue_.reset();
    closeHandle();
}

std::shared_ptr<FileLog> FileLog::shared() {
    static const std::shared_ptr<FileLog> instance =
        isTestHost() ? nullptr : std::make_shared<FileLog>(defaultDirectory(), 1'000'000, 3);
    return instance;
}

std::filesystem::path FileLog::defaultDirectory() { return platform::xdg::logsFolder(); }

std::string FileLog::line(std::string_view level, std::string_view category, std::string_view message,
                          platform::Date date) {
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(date);
    const auto seconds = floor<std::chrono::seconds>(milliseconds);
    std::string stamp = platform::formatIso8601(seconds);  // "...:03Z"
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>((milliseconds - seconds).count()));
    stamp.insert(stamp.size() - 1, fraction);

    std::string text;
    text.reserve(stamp.size() + level.size() + category.size() + message.size() + 6);
    text.append(stamp).append(" ").append(level).append(" [").append(category).append("] ");
    text.append(message).append("\n");
    return text;
}

void FileLog::append(std::string_view level, std::string_view category, std::string_view message,
                     platform::Date date) {
    queue_->async([this, text = line(level, category, message, date)] { write(text); });
}

void FileLog::flush() {
    queue_->sync([this] {
        if (handle_ >= 0) ::fsync(handle_);
    });
}

std::vector<std::filesystem::path> FileLog::files() {
    flush();
    std::vector<std::filesystem::path> existing;
    for (int index = 0; index < fileCount_; ++index) {
        std::error_code ignored;
        if (std::filesystem::exists(fileURL(index), ignored)) existing.push_back(fileURL(index));
    }
    return existing;
}

std::filesystem::path FileLog::fileURL(int index) const {
    return directory_ / (index == 0 ? std::string("Quorvane.log") : "Quorvane." + std::to_string(index) + ".log");
}

void FileLog::open() {
    try {
        platform::createPrivateDirectories(directory_);
    } catch (const platform::FileError&) {
        // The open below fails too, and the line is dropped.
    }
    // Appends to the file of an earlier run; never follows a link planted in its place.
    handle_ = ::open(fileURL(0).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle_ < 0) {
        size_ = 0;
        return;
    }
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void FileLog::closeHandle() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

void FileLog::rotate() {
    closeHandle();
    std::error_code ignored;
    std::filesystem::remove(fileURL(fileCount_ - 1), ignored);
    for (int index = fileCount_ - 2; index >= 0; --index) {
        std::filesystem::rename(fileURL(index), fileURL(index + 1), ignored);
    }
}

void FileLog::write(const std::string& text) {
    if (handle_ < 0) open();
    if (size_ >= 1 && size_ + text.size() > maxBytes_) {
        rotate();
        open();
    }
    if (handle_ < 0) return;

    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(handle_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            closeHandle();  // the line is lost; the next one reopens the file
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    size_ += text.size();
}

}  // namespace quorvane::diagnostics
