// A signpost sink that keeps every event, for tests that check which intervals ran.
//
//   auto sink = std::make_shared<test_support::RecordingSignpostSink>();
//   platform::Signposter::installSink(sink);
//   ... run ...
//   EXPECT_EQ(sink->intervalNames(), (std::vector<std::string>{"begin Decode", "end Decode"}));
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/signposter.hpp"

namespace test_support {

class RecordingSignpostSink : public platform::SignpostSink {
public:
    void record(const platform::SignpostEvent& event) override {
        std::lock_guard guard(lock);
        events.push_back(event);
    }

    // "begin <name>" or "end <name>" per event, in order.
    std::vector<std::string> intervalNames() {
        std::lock_guard guard(lock);
        std::vector<std::string> names;
        for (const auto& event : events) {
            names.push_back((event.type == platform::SignpostEvent::Type::intervalBegin ? "begin " : "end ") +
                            event.name);
        }
        return names;
    }

    std::mutex lock;
    std::vector<platform::SignpostEvent> events;
};

}  // namespace test_support
