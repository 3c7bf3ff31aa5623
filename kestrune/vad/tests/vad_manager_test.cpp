#include "kestrune/vad/vad_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/vad/tests/vad_test_model.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/special_files.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::vector<float> varied(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = float(i % 97) / 194.0f;
    return samples;
}

class VadManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::ml::Model> model(const std::string& probabilityName = "vad_output", bool withCell = true) {
        return platform::ml::Model::load(
            testing::writeVadModel(folder.path() / probabilityName, "vad", probabilityName, withCell));
    }
    platform::TemporaryFolder folder;
    testing::CapturedLog captured;
};

TEST_F(VadManagerTest, ScoresChunksWithTheStateCarriedAndTheLastChunkPadded) {
    VadManager vad(VadConfig::defaultConfig(), model());
    EXPECT_TRUE(vad.isAvailable());
    const std::vector<float> samples = varied(10000);
    const std::vector<VadResult> results = vad.processAudioSamples(samples);
    ASSERT_EQ(results.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(results[k].outputState.hiddenState, std::vector<float>(128, float(k + 1))) << k;

    // The third: the second chunk's last 64 samples, 1808 samples, then 2288 copies of the last.
    std::vector<float> input(samples.begin() + 8192 - 64, samples.end());
    input.resize(4160, samples.back());
    EXPECT_NEAR(results[2].probability, testing::vadModelProbability(input), 1e-4);
    EXPECT_EQ(results[2].outputState.context, std::vector<float>(64, samples.back()));
    EXPECT_TRUE(vad.processAudioSamples({}).empty());
}

// A model whose weights went bad names itself and the output, instead of scoring every chunk as
// speech or as silence.
TEST_F(VadManagerTest, RefusesAProbabilityOrStateThatIsNotANumber) {
    for (const auto& [output, factor] : std::vector<std::pair<std::string, double>>{
             {"vad_output", std::nan("")}, {"new_hidden_state", HUGE_VAL}, {"new_cell_state", -HUGE_VAL}}) {
        const fs::path built = testing::writeVadModel(folder.path() / ("broken-" + output), "vad");
        test_support::ml::scaleOutput(built, output, factor);
        VadManager vad(VadConfig::defaultConfig(), platform::ml::Model::load(built));
        try {
            vad.processAudioSamples(varied(10000));
            ADD_FAILURE() << output << " was read";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), ("Prediction failed for model 'vad': non-finite values in '" + output + "'").c_str());
        }
    }
}

TEST_F(VadManagerTest, NormalisesChunksToTheModelsLength) {
    VadManager vad(VadConfig::defaultConfig(), model());
    const std::vector<float> shortChunk = varied(100);
    const VadResult scored = vad.processChunk(shortChunk);
    EXPECT_EQ(scored.outputState.context, std::vector<float>(64, shortChunk.back()));
    std::vector<float> input(64, 0.0f);
    input.insert(input.end(), shortChunk.begin(), shortChunk.end());
    input.resize(4160, shortChunk.back());
    EXPECT_NEAR(scored.probability, testing::vadModelProbability(input), 1e-4);

    std::vector<float> longChunk = varied(4096);
    longChunk.resize(5000, 1.0f);  // never seen: the chunk is cut to 4096
    EXPECT_EQ(vad.processChunk(longChunk).probability,
              vad.processChunk(std::span<const float>(longChunk).first(4096)).probability);
    EXPECT_EQ(vad.processChunk({}).outputState.context, std::vector<float>(64, 0.0f));
}

TEST_F(VadManagerTest, AProbabilityEqualToTheThresholdIsVoice) {
    const auto shared = model();
    const float probability = VadManager(VadConfig::defaultConfig(), shared).processChunk(varied(4096)).probability;
    VadConfig config;
    config.defaultThreshold = probability;
    EXPECT_TRUE(VadManager(config, shared).processChunk(varied(4096)).isVoiceActive);
    config.defaultThreshold = std::nextafter(probability, 1.0f);
    EXPECT_FALSE(VadManager(config, shared).processChunk(varied(4096)).isVoiceActive);
}

TEST_F(VadManagerTest, FindsOutputsByLowerCasedSubstring) {
    VadManager vad(VadConfig::defaultConfig(), model("Speech_VAD_Output_Prob"));
    const VadResult scored = vad.processChunk(std::vector<float>(4096, 0.5f));
    EXPECT_GT(scored.probability, 0.99f);
    EXPECT_TRUE(scored.isVoiceActive);
}

TEST_F(VadManagerTest, ReportsAMissingModelOrOutput) {
    VadManager none(VadConfig::defaultConfig(), std::shared_ptr<platform::ml::Model>());
    EXPECT_FALSE(none.isAvailable());
    try {
        none.processChunk(varied(10));
        FAIL();
    } catch (const VadError& error) {
        EXPECT_STREQ(error.what(), "VAD system not initialized");
    }
    VadManager noCell(VadConfig::defaultConfig(), model("vad_output", false));
    try {
        noCell.processAudioSamples(varied(10));
        FAIL();
    } catch (const VadError& error) {
        EXPECT_EQ(error.kind(), VadError::Kind::modelProcessingFailed);
        EXPECT_STREQ(error.what(), "Model processing failed: No new cell state output");
    }
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "No new cell state output found"), messages.end());
}

