// The application's diarization road on the real offline diarizer: the voice test models as
// the app's resources, three synthetic voices, participants and turns.
#include <gtest/gtest.h>

#include <fstream>

#include "app/transcription/speaker_diarizer.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "platform/base/base64.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::transcription {
namespace {

using namespace kestrune::diarizer::testing;

class SpeakerDiarizerOfflineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        resources = new platform::TemporaryFolder("quorvane-diarizer-resources-");
        voiceDiarizerModels(resources->path());  // Segmentation.mlmodelc, FBank.mlmodelc, ...
        const std::vector<float> psi(128, 1.0f);
        std::ofstream(resources->path() / "plda-parameters.json", std::ios::binary)
            << R"({"tensors": {"psi": {"data_base64": ")"
            << platform::base64Encode(std::string(reinterpret_cast<const char*>(psi.data()), psi.size() * sizeof(float)))
            << R"("}}})";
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

}  // namespace
}  // namespace quorvane::transcription
