// A signpost sink that keeps every event, for tests that check which intervals ran.
#pragma once

#include "osmilune/utilities/signposts.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace osmilune::testing_support {

class RecordingSignpostSink : public SignpostSink {
public:
    void record(const SignpostEvent& event) override {
        std::lock_guard guard(lock);
        events.push_back(event);
    }

    // "begin <name>" or "end <name>" per event, in order.
    std::vector<std::string> intervalNames() {
        std::lock_guard guard(lock);
        std::vector<std::string> names;
        for (const auto& event : events) {
            names.push_back((event.type == SignpostEvent::Type::intervalBegin ? "begin " : "end ") + event.name);
        }
        return names;
    }

    std::mutex lock;
    std::vector<SignpostEvent> events;
};

}  // namespace osmilune::testing_support
