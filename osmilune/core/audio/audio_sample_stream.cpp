#include "osmilune/core/audio/audio_sample_stream.hpp"

namespace osmilune {

AudioSampleStream::~AudioSampleStream() = default;

std::optional<std::vector<float>> AudioSampleStream::next() {
    std::unique_lock guard(lock_);
    ready_.wait(guard, [&] { return !buffers_.empty() || finished_; });
    if (!buffers_.empty()) {
        std::vector<float> samples = std::move(buffers_.front());
        buffers_.pop_front();
        return samples;
    }
    if (error_) std::rethrow_exception(error_);
    return std::nullopt;
}

void AudioSampleStream::cancel() {
    {
        std::lock_guard guard(lock_);
        finished_ = true;
        buffers_.clear();
    }
    ready_.notify_all();
    terminate();
}

void AudioSampleStream::yield(std::vector<float> samples) {
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
        buffers_.push_back(std::move(samples));
    }
    ready_.notify_all();
}

void AudioSampleStream::finish(std::exception_ptr error) {
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
        finished_ = true;
        error_ = error;
    }
    ready_.notify_all();
    terminate();
}

void AudioSampleStream::setTerminationHandler(std::function<void()> handler) {
    std::lock_guard guard(lock_);
    onTermination_ = std::move(handler);
}

void AudioSampleStream::terminate() {
    std::function<void()> handler;
    {
        std::lock_guard guard(lock_);
        handler = std::move(onTermination_);
        onTermination_ = nullptr;
    }
    if (handler) handler();
}

}  // namespace osmilune
