// Named time intervals around costly stages, for a profiler to show. A signposter files its
// intervals under a subsystem and a category; every event goes to one process-wide sink, and
// with none installed signposts are not enabled: an interval still gets a fresh id, and nothing
// is emitted. Callable from any thread; an interval state belongs to the one caller that began it.
//
//   const platform::Signposter signposter("com.example.engine", platform::Signposter::pointsOfInterest);
//   {
//       platform::SignpostInterval interval(signposter, "Decode");  // ends on every way out
//       ... decode ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct SignpostEvent {
    enum class Type { intervalBegin, intervalEnd };
    Type type;
    std::string subsystem;
    std::string category;
    std::string name;
    std::uint64_t id;
    std::string message;  // empty, or "[Error] Interval already ended"
};

// Receives every event while installed; called from whichever thread emits it.
class SignpostSink {
public:
    virtual ~SignpostSink() = default;
    virtual void record(const SignpostEvent& event) = 0;
};

class SignpostIntervalState {
public:
    explicit SignpostIntervalState(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    bool isOpen() const { return open_; }

private:
    friend class Signposter;
    std::uint64_t id_;
    bool open_ = true;
};

// One log handle: the subsystem and category its intervals are filed under.
class Signposter {
public:
    // The category profilers show as points of interest.
    static constexpr std::string_view pointsOfInterest = "PointsOfInterest";

    Signposter(std::string subsystem, std::string category)
        : subsystem(std::move(subsystem)), category(std::move(category)) {}

    // A fresh id for every interval, also while nothing is installed.
    SignpostIntervalState beginInterval(std::string_view name) const;
    // Closes the interval; a second end is still emitted, marked as an error. Without a sink
    // nothing is emitted and the state stays open.
    void endInterval(std::string_view name, SignpostIntervalState& interval) const;

    // Installs the sink (nullptr removes it); returns the one it replaces.
    static std::shared_ptr<SignpostSink> installSink(std::shared_ptr<SignpostSink> sink);
    static bool isEnabled();

    const std::string subsystem;
    const std::string category;
};

// An interval from construction to the end of the scope, however the scope is left.
class SignpostInterval {
public:
    SignpostInterval(const Signposter& signposter, std::string name)
        : signposter_(signposter), name_(std::move(name)), state_(signposter.beginInterval(name_)) {}
    ~SignpostInterval() { signposter_.endInterval(name_, state_); }
    SignpostInterval(const SignpostInterval&) = delete;
    SignpostInterval& operator=(const SignpostInterval&) = delete;

private:
    const Signposter& signposter_;
    std::string name_;
    SignpostIntervalState state_;
};

}  // namespace platform
