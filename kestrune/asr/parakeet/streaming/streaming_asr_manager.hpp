// What every streaming recognizer offers its callers: load the models, push audio buffers of any
// format, decode what is buffered, read or be told the running transcript, and end the stream
// with the final text. Implementations serialize their calls with a lock of their own and call
// the partial-transcript callback synchronously, from inside the call that changed the text.
//
//   auto manager = StreamingModelVariant::nemotron1120ms.createManager();
//   manager->loadModels();
//   manager->appendAudio(buffer);
//   manager->processBufferedAudio();
//   std::string text = manager->finish();
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/pcm_buffer.hpp"

namespace kestrune::asr {

class StreamingAsrManager {
public:
    // May be called from any thread; must not wait for the recognizer that calls it.
    using PartialTranscriptCallback = std::function<void(const std::string&)>;

    virtual ~StreamingAsrManager() = default;

    virtual std::string displayName() const = 0;
    virtual void loadModels() = 0;
    virtual void appendAudio(const platform::audio::PcmBuffer& buffer) = 0;
    virtual void processBufferedAudio() = 0;
    virtual std::string finish() = 0;
    // A new stream with the loaded models.
    virtual void reset() = 0;
    // Releases the models.
    virtual void cleanup() = 0;
    virtual void setPartialTranscriptCallback(PartialTranscriptCallback callback) = 0;
    virtual std::string getPartialTranscript() = 0;
};

class StreamingAsrTokenTimestampProvider {
public:
    virtual ~StreamingAsrTokenTimestampProvider() = default;
    // Milliseconds per emitted token.
    virtual std::vector<std::int64_t> getTokenTimestampsMs() = 0;
};

class StreamingAsrRawTokenProvider {
public:
    virtual ~StreamingAsrRawTokenProvider() = default;
    // One vocabulary piece per emitted token.
    virtual std::vector<std::string> getRawTokenStrings() = 0;
};

class StreamingAsrEouProvider {
public:
    virtual ~StreamingAsrEouProvider() = default;
    // Milliseconds of the confirmed ends of utterance.
    virtual std::vector<std::int64_t> getEouTimestampsMs() = 0;
};

}  // namespace kestrune::asr
