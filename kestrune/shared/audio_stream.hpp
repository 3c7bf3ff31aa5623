// Thread-safe chunker for live audio. A producer writes mono samples (or whole PCM or captured
// sample buffers) in pieces of any size, optionally stamped with the stream time just past the
// block's last sample; the stream cuts them into chunks of `chunkDuration` whose starts are
// `chunkSkip` apart, each with the stream time of its first sample. Consumers pull chunks or
// bind a callback that the writing thread calls for every chunk that becomes ready.
//
//   kestrune::AudioStream stream(1.0, 0.5, 0.0, kestrune::AudioStreamChunkingStrategy::useFixedSkip,
//                                kestrune::AudioStreamStartupStrategy::startSilent);
//   stream.bind([&](std::vector<float> chunk, double start) { recognise(chunk, start); });
//   stream.write(samples);
//
// Any thread may call anything. Callbacks run outside the stream's lock, so they may pull,
// bind or unbind themselves.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>
#include <vector>

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/sample_buffer.hpp"

namespace kestrune {

enum class AudioStreamChunkingStrategy : std::uint8_t {
    useFixedSkip,   // every hop is delivered; overflow forgets only what it must
    useMostRecent,  // only the newest audio is delivered
};

enum class AudioStreamStartupStrategy {
    startSilent,       // as if chunkSize - skipSize zeros preceded the stream
    rampUpChunkSize,   // chunks of skipSize, 2 x skipSize, ... up to chunkSize, all from the start
    waitForFullChunk,  // nothing until chunkSize samples arrived
};

class AudioStreamError : public std::exception {
public:
    enum class Kind { bufferTooSmall, invalidChunkSkip, invalidChunkDuration };

    explicit AudioStreamError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    bool operator==(const AudioStreamError& other) const { return kind_ == other.kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

// Scheduling hint for the threads of `bind(priority, ...)`; lower ones run at a higher nice value.
enum class TaskPriority { background, utility, low, medium, high, userInitiated };

class AudioStream {
public:
    // Called on the writer's thread for each ready chunk; may throw (the write rethrows it).
    using Callback = std::function<void(std::vector<float> chunk, double chunkStartTime)>;
    // Called for each chunk, in order, on the binding's own thread; an exception it throws is
    // logged and the next chunk delivered.
    using AsyncCallback = std::function<void(std::vector<float> chunk, double chunkStartTime)>;

    struct Chunk {
        std::vector<float> chunk;
        double chunkStartTime;
    };

    // Absent `chunkSkip`: equal to `chunkDuration` (no overlap). Absent capacity: chunkDuration +
    // chunkSkip seconds. Throws AudioStreamError (invalidChunkDuration, invalidChunkSkip,
    // bufferTooSmall, tested in that order).
    AudioStream(double chunkDuration, std::optional<double> chunkSkip, double streamStartTime,
                AudioStreamChunkingStrategy chunkingStrategy, AudioStreamStartupStrategy startupStrategy,
                double sampleRate = ASRConstants::sampleRate,
                std::optional<double> bufferCapacitySeconds = std::nullopt);
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    double sampleRate() const { return sampleRate_; }
    double chunkDuration() const { return chunkDuration_; }
    double chunkSkip() const { return chunkSkip_; }
    std::int64_t chunkSize() const { return chunkSize_; }
    std::int64_t skipSize() const { return skipSize_; }
    std::int64_t capacity() const { return std::int64_t(buffer_.size()); }
    AudioStreamChunkingStrategy chunkingStrategy() const { return chunkingStrategy_; }
    double chunkOverlap() const { return chunkDuration_ - chunkSkip_; }
    std::int64_t overlapSize() const { return chunkSize_ - skipSize_; }
    double bufferStartTime() const;

    // `atTime`: the stream time in seconds just past the block's last sample. Gaps are filled
    // with silence, overlaps overwrite the newest samples. Buffer forms convert first (a
    // converter error is rethrown before anything is written); a callback's error is rethrown
    // after the whole block was buffered.
    void write(std::span<const float> samples, std::optional<double> atTime = std::nullopt);
    void write(const platform::audio::PcmBuffer& buffer, std::optional<double> atTime = std::nullopt);
    void write(const platform::audio::SampleBuffer& sampleBuffer, std::optional<double> atTime = std::nullopt);

    bool hasNewChunk() const;
    // Takes the next chunk when one is ready (readiness and removal are one step).
    std::optional<Chunk> readChunkIfAvailable();

    // Takes a chunk as readChunkIfAvailable() does, copies it into a `Container` and returns the
    // body's result; nothing when no chunk is ready. The chunk is consumed even when body throws.
    template <class Container, class Body>
    auto withChunkIfAvailable(Body&& body) -> std::optional<decltype(body(std::declval<Container>(), 0.0))> {
        std::optional<Chunk> taken = readChunkIfAvailable();
        if (!taken) return std::nullopt;
        return body(Container(taken->chunk.begin(), taken->chunk.end()), taken->chunkStartTime);
    }

    void bind(Callback callback);
    // A callback over another float container: each chunk is copied into it first.
    template <class Container>
    void bind(std::function<void(Container, double)> callback) {
        bind(Callback([callback = std::move(callback)](std::vector<float> chunk, double start) {
            callback(Container(chunk.begin(), chunk.end()), start);
        }));
    }
    // Each chunk goes to `callback` on one worker thread of this binding, queued in the order the
    // chunks were written; the writer does not wait. The worker ends after the binding is replaced
    // or unbound (or the stream destroyed) and the chunks queued by then are delivered.
    void bind(std::optional<TaskPriority> priority, AsyncCallback callback);
    template <class Container>
    void bind(std::optional<TaskPriority> priority, std::function<void(Container, double)> callback) {
        bind(priority, AsyncCallback([callback = std::move(callback)](std::vector<float> chunk, double start) {
            callback(Container(chunk.begin(), chunk.end()), start);
        }));
    }
    void unbind();

private:
    void writeContiguousSamples(std::span<const float> samples, std::optional<double> atTime);
    void appendZeros(std::int64_t count, std::int64_t beforeAdding);
    void append(const float* samples, std::int64_t count);
    std::int64_t prepareToAppendAndReturnNumAdded(std::int64_t count, std::int64_t cap, std::int64_t target);
    void forgetOldest(std::int64_t count);
    std::optional<Chunk> takeChunk();  // caller holds the lock exclusively
    Callback currentCallback() const;

    double sampleRate_;
    double chunkDuration_;
    double chunkSkip_;
    std::int64_t chunkSize_;
    std::int64_t skipSize_;
    AudioStreamChunkingStrategy chunkingStrategy_;
    std::int64_t writeIndex_ = 0;
    Callback callback_;
    std::int64_t temporaryChunkSize_ = 0;
    double bufferStartTime_ = 0;
    std::vector<float> buffer_;
    mutable std::shared_mutex queue_;
    AudioConverter converter_;
};

}  // namespace kestrune
