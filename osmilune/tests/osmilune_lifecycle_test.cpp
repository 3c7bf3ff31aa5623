#include "osmilune/core/osmilune.hpp"
#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio_encoder.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/core/model_utilities.hpp"
#include "platform/base/file_io.hpp"
#include "osmilune/tests/fake_whisper_tokenizer.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/environment_error.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/special_files.hpp"
#include "test_support/ml/whisper_models.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace osmilune {
namespace {

namespace whisper = test_support::ml::whisper;
using tarvenic::ModelState;
using Transition = std::pair<std::optional<ModelState>, ModelState>;

class OsmiluneLifecycle : public testing::Test {
protected:
    void SetUp() override {
        tarvenic::Logging::updateCallback([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        tarvenic::Logging::updateCallback({});
        tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::none);
    }

    // A model folder with the three tiny models; the decoder only when asked.
    std::string modelFolder(bool withDecoder = true, bool packages = false) {
        const auto root = folder.path() / ("models" + std::to_string(folders++));
        std::filesystem::create_directories(root);
        const whisper::MelSizes mel{.windowSamples = 12, .melCount = 2, .package = packages};
        whisper::writeMelSpectrogram(root, mel);
        whisper::writeAudioEncoder(root, mel);
        if (withDecoder) {
            const std::int64_t V = testing_support::FakeWhisperTokenizer::vocabularySize;
            whisper::writeCountingDecoder(root, {.embedDim = 4, .windowSize = 6, .vocabulary = V},
                                          std::vector<double>(static_cast<std::size_t>(224 * V), 0.0));
        }
        return root.string();
    }

    OsmiluneConfig verboseConfig() {
        OsmiluneConfig config;
        config.verbose = true;
        config.logLevel = tarvenic::Logging::LogLevel::debug;
        return config;
    }

    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    platform::TemporaryFolder folder;
    int folders = 0;
    std::vector<std::string> lines;
};

TEST_F(OsmiluneLifecycle, PrewarmThenLoadAnnouncesEveryState) {
    auto config = verboseConfig();
    config.modelFolder = modelFolder();
    config.load = false;
    auto engine = Osmilune::create(config);
    EXPECT_EQ(engine->modelState(), ModelState::unloaded);
    std::vector<Transition> transitions;
    engine->setModelStateCallback([&](std::optional<ModelState> old, ModelState now) {
        transitions.emplace_back(old, now);
    });
    engine->setTokenizer(std::make_shared<testing_support::FakeWhisperTokenizer>());
    EXPECT_EQ(engine->textDecoder()->tokenizer(), engine->tokenizer());

    engine->prewarmModels();
    engine->loadModels(false);
    EXPECT_EQ(transitions, (std::vector<Transition>{{ModelState::unloaded, ModelState::prewarming},
                                                    {ModelState::prewarming, ModelState::prewarmed},
                                                    {ModelState::prewarmed, ModelState::loading},
                                                    {ModelState::loading, ModelState::loaded}}));
    EXPECT_TRUE(logged("Tokenizer already exists on Osmilune, skipping load"));
    const auto timings = engine->currentTimings();
    EXPECT_GT(timings.decoderLoadTime, 0);
    EXPECT_GT(timings.encoderLoadTime, 0);
    EXPECT_GT(timings.decoderSpecializationTime, 0);
    EXPECT_GE(timings.modelLoading, timings.prewarmLoadTime);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Loaded models for whisper size: tiny in ", 0) == 0;
    }));
    EXPECT_TRUE(dynamic_cast<TextDecoder&>(*engine->textDecoder()).model());

    transitions.clear();
    engine->unloadModels();
    EXPECT_EQ(transitions, (std::vector<Transition>{{ModelState::loaded, ModelState::unloading},
                                                    {ModelState::unloading, ModelState::unloaded}}));
    EXPECT_TRUE(logged("Unloaded all models"));
    EXPECT_FALSE(dynamic_cast<TextDecoder&>(*engine->textDecoder()).model());
    EXPECT_TRUE(engine->tokenizer());
}

TEST_F(OsmiluneLifecycle, LoadFailuresNameTheMissingPieceAndLeaveTheState) {
    auto engine = Osmilune::create(verboseConfig());
    EXPECT_FALSE(engine->modelFolder());
    try {
        engine->loadModels(false);
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::modelsUnavailable);
        EXPECT_STREQ(error.what(), "Model folder is not set.");
    }
    EXPECT_EQ(engine->modelState(), ModelState::loading);

    const auto folderPath = modelFolder(false);
    engine->setModelFolder(std::filesystem::path(folderPath));
    try {
        engine->loadModels(false);
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.message(), "Model file not found at " + folderPath + "/TextDecoder.mlmodelc");
    }

    // No model loaded: no sizes to detect a variant from.
    try {
        engine->loadTokenizerIfNeeded();
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::tokenizerUnavailable);
        EXPECT_STREQ(error.what(), "Tokenizer is unavailable");
    }
}

