#include "kestrune/shared/audio_stream.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "kestrune/shared/app_logger.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune {
namespace {

// Halves away from zero.
std::int64_t rounded(double value) { return std::int64_t(std::llround(value)); }

void lowerThreadPriority(TaskPriority priority) {
    int nice = 0;
    switch (priority) {
    case TaskPriority::background: nice = 10; break;
    case TaskPriority::utility:
    case TaskPriority::low: nice = 5; break;
    default: return;  // raising it needs privileges we do not ask for
    }
    ::setpriority(PRIO_PROCESS, ::gettid(), nice);
}

// The worker of one asynchronous binding: its chunks in the order they were written, one after
// another on a thread of its own. The thread is not joined (a callback may unbind or drop the
// stream itself): it ends once the binding is gone and the chunks still queued are delivered.
class SerialWorker {
public:
    SerialWorker(std::optional<TaskPriority> priority, AudioStream::AsyncCallback callback)
        : queue_(std::make_shared<Queue>()) {
        std::thread([queue = queue_, priority, callback = std::move(callback)] {
            if (priority) lowerThreadPriority(*priority);
            while (auto chunk = queue->next()) {
                try {
                    callback(std::move(chunk->chunk), chunk->chunkStartTime);
                } catch (const std::exception& error) {
                    logger().error(std::string("Asynchronous chunk callback failed: ") + error.what());
                } catch (...) {
                    logger().error("Asynchronous chunk callback failed with an unknown error");
                }
            }
        }).detach();
    }
    ~SerialWorker() { queue_->close(); }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void enqueue(std::vector<float> chunk, double start) { queue_->push({std::move(chunk), start}); }

private:
    class Queue {
    public:
        void push(AudioStream::Chunk chunk) {
            {
                std::lock_guard guard(lock_);
                chunks_.push_back(std::move(chunk));
            }
            changed_.notify_one();
        }
        void close() {
            {
                std::lock_guard guard(lock_);
                closed_ = true;
            }
            changed_.notify_one();
        }
        // The next chunk; nothing once closed and empty.
        std::optional<AudioStream::Chunk> next() {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [this] { return closed_ || !chunks_.empty(); });
            if (chunks_.empty()) return std::nullopt;
            AudioStream::Chunk chunk = std::move(chunks_.front());
            chunks_.pop_front();
            return chunk;
        }

    private:
        std::mutex lock_;
        std::condition_variable changed_;
        std::deque<AudioStream::Chunk> chunks_;
        bool closed_ = false;
    };

    static const AppLogger& logger() {
        static const AppLogger instance("AudioStream");
        return instance;
    }

    std::shared_ptr<Queue> queue_;
};

}  // namespace

const char* AudioStreamError::what() const noexcept {
    switch (kind_) {
    case Kind::bufferTooSmall: return "The operation couldn't be completed. (AudioStreamError error 0.)";
    case Kind::invalidChunkSkip: return "The operation couldn't be completed. (AudioStreamError error 1.)";
    case Kind::invalidChunkDuration: return "The operation couldn't be completed. (AudioStreamError error 2.)";
    }
    return "";
}

AudioStream::AudioStream(double chunkDuration, std::optional<double> chunkSkip, double streamStartTime,
                         AudioStreamChunkingStrategy chunkingStrategy, AudioStreamStartupStrategy startupStrategy,
                         double sampleRate, std::optional<double> bufferCapacitySeconds)
    : sampleRate_(sampleRate),
      chunkDuration_(chunkDuration),
      chunkSkip_(chunkSkip.value_or(chunkDuration)),
      chunkSize_(rounded(chunkDuration * sampleRate)),
      skipSize_(rounded(chunkSkip_ * sampleRate)),
      chunkingStrategy_(chunkingStrategy),
      converter_(platform::audio::AudioFormat{sampleRate, 1}, false) {
    if (chunkSize_ < 1) throw AudioStreamError(AudioStreamError::Kind::invalidChunkDuration);
    if (skipSize_ < 1 || skipSize_ > chunkSize_) throw AudioStreamError(AudioStreamError::Kind::invalidChunkSkip);
    const std::int64_t capacity = rounded(sampleRate * bufferCapacitySeconds.value_or(chunkDuration_ + chunkSkip_));
    if (capacity < chunkSize_) throw AudioStreamError(AudioStreamError::Kind::bufferTooSmall);
    buffer_.assign(std::size_t(capacity), 0.0f);

    switch (startupStrategy) {
    case AudioStreamStartupStrategy::startSilent:
        writeIndex_ = chunkSize_ - skipSize_;
        temporaryChunkSize_ = chunkSize_;
        bufferStartTime_ = streamStartTime - (chunkDuration_ - chunkSkip_);
        break;
    case AudioStreamStartupStrategy::rampUpChunkSize:
        temporaryChunkSize_ = skipSize_;
        bufferStartTime_ = streamStartTime;
        break;
    case AudioStreamStartupStrategy::waitForFullChunk:
        temporaryChunkSize_ = chunkSize_;
        bufferStartTime_ = streamStartTime;
        break;
    }
}

double AudioStream::bufferStartTime() const {
    std::shared_lock lock(queue_);
    return bufferStartTime_;
}

void AudioStream::write(std::span<const float> samples, std::optional<double> atTime) {
    writeContiguousSamples(samples, atTime);
}

void AudioStream::write(const platform::audio::PcmBuffer& buffer, std::optional<double> atTime) {
    const std::vector<float> samples = converter_.resampleBuffer(buffer);
    writeContiguousSamples(samples, atTime);
}

