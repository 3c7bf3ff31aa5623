// Recording from a PulseAudio source (a microphone) as planar float buffers at the source's
// own rate and channel count.
//
//   auto devices = platform::audio::listInputDevices();          // throws AudioInputError
//   platform::audio::LiveInput input(std::nullopt, 1600, [](const PcmBuffer& buffer) { ... });
//   input.pause(); input.resume();                               // the stream stops on destruction
#pragma once

#include "platform/audio/pcm_buffer.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::audio {

// Carries PulseAudio's own message ("Connection refused", "No such entity", ...).
class AudioInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InputDevice {
    std::uint32_t id = 0;  // the source's index on the server
    std::string name;      // its description, else its name
    std::uint32_t channelCount = 0;
    double sampleRate = 0;
};

// Sources that record (monitors of outputs left out), in the server's order. Throws
// AudioInputError when no sound server is reachable. Never starts a server.
std::vector<InputDevice> listInputDevices();

class LiveInput {
public:
    // Runs on the sound server's event thread for every captured buffer, in order. It must
    // not block, and must not pause, resume or destroy this LiveInput.
    using Handler = std::function<void(const PcmBuffer& buffer)>;

    // Starts recording from the source with this index (absent: the default source), asking
    // for buffers of about `bufferFrames` frames. Throws AudioInputError when the server or
    // the source cannot be reached.
    LiveInput(std::optional<std::uint32_t> sourceId, std::uint32_t bufferFrames, Handler handler);
    // Stops; no handler runs after it returns.
    ~LiveInput();
    LiveInput(const LiveInput&) = delete;
    LiveInput& operator=(const LiveInput&) = delete;

    AudioFormat format() const;
    // Holds delivery (the stream is corked); resume() restarts it. Throw AudioInputError.
    void pause();
    void resume();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::audio