TEST_F(OsmiluneLifecycle, CreationSetsTheLogLevelAndAFolderWithDownloadDownloadsNothing) {
    Osmilune::CreationArguments arguments;
    arguments.modelFolder = modelFolder();
    arguments.download = true;
    arguments.load = false;
    arguments.tokenizerFolder = folder.path() / "tokenizers";
    auto engine = Osmilune::create(arguments);
    EXPECT_EQ(engine->modelFolder(), std::filesystem::path(*arguments.modelFolder));
    EXPECT_EQ(engine->tokenizerFolder(), folder.path() / "tokenizers");
    EXPECT_EQ(tarvenic::Logging::shared().logLevel(), tarvenic::Logging::LogLevel::none);
    EXPECT_EQ(engine->modelState(), ModelState::unloaded);
}

// The log level belongs to the whole process: an engine that is not verbose leaves the level
// its host set, and a verbose one only lets more through.
TEST_F(OsmiluneLifecycle, AQuietEngineNeverSilencesTheProcesssLog) {
    using Level = tarvenic::Logging::LogLevel;
    tarvenic::Logging::updateLogLevel(Level::info);
    OsmiluneConfig quiet;
    quiet.modelFolder = modelFolder();
    quiet.load = false;
    quiet.logLevel = Level::error;
    Osmilune::create(quiet);
    EXPECT_EQ(tarvenic::Logging::shared().logLevel(), Level::info);
    quiet.verbose = true;
    Osmilune::create(quiet);
    EXPECT_EQ(tarvenic::Logging::shared().logLevel(), Level::info) << "error would hide the host's info lines";
    auto verbose = verboseConfig();
    verbose.modelFolder = quiet.modelFolder;
    verbose.load = false;
    Osmilune::create(verbose);
    EXPECT_EQ(tarvenic::Logging::shared().logLevel(), Level::debug);
}

TEST_F(OsmiluneLifecycle, LoadsModelPackagesThroughTheCompiler) {
    auto config = verboseConfig();
    config.modelFolder = modelFolder(true, true);
    config.load = false;
    auto engine = Osmilune::create(config);
    engine->setTokenizer(std::make_shared<testing_support::FakeWhisperTokenizer>());
    engine->loadModels(false);
    EXPECT_EQ(engine->modelState(), ModelState::loaded);
    EXPECT_EQ(engine->featureExtractor()->windowSamples(), 12);
    EXPECT_EQ(engine->audioEncoder()->embedSize(), 2);
}

TEST_F(OsmiluneLifecycle, CreationDownloadsWhenAskedAndReportsAFailedDownload) {
    tarvenic::hub::testing_support::NetworkMonitorOff monitorOff;
    test_support::FakeModelHub hub;
    hub.addFile("owner/models", "openai_whisper-tiny/config.json", "{}");
    OsmiluneConfig config;
    config.model = "openai_whisper-tiny";
    config.modelRepo = "owner/models";
    config.modelEndpoint = hub.endpoint();
    config.downloadBase = folder.path() / "cache";
    config.download = true;
    auto engine = Osmilune::create(config);
    EXPECT_EQ(engine->modelFolder(), folder.path() / "cache/models/owner/models/openai_whisper-tiny");
    EXPECT_EQ(engine->modelState(), ModelState::unloaded);
    EXPECT_EQ(engine->tokenizerFolder(), folder.path() / "cache");

    config.model = "openai_whisper-missing";
    try {
        Osmilune::create(config);
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::modelsUnavailable);
        EXPECT_EQ(error.message().rfind("Model not found. Please check the model or repo name and try again.\nError: ",
                                        0),
                  0u)
            << error.message();
    }
}

