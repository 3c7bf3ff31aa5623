#include "osmilune/utilities/signposts.hpp"
#include "test_support/signposts/recording_signpost_sink.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace osmilune {
namespace {

using test_support::RecordingSignpostSink;

class SignpostsTest : public testing::Test {
protected:
    void SetUp() override { Signposts::installSink(sink); }
    void TearDown() override { Signposts::installSink(nullptr); }
    std::shared_ptr<RecordingSignpostSink> sink = std::make_shared<RecordingSignpostSink>();
};

TEST_F(SignpostsTest, ComponentSignpostersFileUnderTheEngineSubsystem) {
    EXPECT_EQ(Signposts::AudioEncoding::signposter().category, "AudioEncoding");
    EXPECT_EQ(Signposts::FeatureExtractor::signposter().category, "FeatureExtractor");
    EXPECT_EQ(Signposts::TranscribeTask::signposter().category, "TranscribeTask");
    EXPECT_EQ(&Signposts::TranscribeTask::signposter(), &Signposts::TranscribeTask::signposter());
    EXPECT_EQ(Signposts::AudioEncoding::signposter().subsystem, "com.vantrel.osmilune");
}

TEST_F(SignpostsTest, OverlappingIntervalsAreToldApartByTheirIds) {
    const auto& signposter = Signposts::TranscribeTask::signposter();
    auto first = Signposts::beginSignpost("Decode", signposter);
    auto second = Signposts::beginSignpost("Decode", signposter);
    EXPECT_NE(first.id(), second.id());
    Signposts::endSignpost("Decode", first, signposter);
    EXPECT_FALSE(first.isOpen());
    EXPECT_TRUE(second.isOpen());
    Signposts::endSignpost("Decode", second, signposter);

    ASSERT_EQ(sink->events.size(), 4u);
    EXPECT_EQ(sink->events[0].type, SignpostEvent::Type::intervalBegin);
    EXPECT_EQ(sink->events[0].name, "Decode");
    EXPECT_EQ(sink->events[0].category, "TranscribeTask");
    EXPECT_EQ(sink->events[2].type, SignpostEvent::Type::intervalEnd);
    EXPECT_EQ(sink->events[2].id, first.id());
    EXPECT_EQ(sink->events[3].id, second.id());
    for (const auto& event : sink->events) EXPECT_EQ(event.message, "");
}

TEST_F(SignpostsTest, EndingTwiceIsReportedInTheEvent) {
    const auto& signposter = Signposts::AudioEncoding::signposter();
    auto interval = Signposts::beginSignpost("EncodeAudio", signposter);
    Signposts::endSignpost("EncodeAudio", interval, signposter);
    Signposts::endSignpost("EncodeAudio", interval, signposter);
    ASSERT_EQ(sink->events.size(), 3u);
    EXPECT_EQ(sink->events[1].message, "");
    EXPECT_EQ(sink->events[2].message, "[Error] Interval already ended");
    EXPECT_EQ(sink->events[2].id, interval.id());
}

TEST(Signposts, WithoutASinkNothingIsEmittedAndIntervalsStayOpen) {
    Signposts::installSink(nullptr);
    EXPECT_FALSE(Signposts::isEnabled());
    const auto& signposter = Signposts::FeatureExtractor::signposter();
    auto first = Signposts::beginSignpost("ExtractAudioFeatures", signposter);
    auto second = Signposts::beginSignpost("ExtractAudioFeatures", signposter);
    EXPECT_TRUE(first.isOpen());
    EXPECT_NE(first.id(), second.id());
    Signposts::endSignpost("ExtractAudioFeatures", first, signposter);
    EXPECT_TRUE(first.isOpen());

    auto sink = std::make_shared<RecordingSignpostSink>();
    Signposts::installSink(sink);
    Signposts::endSignpost("ExtractAudioFeatures", first, signposter);
    Signposts::installSink(nullptr);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].message, "") << "the interval was still open";
}

}  // namespace
}  // namespace osmilune
