#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/vad/fsmn/fsmn_vad_manager.hpp"
#include "kestrune/vad/fsmn/tests/fsmn_test_models.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::vector<float> frames(std::initializer_list<std::pair<std::size_t, float>> runs) {
    std::vector<float> silence;
    for (const auto& [count, value] : runs) silence.insert(silence.end(), count, value);
    return silence;
}

struct DecideCase {
    const char* name;
    std::vector<float> silence;
    std::vector<FsmnVadSegment> expected;
};
class Decide : public ::testing::TestWithParam<DecideCase> {};

TEST_P(Decide, TurnsFrameProbabilitiesIntoSegments) {
    EXPECT_EQ(FsmnVadManager::decide(GetParam().silence), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Decide,
    ::testing::Values(DecideCase{"speech then silence", frames({{100, 0.0f}, {100, 1.0f}}), {{0, 1130}}},
                      DecideCase{"speech to the end", frames({{100, 0.1f}}), {{0, 1000}}},
                      DecideCase{"0.2 is speech", frames({{100, 0.2f}}), {{0, 1000}}},
                      DecideCase{"just above 0.2 is not", frames({{100, 0.2001f}}), {}},
                      DecideCase{"longest segment", frames({{7000, 0.0f}}), {{0, 60000}, {59660, 70000}}},
                      DecideCase{"late start looks back 35 frames",
                                 frames({{200, 1.0f}, {50, 0.0f}}),
                                 {{(214 - 35) * 10, 2500}}},
                      DecideCase{"nothing", {}, {}}));

class FsmnVadTest : public ::testing::Test {
protected:
    fs::path modelFolder() {
        const fs::path folder = temp.path() / "models";
        if (!fs::exists(folder / "FsmnVad.mlmodelc")) {
            testing::writeFsmnPreprocessor(folder);
            testing::writeFsmnScorer(folder);
        }
        return folder;
    }

    platform::TemporaryFolder temp;
    tarvenic::hub::testing_support::ScopedEnvironment dataHome{"XDG_DATA_HOME", (temp.path() / "data").string()};
    testing::CapturedLog captured;
};

TEST_F(FsmnVadTest, OneWindowUpTo488320SamplesAndOverlappingWindowsBeyond) {
    FsmnVadModels models = FsmnVadModels::load(modelFolder());
    FsmnVadManager vad(models);
    // All speech: the one segment ends at the frame count x 10 ms.
    EXPECT_EQ(vad.detect(std::vector<float>(488320, 0.5f)), (std::vector<FsmnVadSegment>{{0, 30520}}));
    EXPECT_EQ(models.preprocessor->predictionCount(), 1);
    EXPECT_EQ(vad.detect(std::vector<float>(488640, 0.5f)), (std::vector<FsmnVadSegment>{{0, 30540}}));
    EXPECT_EQ(models.preprocessor->predictionCount(), 3);
    EXPECT_EQ(models.scorer->predictionCount(), 3);

    // The scorer takes nothing but the four buckets: the engine pads to them.
    const platform::ml::MultiArray unpadded({1, 3052, 400}, platform::ml::MultiArrayDataType::Float32);
    EXPECT_THROW(models.scorer->prediction(platform::ml::DictionaryFeatureProvider{{"feats", unpadded}}),
                 platform::ml::ModelError);

    EXPECT_TRUE(vad.detect(std::vector<float>{}).empty());
    EXPECT_EQ(models.preprocessor->predictionCount(), 3);
}

// An update replacing the folder while the pair loads, as a download moves one into place:
// another pair, its models marked, takes its name once the preprocessor's metadata has been
// read. The load gives both models of one folder or fails naming it.
TEST_F(FsmnVadTest, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    const fs::path live = temp.path() / "live", next = temp.path() / "next";
    for (const fs::path& folder : {live, next}) {
        // A long second function keeps the preprocessor's load going after its metadata.
        test_support::ml::ModelBuilder preprocessor("FsmnVadPreprocessor");
        auto& pad = testing::fsmnPreprocessor(preprocessor).function("pad");
        pad.input("x", {"fp32", {1, 4}});
        std::string last = "x";
        for (int k = 0; k < 3000; ++k) {
            pad.op("relu", {{"x", test_support::ml::var(last)}}, {"fp32", {1, 4}}, "r" + std::to_string(k));
            last = "r" + std::to_string(k);
        }
        pad.output(last);
        preprocessor.write(folder);
        testing::writeFsmnScorer(folder);
    }
    for (const char* bundle : {"FsmnVadPreprocessor.mlmodelc", "FsmnVad.mlmodelc"}) {
        const fs::path metadata = next / bundle / "metadata.json";
        nlohmann::json document = nlohmann::json::parse(platform::readTextFile(metadata));
        (document.is_array() ? document[0] : document)["userDefinedMetadata"]["folder"] = "next";
        platform::writeFileAtomically(metadata, document.dump());
    }
    std::string what;
    std::optional<FsmnVadModels> models;
    {
        const test_support::files::OnFirstRead update(live / "FsmnVadPreprocessor.mlmodelc" / "metadata.json",
                                                      [&] { test_support::files::exchangeFolders(next, live); });
        try {
            models = FsmnVadModels::load(live);
        } catch (const std::exception& error) {
            what = error.what();
        }
    }
    if (models) {
        EXPECT_EQ(models->preprocessor->modelDescription().metadata.contains("folder"),
                  models->scorer->modelDescription().metadata.contains("folder"))
            << "read half from each folder";
    } else if (what.find("weights/weight.bin") == std::string::npos) {
        EXPECT_EQ(what, "ASR processing failed: " + live.string() + " was replaced while its models loaded");
    }
}

TEST_F(FsmnVadTest, FindsSpeechBetweenSilences) {
    FsmnVadManager vad(FsmnVadModels::load(modelFolder()));
    std::vector<float> audio(16000, 0.0f);
    audio.resize(32000, 0.5f);
    audio.resize(64000, 0.0f);
    // Speech frames 100-199: opens at 114 looking back to 79, the pause reaches 80 at frame 283.
    EXPECT_EQ(vad.detect(audio), (std::vector<FsmnVadSegment>{{790, 2130}}));
}

// A model whose weights went bad names itself and the output, instead of finding speech in noise
// or none at all.
TEST_F(FsmnVadTest, RefusesFeaturesOrScoresThatAreNotNumbers) {
    const struct {
        const char* model;
        const char* output;
        double factor;
    } cases[] = {{"FsmnVadPreprocessor", "features", std::nan("")}, {"FsmnVad", "scores", HUGE_VAL}};
    for (const auto& c : cases) {
        const fs::path folder = temp.path() / (std::string("broken-") + c.model);
        testing::writeFsmnPreprocessor(folder);
        testing::writeFsmnScorer(folder);
        test_support::ml::scaleOutput(folder / (std::string(c.model) + ".mlmodelc"), c.output, c.factor);
        FsmnVadManager vad(FsmnVadModels::load(folder));
        try {
            vad.detect(std::vector<float>(16000, 0.5f));
            ADD_FAILURE() << c.output << " was read";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Prediction failed for model '") + c.model +
                                                     "': non-finite values in '" + c.output + "'");
        }
    }
}

