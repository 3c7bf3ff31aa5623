// One set of transducer models shared by a sliding-window recognizer per audio source (for a call:
// the microphone and the system audio), plus one streaming recognizer of another family per
// source. A registry only: callers push audio to the recognizer it returns. State is guarded by
// the session's lock, released while models load, so two overlapping requests for one source
// both build a recognizer and the later one stays registered.
//
//   SlidingWindowAsrSession session;
//   auto microphone = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::streaming());
//   microphone->streamAudio(buffer);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_model_variant.hpp"

namespace kestrune::asr {

class SlidingWindowAsrSession {
public:
    // Makes the streaming recognizer of a variant, models not yet loaded.
    using EngineFactory = std::function<std::shared_ptr<StreamingAsrManager>(StreamingModelVariant)>;

    // The factory defaults to the variant's own recognizer.
    explicit SlidingWindowAsrSession(EngineFactory engineFactory = {});

    // Downloads and loads the v3 int8 model set once; errors leave it absent.
    void loadModels();
    // The source's recognizer, or a new one made, loaded and started with the configuration.
    std::shared_ptr<SlidingWindowAsrManager> createStream(AudioSource source, const SlidingWindowAsrConfig& config);
    std::shared_ptr<SlidingWindowAsrManager> getStream(AudioSource source);
    // Neither cancelled nor cleaned up.
    void removeStream(AudioSource source);
    std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> activeStreams();
    // The source's streaming recognizer, or a new one of the variant with its models loaded.
    std::shared_ptr<StreamingAsrManager> createEngine(StreamingModelVariant variant, AudioSource source);
    std::shared_ptr<StreamingAsrManager> getEngine(AudioSource source);
    void removeEngine(AudioSource source);
    // Cancels the streams, resets the engines, forgets them and the models.
    void cleanup();

private:
    const AppLogger logger_{"SlidingWindowSession"};
    const EngineFactory engineFactory_;
    std::mutex lock_;
    std::optional<AsrModels> loadedModels_;
    std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> streams_;
    std::map<AudioSource, std::shared_ptr<StreamingAsrManager>> engines_;
};

}  // namespace kestrune::asr
