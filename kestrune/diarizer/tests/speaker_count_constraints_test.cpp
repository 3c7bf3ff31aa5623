// Speaker-count settings resolved against the number of embeddings.
#include <gtest/gtest.h>

#include "kestrune/diarizer/offline/clustering/speaker_count_constraints.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::diarizer {
namespace {

using Count = std::optional<std::int64_t>;

TEST(SpeakerCountConstraints, Resolve) {
    struct Case {
        const char* name;
        std::int64_t embeddings;
        Count num, min, max;
        SpeakerCountConstraints expected;
        const char* warning = nullptr;
    };
    const Case cases[] = {
        {"nothing set", 10, {}, {}, {}, {std::nullopt, 1, 10}},
        {"exact 3", 10, 3, 1, 8, {3, 3, 3}},
        {"exact 3 with 2 embeddings", 2, 3, {}, {}, {2, 2, 2}},
        {"min above max", 10, {}, 5, 3, {3, 3, 3}, "minSpeakers (5) > maxSpeakers (3); clamping minSpeakers to 3"},
        {"min 4 with 2 embeddings", 2, {}, 4, {}, {2, 2, 2}},
        {"max 0", 10, {}, {}, 0, {1, 1, 1}},
        {"no embeddings", 0, {}, {}, {}, {1, 1, 1}},
        {"bounds kept", 10, {}, 2, 4, {std::nullopt, 2, 4}},
    };
    for (const auto& c : cases) {
        kestrune::testing::CapturedLog captured;
        EXPECT_EQ(SpeakerCountConstraints::resolve(c.embeddings, c.num, c.min, c.max), c.expected) << c.name;
        std::vector<std::string> warnings;
        for (const auto& entry : captured.log().entries()) {
            if (entry.type != SystemLog::Type::debug) {
                warnings.push_back(entry.message);
            }
        }
        EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.name;
    }
}

TEST(SpeakerCountConstraints, LogsTheResolvedBounds) {
    kestrune::testing::CapturedLog captured;
    SpeakerCountConstraints::resolve(10, {}, 2, 4);
    SpeakerCountConstraints::resolve(10, 3, {}, {});
    EXPECT_EQ(captured.log().messages(),
              (std::vector<std::string>{"Resolved constraints: numSpeakers=nil, min=2, max=4",
                                        "Resolved constraints: numSpeakers=3, min=3, max=3"}));
    EXPECT_EQ(captured.log().entries()[0].category, "SpeakerCountConstraints");
}

}  // namespace
}  // namespace kestrune::diarizer
