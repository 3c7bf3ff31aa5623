// The buffers of a streaming microphone recording, handed from the capture thread to a
// consumer that waits for them.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace osmilune {

// The buffers of a streaming recording, in capture order; unbounded.
class AudioSampleStream {
public:
    ~AudioSampleStream();

    // The next buffer, waiting for it; absent once the stream has ended (or was cancelled).
    // Throws the error that ended it.
    std::optional<std::vector<float>> next();
    // The consumer stops listening: the recording stops.
    void cancel();

    void yield(std::vector<float> samples);
    void finish(std::exception_ptr error = nullptr);
    // Runs once when the stream ends for any reason.
    void setTerminationHandler(std::function<void()> handler);

private:
    void terminate();

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::vector<float>> buffers_;
    bool finished_ = false;
    std::exception_ptr error_;
    std::function<void()> onTermination_;
};

}  // namespace osmilune
