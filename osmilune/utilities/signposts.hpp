// Named time intervals around the engine's costly stages, for a profiler to show per window.
//
//   auto interval = Signposts::beginSignpost("EncodeAudio", Signposts::AudioEncoding::signposter());
//   ... encode ...
//   Signposts::endSignpost("EncodeAudio", interval, Signposts::AudioEncoding::signposter());
//
// Events go to one process-wide sink; with none installed signposts are not enabled: begin
// still hands out an open interval with a fresh id, and nothing is emitted. Callable from any
// thread; an interval state belongs to the one caller that began it. The engine writes no
// text lines under its subsystem, only these intervals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace osmilune {

struct SignpostEvent {
    enum class Type { intervalBegin, intervalEnd };
    Type type;
    std::string subsystem;
    std::string category;
    std::string name;
    std::uint64_t id;
    std::string message;  // empty, or "[Error] Interval already ended"
};

// Receives every event while installed; called from the engine's threads.
class SignpostSink {
public:
    virtual ~SignpostSink() = default;
    virtual void record(const SignpostEvent& event) = 0;
};

// One log handle: the subsystem and category events are filed under.
class Signposter {
public:
    Signposter(std::string subsystem, std::string category)
        : subsystem(std::move(subsystem)), category(std::move(category)) {}
    const std::string subsystem;
    const std::string category;
};

class SignpostIntervalState {
public:
    explicit SignpostIntervalState(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    bool isOpen() const { return open_; }

private:
    friend struct Signposts;
    std::uint64_t id_;
    bool open_ = true;
};

struct Signposts {
    static constexpr std::string_view subsystem = "com.vantrel.osmilune";

    // Signposters of the engine's components, made once on first use.
    struct AudioEncoding {
        static const Signposter& signposter();
    };
    struct FeatureExtractor {
        static const Signposter& signposter();
    };
    struct TranscribeTask {
        static const Signposter& signposter();
    };

    // Installs the sink (nullptr removes it); returns the one it replaces.
    static std::shared_ptr<SignpostSink> installSink(std::shared_ptr<SignpostSink> sink);
    static bool isEnabled();

    static SignpostIntervalState beginSignpost(std::string_view name, const Signposter& signposter);
    // Closes the interval; a second end is still emitted, marked as an error. Without a sink
    // nothing is emitted and the state stays open.
    static void endSignpost(std::string_view name, SignpostIntervalState& interval, const Signposter& signposter);
};

}  // namespace osmilune
