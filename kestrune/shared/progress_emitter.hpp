// Publishes the progress of one long operation at a time as a stream of fractions in 0...1 that
// starts with 0.0 and ends with 1.0 on success, or with the operation's error.
#pragma once

#include <exception>
#include <mutex>
#include <optional>

#include "kestrune/shared/async_throwing_stream.hpp"

namespace kestrune {

class ProgressEmitter {
public:
    using Stream = AsyncThrowingStream<double>;

    // The open session's stream, or a new session's (which publishes 0.0 at once).
    Stream ensureSession();
    // Clamped to 0...1; dropped when no session is open.
    void report(double progress);
    // Publishes 1.0 and ends the stream normally; nothing without an open session.
    void finishSession();
    // Ends the stream with the error and closes the session.
    void failSession(std::exception_ptr error);

private:
    Stream startSession();

    std::mutex lock_;
    std::optional<Stream::Continuation> continuation_;
    std::optional<Stream> streamStorage_;
    bool isActive_ = false;
};

}  // namespace kestrune
