// Reading a long file piece by piece and handing out its chunks (cut at silences) while it
// is still being read, with at most `maxBufferedChunks` chunks out and unfinished.
//
//   auto stream = AudioProcessor::loadFileIncrementally(path, ChannelMode::sumChannels(),
//                                                       120, 2, 480000, std::make_shared<EnergyVAD>());
//   while (auto chunk = stream->next()) {       // throws the reading task's error
//       transcribe(chunk->audioChunk);
//       chunk->completionSignal();
//   }
#pragma once

#include "osmilune/core/audio/audio_chunker.hpp"
#include "osmilune/core/audio/audio_input_options.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace osmilune {

struct IncrementalFileChunk {
    AudioChunk audioChunk;  // seekOffsetIndex counts 16 kHz samples from the start of the file
    std::function<void()> completionSignal;  // call once when done with the chunk; any thread
};

// Counts the chunks out and unfinished, and holds the producer while the count is at its limit.
class IncrementalLoadController {
public:
    explicit IncrementalLoadController(std::int64_t maxBufferedChunks) : maxBufferedChunks_(maxBufferedChunks) {}

    // Takes a slot, waiting for one while all are taken; returns at once once terminated or
    // when `stop` is requested (taking nothing).
    void requestChunkSlot(std::stop_token stop = {});
    // Frees a slot and wakes the first waiting producer; a surplus signal does nothing.
    void signalChunkConsumed();
    // Terminates: wakes every waiting producer, and never holds one again.
    void resumeWaitingProducers();

    std::int64_t activeChunks() const;
    std::int64_t waitingProducers() const;

private:
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    std::int64_t maxBufferedChunks_;
    std::int64_t activeChunks_ = 0;
    std::int64_t waitingProducers_ = 0;
    bool isTerminated_ = false;
};

class IncrementalFileStream {
public:
    ~IncrementalFileStream();
    IncrementalFileStream(const IncrementalFileStream&) = delete;
    IncrementalFileStream& operator=(const IncrementalFileStream&) = delete;

    // The next chunk, waiting for it; absent once the stream has ended normally (or was
    // cancelled). Throws the error that ended the stream.
    std::optional<IncrementalFileChunk> next();
    // The next chunk if one is ready, without waiting.
    std::optional<IncrementalFileChunk> tryNext();
    // The consumer stops listening: the reading task is cancelled and woken.
    void cancel();
    // True while the reading task waits for a chunk's completion signal.
    bool isWaitingForSlot() const { return controller_->waitingProducers() > 0; }

private:
    friend struct AudioProcessor;
    explicit IncrementalFileStream(std::int64_t maxBufferedChunks)
        : controller_(std::make_shared<IncrementalLoadController>(maxBufferedChunks)) {}
    void push(IncrementalFileChunk chunk);
    void finish(std::exception_ptr error);

    std::shared_ptr<IncrementalLoadController> controller_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<IncrementalFileChunk> queue_;
    bool finished_ = false;
    std::exception_ptr error_;
    std::jthread reader_;
};

}  // namespace osmilune
