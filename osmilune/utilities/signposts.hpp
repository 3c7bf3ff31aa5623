// Named time intervals around the engine's costly stages, for a profiler to show per window.
//
//   auto interval = Signposts::beginSignpost("EncodeAudio", Signposts::AudioEncoding::signposter());
//   ... encode ...
//   Signposts::endSignpost("EncodeAudio", interval, Signposts::AudioEncoding::signposter());
//
// The intervals go to the process-wide signpost sink of platform::Signposter; with none
// installed signposts are not enabled: begin still hands out an open interval with a fresh id,
// and nothing is emitted. Callable from any thread; an interval state belongs to the one caller
// that began it. The engine writes no text lines under its subsystem, only these intervals.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/signposter.hpp"

namespace osmilune {

using SignpostEvent = platform::SignpostEvent;
using SignpostSink = platform::SignpostSink;
using Signposter = platform::Signposter;
using SignpostIntervalState = platform::SignpostIntervalState;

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
    static std::shared_ptr<SignpostSink> installSink(std::shared_ptr<SignpostSink> sink) {
        return Signposter::installSink(std::move(sink));
    }
    static bool isEnabled() { return Signposter::isEnabled(); }

    static SignpostIntervalState beginSignpost(std::string_view name, const Signposter& signposter) {
        return signposter.beginInterval(name);
    }
    // Closes the interval; a second end is still emitted, marked as an error. Without a sink
    // nothing is emitted and the state stays open.
    static void endSignpost(std::string_view name, SignpostIntervalState& interval, const Signposter& signposter) {
        signposter.endInterval(name, interval);
    }
};

}  // namespace osmilune
