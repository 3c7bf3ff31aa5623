#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvane::postprocess {

// Runs a function later on the main thread (the Qt event loop in the application, a
// queue the test pumps in tests).
using MainQueue = std::function<void(std::function<void()>)>;

// What the mix player needs of a platform audio player for one file. Called on the main
// thread only; everything it reports back arrives through the main queue.
class Player {
public:
    enum class TimeControlStatus { paused, waitingToPlay, playing };
    using TimeObserver = std::function<void(double seconds)>;
    using ObserverToken = std::uint64_t;
    using DurationCompletion = std::function<void(std::optional<double> seconds)>;

    virtual ~Player() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    // Exact: no tolerance before or after.
    virtual void seek(double seconds) = 0;

    // Reports the current time every `interval` seconds while playing, and whenever the
    // time jumps or playback starts or stops. No call arrives after removal.
    virtual ObserverToken addPeriodicTimeObserver(double interval, TimeObserver observer) = 0;
    virtual void removeTimeObserver(ObserverToken token) = 0;

    // Loads the file's length in the background; nothing when there is no readable file.
    virtual void loadDuration(DurationCompletion completion) = 0;
};

}  // namespace quorvane::postprocess
