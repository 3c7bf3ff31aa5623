// The application's diarization road on the real offline diarizer: the voice test models as
// the app's resources, three synthetic voices, participants and turns.
#include <gtest/gtest.h>

#include <atomic>

#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/speaker_diarizer.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::transcription {
namespace {

using namespace kestrune::diarizer::testing;

class SpeakerDiarizerOfflineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        resources = new platform::TemporaryFolder("quorvane-diarizer-resources-");
        testing_support::writeDiarizerResources(resources->path());
    }
    static void TearDownTestSuite() { delete resources; }

    static SpeakerDiarizer::Services services() { return {ApplicationResources(resources->path())}; }

    static inline platform::TemporaryFolder* resources = nullptr;
};

TEST_F(SpeakerDiarizerOfflineTest, ThreeVoicesBecomeThreeParticipantsInOrderOfFirstSpeech) {
    const std::vector<VoiceTurn> script{{0, 0, 12}, {1, 12, 24}, {0, 24, 30}, {2, 30, 40}};
    std::vector<double> fractions;
    const auto result = SpeakerDiarizer::run(voiceScript(45, script), [&](double f) { fractions.push_back(f); }, services());

    ASSERT_EQ(result.participants.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.participants[i].number, static_cast<std::int64_t>(i + 1));
        ASSERT_TRUE(result.participants[i].embedding) << i;
        EXPECT_EQ(result.participants[i].embedding->size(), 256u) << i;
    }
    ASSERT_EQ(result.turns.size(), 4u);
    const std::int64_t expected[] = {1, 2, 1, 3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.turns[i].participant, expected[i]) << i;
        EXPECT_NEAR(result.turns[i].start, script[i].start, 0.1) << i;
        EXPECT_NEAR(result.turns[i].end, script[i].end, 0.1) << i;
    }
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

    EXPECT_EQ(SpeakerDiarizer::run(std::vector<float>(16000 * 20, 0.0f), {}, services()), SpeakerDiarizer::Result{})
        << "a silent track has nobody in it";
}

// Asked to stop once the first windows are done, the diarizer ends with the cancellation error
// well before the end of a five-minute track.
TEST_F(SpeakerDiarizerOfflineTest, AStopEndsTheDiarizerEarlyWithTheCancellation) {
    const auto track = voiceScript(300, {{0, 0, 150}, {1, 150, 300}});
    std::stop_source stop;
    std::atomic<double> last = 0;
    EXPECT_THROW(SpeakerDiarizer::run(
                     track,
                     [&](double fraction) {
                         last = fraction;
                         stop.request_stop();
                     },
                     services(), stop.get_token()),
                 CancellationError);
    EXPECT_GT(last, 0.0);
    EXPECT_LT(last, 0.5);
}

}  // namespace
}  // namespace quorvane::transcription