void AudioStream::write(const platform::audio::SampleBuffer& sampleBuffer, std::optional<double> atTime) {
    const std::vector<float> samples = converter_.resampleSampleBuffer(sampleBuffer);
    writeContiguousSamples(samples, atTime);
}

void AudioStream::writeContiguousSamples(std::span<const float> samples, std::optional<double> atTime) {
    const auto n = std::int64_t(samples.size());
    if (n == 0) return;
    {
        std::unique_lock lock(queue_);
        if (atTime) {
            const std::int64_t end = rounded(*atTime * sampleRate_);
            const std::int64_t here = rounded(bufferStartTime_ * sampleRate_) + writeIndex_ + n;
            const std::int64_t gap = end - here;
            if (gap >= 1) {
                appendZeros(gap, n);
            } else if (gap < 0) {
                writeIndex_ += gap;
                if (writeIndex_ < 0) {
                    bufferStartTime_ += double(writeIndex_) / sampleRate_;
                    writeIndex_ = 0;
                }
            }
        }
        append(samples.data(), n);
    }
    // Delivery, outside the lock: the whole block is buffered before the first chunk goes out.
    while (true) {
        const Callback callback = currentCallback();
        if (!callback || !hasNewChunk()) return;
        std::optional<Chunk> chunk = readChunkIfAvailable();
        if (!chunk) return;
        callback(std::move(chunk->chunk), chunk->chunkStartTime);
    }
}

std::int64_t AudioStream::prepareToAppendAndReturnNumAdded(std::int64_t count, std::int64_t cap,
                                                           std::int64_t target) {
    std::int64_t newEnd = writeIndex_ + count;
    if (newEnd > cap) {
        forgetOldest(newEnd - target);
        newEnd = target;
    }
    if (newEnd < 1) {
        writeIndex_ = newEnd;
        return 0;
    }
    if (writeIndex_ < 0) {
        // The first -writeIndex incoming samples fall before the retained window.
        const std::int64_t kept = count + writeIndex_;
        writeIndex_ = 0;
        return kept;
    }
    return count;
}

void AudioStream::append(const float* samples, std::int64_t count) {
    const std::int64_t capacity = this->capacity();
    const std::int64_t target =
        chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip ? capacity : temporaryChunkSize_;
    const std::int64_t k = prepareToAppendAndReturnNumAdded(count, capacity, target);
    if (k < 1) return;
    std::memcpy(buffer_.data() + writeIndex_, samples + (count - k), std::size_t(k) * sizeof(float));
    writeIndex_ += k;
}

void AudioStream::appendZeros(std::int64_t count, std::int64_t beforeAdding) {
    const std::int64_t capacity = this->capacity();
    const std::int64_t base =
        chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip ? capacity : temporaryChunkSize_;
    const std::int64_t k = prepareToAppendAndReturnNumAdded(count, capacity - beforeAdding, base - beforeAdding);
    if (k < 1) return;
    std::fill_n(buffer_.begin() + writeIndex_, k, 0.0f);
    writeIndex_ += k;
}

void AudioStream::forgetOldest(std::int64_t count) {
    if (count < writeIndex_)
        std::memmove(buffer_.data(), buffer_.data() + count, std::size_t(writeIndex_ - count) * sizeof(float));
    writeIndex_ -= count;
    bufferStartTime_ += double(count) / sampleRate_;
}

bool AudioStream::hasNewChunk() const {
    std::shared_lock lock(queue_);
    return writeIndex_ >= temporaryChunkSize_;
}

std::optional<AudioStream::Chunk> AudioStream::readChunkIfAvailable() {
    std::unique_lock lock(queue_);
    return takeChunk();
}

std::optional<AudioStream::Chunk> AudioStream::takeChunk() {
    if (writeIndex_ < temporaryChunkSize_) return std::nullopt;
    Chunk taken;
    if (chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip) {
        taken.chunk.assign(buffer_.begin(), buffer_.begin() + temporaryChunkSize_);
        taken.chunkStartTime = bufferStartTime_;
        if (temporaryChunkSize_ == chunkSize_)
            forgetOldest(skipSize_);
        else
            temporaryChunkSize_ = std::min(chunkSize_, temporaryChunkSize_ + skipSize_);
    } else {
        const std::int64_t start = writeIndex_ - temporaryChunkSize_;
        taken.chunk.assign(buffer_.begin() + start, buffer_.begin() + writeIndex_);
        taken.chunkStartTime = bufferStartTime_ + double(start) / sampleRate_;
        if (temporaryChunkSize_ == chunkSize_)
            forgetOldest(writeIndex_ - (chunkSize_ - skipSize_));
        else
            temporaryChunkSize_ = std::min(chunkSize_, temporaryChunkSize_ + skipSize_);
    }
    return taken;
}

AudioStream::Callback AudioStream::currentCallback() const {
    std::shared_lock lock(queue_);
    return callback_;
}

void AudioStream::bind(Callback callback) { platform::lockedStore(queue_, callback_, std::move(callback)); }

void AudioStream::bind(std::optional<TaskPriority> priority, AsyncCallback callback) {
    auto worker = std::make_shared<SerialWorker>(priority, std::move(callback));
    bind(Callback([worker](std::vector<float> chunk, double start) { worker->enqueue(std::move(chunk), start); }));
}

void AudioStream::unbind() {
    std::unique_lock lock(queue_);
    callback_ = nullptr;
}

}  // namespace kestrune
