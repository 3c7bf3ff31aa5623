#include "app/capture/async_segment_file.hpp"

#include "app/capture/segment_file_error.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

namespace quorvane::capture {

AsyncSegmentFile::AsyncSegmentFile(std::filesystem::path path, int sampleRate, int channels,
                                   double bufferSeconds)
    : path_(std::move(path)), sampleRate_(sampleRate), channels_(std::max(channels, 1)) {
    const auto frames = static_cast<size_t>(std::max(1.0, bufferSeconds * std::max(sampleRate, 1)));
    ring_.assign(frames * channels_, 0.0f);
}

AsyncSegmentFile::~AsyncSegmentFile() { dispose(); }

std::unique_ptr<AsyncSegmentFile> AsyncSegmentFile::open(std::filesystem::path path, double sampleRate, int channels) {
    auto file = std::make_unique<AsyncSegmentFile>(std::move(path), static_cast<int>(sampleRate), channels);
    file->create();
    file->prime();
    return file;
}

void AsyncSegmentFile::create() {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw SegmentFileError(path_, -errno);
    SF_INFO info{};
    info.samplerate = sampleRate_;
    info.channels = channels_;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    errno = 0;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
        // The header write's errno says more (a full disk) than the library's code.
        const int systemError = errno;
        const int code = sf_error(nullptr);
        ::close(fd);
        throw SegmentFileError(path_, systemError != 0 ? -systemError : (code != 0 ? code : -1));
    }
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void AsyncSegmentFile::prime() {
    if (writer_.joinable() || !file_) return;
    writer_ = std::thread([this] {
        for (;;) {
            {
                std::unique_lock lock(wakeMutex_);
                wakeUp_.wait_for(lock, std::chrono::milliseconds(50), [this] {
                    return stopping_.load() || head_.load() != tail_.load();
                });
            }
            drain();
            if (stopping_.load() && head_.load() == tail_.load()) return;
        }
    });
}

int32_t AsyncSegmentFile::write(const float* interleaved, int64_t frames) noexcept {
    if (const int32_t error = backgroundError_.load(std::memory_order_relaxed); error != 0) return error;
    if (frames <= 0) return 0;
    const size_t count = static_cast<size_t>(frames) * channels_;
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    if (ring_.size() - (head - tail) < count) return ringOverflow;
    const size_t start = head % ring_.size();
    const size_t first = std::min(count, ring_.size() - start);
    std::copy(interleaved, interleaved + first, ring_.begin() + static_cast<ptrdiff_t>(start));
    std::copy(interleaved + first, interleaved + count, ring_.begin());
    head_.store(head + count, std::memory_order_release);
    wakeUp_.notify_one();
    return 0;
}

void AsyncSegmentFile::drain() {
    size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    while (tail != head) {
        const size_t start = tail % ring_.size();
        // Whole frames only: the ring size is a multiple of the channel count.
        const size_t count = std::min(head - tail, ring_.size() - start);
        const auto frames = static_cast<sf_count_t>(count / channels_);
        if (backgroundError_.load() == 0) {
            errno = 0;
            if (sf_writef_float(file_, ring_.data() + start, frames) != frames) {
                // The failed write(2)'s errno (ENOSPC, EFBIG, EROFS), not the library's code.
                const int systemError = errno;
                backgroundError_.store(systemError != 0 ? -systemError : -EIO);
            }
        }
        tail += count;
        tail_.store(tail, std::memory_order_release);
    }
}

void AsyncSegmentFile::dispose() {
    stopping_.store(true);
    wakeUp_.notify_one();
    if (writer_.joinable()) writer_.join();
    if (file_) {
        drain();
        sf_close(file_);
        file_ = nullptr;
    }
}

}  // namespace quorvane::capture