TEST_F(OsmiluneLifecycle, FindsTheTokenizerInsideTheModelFolderAndDetectsTheVariant) {
    auto config = verboseConfig();
    config.modelFolder = modelFolder();
    config.tokenizerFolder = folder.path() / "tokenizers";
    config.load = false;
    auto engine = Osmilune::create(config);
    const auto variant = ModelUtilities::detectVariant(testing_support::FakeWhisperTokenizer::vocabularySize, 2);
    const auto place = std::filesystem::path(*config.modelFolder) / "models" /
                       ModelUtilities::tokenizerNameForVariant(variant);
    std::filesystem::create_directories(place);
    platform::writeFileAtomically(place / "tokenizer.json",
                                  R"({"model": {"type": "BPE", "vocab": {"inside": 7}, "merges": []}})");
    platform::writeFileAtomically(place / "tokenizer_config.json", R"({"tokenizer_class": "WhisperTokenizer"})");

    engine->loadModels(false);
    EXPECT_EQ(engine->modelVariant(), variant);
    EXPECT_TRUE(engine->textDecoder()->isModelMultilingual());  // not the English-only size
    ASSERT_TRUE(engine->tokenizer());
    EXPECT_EQ(engine->tokenizer()->convertIdToToken(7), "inside");
    EXPECT_EQ(engine->textDecoder()->tokenizer(), engine->tokenizer());
    const auto checks = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Checking for local tokenizer at ", 0) == 0;
    });
    EXPECT_EQ(checks, 4);
}

struct WhisperSpecialFileCase {
    const char* file;  // in the model folder
    test_support::ml::SpecialFile kind;
};

class OsmiluneSpecialFiles : public OsmiluneLifecycle, public ::testing::WithParamInterface<WhisperSpecialFileCase> {};

// A named pipe or a link to /dev/zero in place of a file of the given model folder, of one of its
// models or of its own tokenizer: the load ends in an error naming the file instead of waiting on
// the pipe or reading without end.
TEST_P(OsmiluneSpecialFiles, EndTheLoadInAnErrorNamingTheFile) {
    const auto& c = GetParam();
    auto config = verboseConfig();
    config.modelFolder = modelFolder();
    config.load = false;
    const std::filesystem::path given(*config.modelFolder);
    platform::writeFileAtomically(given / "tokenizer.json", R"({"model": {"type": "BPE", "vocab": {"a": 0}, "merges": []}})");
    platform::writeFileAtomically(given / "tokenizer_config.json", R"({"tokenizer_class": "WhisperTokenizer"})");
    auto engine = Osmilune::create(config);
    test_support::ml::replaceWithSpecialFile(std::filesystem::path(*config.modelFolder) / c.file, c.kind);
    std::string error = "(no error)";
    try {
        engine->loadModels(false);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_THAT(error, ::testing::HasSubstr(std::filesystem::path(c.file).filename().string()));
    EXPECT_THAT(error, ::testing::HasSubstr(test_support::ml::refusal(c.file, c.kind)));
}

std::vector<WhisperSpecialFileCase> whisperSpecialFileCases() {
    std::vector<WhisperSpecialFileCase> out;
    for (const auto kind : test_support::ml::specialFiles) {
        for (const char* file : {"AudioEncoder.mlmodelc/model.mil", "MelSpectrogram.mlmodelc/metadata.json",
                                 "TextDecoder.mlmodelc/weights/weight.bin", "tokenizer.json"})
            out.push_back({file, kind});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Files, OsmiluneSpecialFiles, ::testing::ValuesIn(whisperSpecialFileCases()),
                         [](const ::testing::TestParamInfo<WhisperSpecialFileCase>& info) {
                             return test_support::ml::caseName("Whisper", info.param.file, info.param.kind);
                         });

class RecordingProcessor : public AudioProcessor {
public:
    int stops = 0;
    void stopRecording() override {
        ++stops;
        AudioProcessor::stopRecording();
    }
};

TEST_F(OsmiluneLifecycle, ClearStateStartsFreshTimingsAndStopsRecording) {
    auto config = verboseConfig();
    auto processor = std::make_shared<RecordingProcessor>();
    config.audioProcessor = processor;
    auto engine = Osmilune::create(config);
    auto timings = engine->currentTimings();
    timings.inputAudioSeconds = 9;
    engine->setCurrentTimings(timings);
    engine->clearState();
    EXPECT_EQ(engine->currentTimings().inputAudioSeconds, 0.001);
    EXPECT_EQ(processor->stops, 1);
    engine.reset();
    EXPECT_EQ(processor->stops, 2);
}

class CountingEngine : public Osmilune {
public:
    using Osmilune::Osmilune;
    int loads = 0;
    void loadModels(bool) override { ++loads; }
};

TEST_F(OsmiluneLifecycle, CreationRunsASubclassesOverrides) {
    auto config = verboseConfig();
    config.modelFolder = modelFolder();
    config.prewarm = true;
    auto engine = Osmilune::create<CountingEngine>(config);
    EXPECT_EQ(engine->loads, 2);  // prewarm goes through loadModels too
}

}  // namespace
}  // namespace osmilune
