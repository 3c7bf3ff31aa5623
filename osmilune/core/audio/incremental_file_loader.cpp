#include "osmilune/core/audio/incremental_file_loader.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "platform/base/locked_field.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace osmilune {

void IncrementalLoadController::requestChunkSlot(std::stop_token stop) {
    std::unique_lock guard(lock_);
    if (isTerminated_) return;
    if (activeChunks_ < maxBufferedChunks_) {
        ++activeChunks_;
        return;
    }
    ++waitingProducers_;
    changed_.wait(guard, stop, [&] { return isTerminated_ || activeChunks_ < maxBufferedChunks_; });
    --waitingProducers_;
    if (!isTerminated_ && !stop.stop_requested()) ++activeChunks_;
}

void IncrementalLoadController::signalChunkConsumed() {
    std::lock_guard guard(lock_);
    if (activeChunks_ < 1) return;
    --activeChunks_;
    if (waitingProducers_ > 0) changed_.notify_one();
}

void IncrementalLoadController::resumeWaitingProducers() {
    std::lock_guard guard(lock_);
    isTerminated_ = true;
    changed_.notify_all();
}

std::int64_t IncrementalLoadController::activeChunks() const { return platform::lockedCopy(lock_, activeChunks_); }

std::int64_t IncrementalLoadController::waitingProducers() const {
    return platform::lockedCopy(lock_, waitingProducers_);
}

IncrementalFileStream::~IncrementalFileStream() { cancel(); }

std::optional<IncrementalFileChunk> IncrementalFileStream::next() {
    std::unique_lock guard(lock_);
    ready_.wait(guard, [&] { return !queue_.empty() || finished_; });
    if (!queue_.empty()) {
        IncrementalFileChunk chunk = std::move(queue_.front());
        queue_.pop_front();
        return chunk;
    }
    if (error_) std::rethrow_exception(error_);
    return std::nullopt;
}

std::optional<IncrementalFileChunk> IncrementalFileStream::tryNext() {
    std::lock_guard guard(lock_);
    if (queue_.empty()) return std::nullopt;
    IncrementalFileChunk chunk = std::move(queue_.front());
    queue_.pop_front();
    return chunk;
}

void IncrementalFileStream::cancel() {
    reader_.request_stop();
    controller_->resumeWaitingProducers();
    {
        std::lock_guard guard(lock_);
        finished_ = true;
        queue_.clear();
    }
    ready_.notify_all();
    if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
}

void IncrementalFileStream::push(IncrementalFileChunk chunk) {
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
        queue_.push_back(std::move(chunk));
    }
    ready_.notify_all();
}

void IncrementalFileStream::finish(std::exception_ptr error) {
    controller_->resumeWaitingProducers();
    {
        std::lock_guard guard(lock_);
        if (!finished_) error_ = error;
        finished_ = true;
    }
    ready_.notify_all();
}

std::unique_ptr<IncrementalFileStream> AudioProcessor::loadFileIncrementally(
    const std::string& path, const ChannelMode& channelMode, double chunkDurationSeconds,
    std::int64_t maxBufferedChunks, std::int64_t maxChunkLength, std::shared_ptr<const VoiceActivityDetector> vad) {
    if (!std::isfinite(chunkDurationSeconds) || chunkDurationSeconds <= 0)
        throw WhisperError::loadAudioFailed("Incremental chunk duration must be greater than 0");
    if (maxBufferedChunks < 1)
        throw WhisperError::loadAudioFailed("Incremental chunk buffer size must be greater than 0");
    if (!tarvenic::itemExists(path))
        throw WhisperError::loadAudioFailed("Audio file not found at path: " + path);

    std::unique_ptr<IncrementalFileStream> stream(new IncrementalFileStream(maxBufferedChunks));
    IncrementalFileStream* output = stream.get();
    auto controller = stream->controller_;
    stream->reader_ = std::jthread([=](std::stop_token stop) {
        try {
            platform::audio::AudioFile file(path);
            const double duration = static_cast<double>(file.length()) / file.format().sampleRate;
            VADAudioChunker chunker(Constants::sampleRate, vad);
            std::vector<float> buffer;
            std::int64_t fileOffset = 0;
            double readPosition = 0;
            while (!stop.stop_requested()) {
                while (static_cast<std::int64_t>(buffer.size()) <= maxChunkLength && readPosition < duration) {
                    const double pieceEnd = std::min(duration, readPosition + chunkDurationSeconds);
                    platform::audio::PcmBuffer piece = loadAudio(file, channelMode, readPosition, pieceEnd);
                    std::vector<float> samples = convertBufferToArray(piece, 1024);
                    buffer.insert(buffer.end(), samples.begin(), samples.end());
                    readPosition = pieceEnd;
                }
                if (buffer.empty()) break;

                std::vector<AudioChunk> chunks = chunker.chunkAll(buffer, maxChunkLength, std::nullopt);
                const bool wholeFileRead = readPosition >= duration;
                std::size_t chosen = chunks.size();
                if (!wholeFileRead) {
                    // A chunk that reaches the buffer's end may have been cut by it rather than
                    // at a silence: it waits for more audio.
                    auto held = std::find_if(chunks.begin(), chunks.end(), [&](const AudioChunk& chunk) {
                        return chunk.seekOffsetIndex + maxChunkLength > static_cast<std::int64_t>(buffer.size());
                    });
                    chosen = std::max<std::size_t>(static_cast<std::size_t>(held - chunks.begin()), 1);
                }
                std::int64_t consumed = 0;
                for (std::size_t i = 0; i < chosen; ++i) {
                    if (stop.stop_requested()) return;
                    controller->requestChunkSlot(stop);
                    if (stop.stop_requested()) return;
                    AudioChunk& chunk = chunks[i];
                    consumed = chunk.seekOffsetIndex + static_cast<std::int64_t>(chunk.audioSamples.size());
                    chunk.seekOffsetIndex += fileOffset;
                    output->push({std::move(chunk), [controller] { controller->signalChunkConsumed(); }});
                }
                if (wholeFileRead) break;
                fileOffset += consumed;
                buffer.erase(buffer.begin(), buffer.begin() + consumed);
            }
            output->finish(nullptr);
        } catch (const std::exception& error) {
            tarvenic::Logging::error(std::string("Error loading audio file incrementally: ") + error.what());
            output->finish(std::current_exception());
        }
    });
    return stream;
}

}  // namespace osmilune
