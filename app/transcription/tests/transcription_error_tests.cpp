#include <gtest/gtest.h>

#include "app/transcription/transcription_error.hpp"

namespace quorvane::transcription {
namespace {

// A place is named by the whole second it falls in, never rounded up into the next one.
TEST(UntranscribedSpeechError, NamesEachPlaceByTheSecondsItReaches) {
    struct Case {
        std::vector<UntranscribedSpeechError::Range> ranges;
        const char* places;
    };
    for (const auto& c : {Case{{{12.7, 42.2}}, "from 0:12 to 0:42"},
                          Case{{{3599.6, 3600.2}}, "from 59:59 to 1:00:00"},
                          Case{{{-1.5, 0.99}}, "from 0:00 to 0:00"},
                          Case{{{0, 5}, {3900, 3930.9}}, "from 0:00 to 0:05 and from 1:05:00 to 1:05:30"}}) {
        const UntranscribedSpeechError error(c.ranges);
        EXPECT_EQ(error.placesText(), c.places);
        EXPECT_EQ(error.describeFor("Your"), std::string("Your speech ") + c.places + " couldn't be transcribed.");
    }
    EXPECT_STREQ(UntranscribedSpeechError({{61, 62}}).what(), "The speech from 1:01 to 1:02 couldn't be transcribed.");
}

}  // namespace
}  // namespace quorvane::transcription