TEST_F(FsmnVadTest, DetectsInAFileAtAnyRate) {
    FsmnVadManager vad(FsmnVadModels::load(modelFolder()));
    platform::audio::PcmBuffer loud({8000, 1}, 8000);
    std::fill_n(loud.channel(0), 8000, 0.5f);
    loud.setFrameLength(8000);
    const fs::path file = temp.path() / "loud.wav";
    platform::audio::writeWavFile(file.string(), loud, platform::audio::WavSampleType::float32);
    const std::vector<FsmnVadSegment> segments = vad.detect(file);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].startMs, 0);
    EXPECT_NEAR(double(segments[0].endMs), 1000, 10);  // the resampler's edges may round one frame
}

TEST_F(FsmnVadTest, LoadsAPackageAndReportsAMissingModel) {
    const fs::path folder = temp.path() / "package";
    testing::writeFsmnPreprocessor(folder, true);
    try {
        FsmnVadModels::load(folder);
        FAIL();
    } catch (const ASRError& error) {
        EXPECT_STREQ(error.what(), "ASR processing failed: FSMN-VAD model not found: FsmnVad");
    }
    testing::writeFsmnScorer(folder);
    FsmnVadManager vad(FsmnVadModels::load(folder));
    EXPECT_EQ(vad.detect(std::vector<float>(16000, 0.5f)), (std::vector<FsmnVadSegment>{{0, 1000}}));
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Loaded FSMN-VAD models"), messages.end());
}

TEST_F(FsmnVadTest, SkipsTheDownloadWhenBothModelsArePresent) {
    const fs::path folder = temp.path() / "data" / "Kestrune" / "Models" / "fsmn-vad";
    testing::writeFsmnPreprocessor(folder);
    testing::writeFsmnScorer(folder);
    EXPECT_TRUE(FsmnVadModels::modelsExist(folder));
    EXPECT_EQ(FsmnVadModels::download(), folder);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "FSMN-VAD models already present at: " + folder.string()),
              messages.end());
    EXPECT_TRUE(FsmnVadManager::load()->detect(std::vector<float>(1600, 0.0f)).empty());
}

}  // namespace
}  // namespace kestrune