TEST_F(VadManagerTest, ConvertsFilesAndBuffersTo16kHzMonoFirst) {
    VadManager vad(VadConfig::defaultConfig(), model());
    // 0.6 s of a loud 48 kHz stereo signal: 9600 samples at 16 kHz, three chunks.
    platform::audio::PcmBuffer stereo({48000, 2}, 28800);
    std::fill_n(stereo.channel(0), 28800, 0.5f);
    std::fill_n(stereo.channel(1), 28800, 0.5f);
    stereo.setFrameLength(28800);
    const fs::path file = folder.path() / "loud.wav";
    platform::audio::writeWavFile(file.string(), stereo, platform::audio::WavSampleType::float32);
    for (const auto& results : {vad.process(stereo), vad.process(file)}) {
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[2].outputState.hiddenState[0], 3.0f);
        EXPECT_TRUE(results[1].isVoiceActive);
    }
    EXPECT_EQ(vad.process(std::vector<float>(4097, 0.0f)).size(), 2u);
}

class VadManagerHubTest : public testing::HubFixture {};

TEST_F(VadManagerHubTest, DownloadsTheModelOnceAndLoadsIt) {
    const fs::path built = testing::writeVadModel(temp.path() / "built");
    const std::string name = built.filename().string();
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
        if (entry.is_regular_file())
            hub.addFile("Ambrevo/silero-vad-coreml", name + "/" + fs::relative(entry.path(), built).string(),
                        platform::readFile(entry.path()));
    }
    const fs::path base = temp.path() / "Kestrune";
    VadManager first(VadConfig::defaultConfig(), base);
    EXPECT_TRUE(first.isAvailable());
    EXPECT_TRUE(fs::exists(base / "Models" / "silero-vad" / name / "model.mil"));
    EXPECT_FALSE(requestsFor("/resolve/").empty());
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "VAD model loaded successfully"), messages.end());

    hub.clearRequests();
    VadManager second(VadConfig::defaultConfig(), base);
    EXPECT_TRUE(second.isAvailable());
    EXPECT_TRUE(requestsFor("/resolve/").empty());
    EXPECT_GT(second.processChunk(std::vector<float>(4096, 0.5f)).probability, 0.99f);
}

struct VadSpecialFileCase {
    const char* file;  // in the cached model
    test_support::ml::SpecialFile kind;
};

class VadManagerSpecialFiles : public VadManagerHubTest, public ::testing::WithParamInterface<VadSpecialFileCase> {};

// A named pipe or a link to /dev/zero in place of a file of the cached model fails the first load
// with an error naming the file, instead of waiting on the pipe or reading without end; the model
// is then downloaded again.
TEST_P(VadManagerSpecialFiles, FailTheFirstLoadAndAreDownloadedAgain) {
    const auto& c = GetParam();
    const fs::path built = testing::writeVadModel(temp.path() / "built");
    const std::string name = built.filename().string();
    test_support::addFolder(hub, "Ambrevo/silero-vad-coreml", built, name + "/");
    const fs::path base = temp.path() / "Kestrune";
    const fs::path cached = base / "Models" / "silero-vad" / name;
    testing::writeVadModel(cached.parent_path());
    test_support::ml::replaceWithSpecialFile(cached / c.file, c.kind);
    VadManager vad(VadConfig::defaultConfig(), base);
    EXPECT_TRUE(vad.isAvailable());
    const auto messages = captured.log().messages();
    const auto first = std::find_if(messages.begin(), messages.end(),
                                    [](const std::string& m) { return m.starts_with("First load failed: "); });
    ASSERT_NE(first, messages.end());
    EXPECT_THAT(*first, ::testing::HasSubstr(c.file));
    EXPECT_THAT(*first, ::testing::HasSubstr(test_support::ml::refusal(c.file, c.kind)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cached / c.file)));
}

INSTANTIATE_TEST_SUITE_P(Files, VadManagerSpecialFiles,
                         ::testing::Values(VadSpecialFileCase{"model.mil", test_support::ml::SpecialFile::namedPipe},
                                           VadSpecialFileCase{"model.mil", test_support::ml::SpecialFile::linkToDevZero},
                                           VadSpecialFileCase{"metadata.json", test_support::ml::SpecialFile::namedPipe},
                                           VadSpecialFileCase{"metadata.json", test_support::ml::SpecialFile::linkToDevZero}),
                         [](const ::testing::TestParamInfo<VadSpecialFileCase>& info) {
                             return test_support::ml::caseName("Vad", info.param.file, info.param.kind);
                         });

}  // namespace
}  // namespace kestrune
