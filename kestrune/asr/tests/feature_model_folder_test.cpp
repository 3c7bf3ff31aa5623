// Paraformer and SenseVoice folders whose preprocessor gives feature frames of another width than
// the encoder takes: refused with the recognizer's error, never copied past the features' end
// (this program also runs under the sanitizers).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

class FeatureWidth : public ::testing::TestWithParam<std::int64_t> {
protected:
    platform::TemporaryFolder temp{"kestrune-feature-width-"};
    std::string expected(std::int64_t frames) const {
        return "ASR processing failed: Preprocessor features [1, " + std::to_string(frames) + ", " +
               std::to_string(GetParam()) + "] do not hold " + std::to_string(frames) + " frames of 560 values";
    }
};

TEST_P(FeatureWidth, IsRefusedByParaformer) {
    const fs::path folder = temp.path() / "paraformer-large-zh";
    testing::writeParaformerModels(folder);
    testing::writeParaformerPreprocessor(folder, "ParaformerPreprocessor", GetParam());
    ParaformerManager manager(ParaformerModels::load(folder, ParaformerPrecision::int8));
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.transcribe(testing::paraformerAudio({0.35f, 0.35f, 0.55f})); }),
              expected(3));
}

TEST_P(FeatureWidth, IsRefusedBySenseVoice) {
    const fs::path folder = temp.path() / "sensevoice-small";
    testing::writeSenseVoiceModels(folder);
    testing::writeParaformerPreprocessor(folder, "SenseVoicePreprocessor", GetParam());
    SenseVoiceManager manager(SenseVoiceModels::load(folder, SenseVoiceEncoderPrecision::int8));
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.transcribe(testing::paraformerAudio({0.55f, 0.55f})); }), expected(2));
}

// Narrower frames would be read past the end of the features; wider ones would be cut apart.
INSTANTIATE_TEST_SUITE_P(Widths, FeatureWidth, ::testing::Values(80, 600));

}  // namespace
}  // namespace kestrune::asr
