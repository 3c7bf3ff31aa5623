#pragma once

#include "app/capture/pulse_connection.hpp"

#include <cstdint>
#include <functional>
#include <string>

#include <pulse/stream.h>

namespace quorvane::capture {

// A 32-bit float record stream on one source of the server. The read handler runs on
// the connection's event thread for every chunk of audio (holes are skipped); it
// must not block or allocate. After stop() returns no handler runs any more.
class RecordStream {
public:
    using ReadHandler = std::function<void(const float* samples, int64_t frames)>;

    struct Options {
        std::string name;              // the stream's name shown by the server
        std::string source;            // source name
        uint32_t rate = 0;
        uint32_t channels = 1;
        uint32_t fragmentFrames = 0;   // 0 = server default
    };

    // The stream never follows a device switch (its device going away ends its audio):
    // the captures decide themselves when to move to another device.
    RecordStream(PulseConnection& connection, Options options, ReadHandler onRead);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // Connects and waits until audio flows. Throws CoreAudioError naming the call.
    void start();
    void stop() noexcept;

private:
    static void onReadable(pa_stream* stream, size_t bytes, void* user);

    PulseConnection& connection_;
    Options options_;
    ReadHandler onRead_;
    pa_stream* stream_ = nullptr;
};

}  // namespace quorvane::capture
