#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_model_store.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesizer.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/system_version.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/special_files.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using testing::TinyKokoroStages;
using testing::failure;
using Units = platform::ml::ComputeUnits;

const std::vector<float> style(128, 0.25f);

// Stage models read straight from a folder, with a hook run on every lookup.
class FolderStages : public KokoroAneStageModels {
public:
    explicit FolderStages(const fs::path& folder) {
        for (KokoroAneStage::Value value : KokoroAneStage::allCases) {
            const fs::path bundle = folder / std::string(KokoroAneStage(value).bundleName());
            if (fs::exists(bundle)) models_[value] = platform::ml::Model::load(bundle);
        }
    }
    std::shared_ptr<const platform::ml::Model> model(KokoroAneStage stage) const override {
        lookups.push_back(stage);
        if (onLookup) onLookup(stage);
        const auto found = models_.find(stage);
        if (found == models_.end()) throw KokoroAneError::modelNotLoaded(std::string(stage.bundleName()));
        return found->second;
    }
    std::int64_t predictions(KokoroAneStage stage) const { return models_.at(stage)->predictionCount(); }

    mutable std::vector<KokoroAneStage::Value> lookups;
    std::function<void(KokoroAneStage)> onLookup;

private:
    std::map<KokoroAneStage::Value, std::shared_ptr<const platform::ml::Model>> models_;
};

TinyKokoroStages with(const std::function<void(TinyKokoroStages&)>& change) {
    TinyKokoroStages stages;
    change(stages);
    return stages;
}

class KokoroAnePipelineTest : public kestrune::testing::HubFixture {
protected:
    fs::path models() const { return temp.path() / "models"; }
    fs::path repository() const { return models() / "kokoro-82m-coreml" / "ANE"; }
    fs::path stagesFolder(const TinyKokoroStages& stages) {
        const fs::path folder = temp.path() / ("stages" + std::to_string(++folders));
        testing::writeKokoroStages(folder, stages);
        return folder;
    }
    KokoroAneModelStore makeStore(KokoroAneComputeUnits units = KokoroAneComputeUnits::cpuOnly()) {
        return KokoroAneModelStore(models(), units, KokoroAneVariant::english);
    }
    long logCount(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::count(messages.begin(), messages.end(), message);
    }
    int folders = 0;
};

// An update replacing the repository folder while it loads, as a download moves one into
// place: another (its models marked, its vocabulary one symbol longer) takes its name once the
// first stage's metadata has been read. The store holds the seven models and the vocabulary of one folder,
// or fails naming it.
TEST_F(KokoroAnePipelineTest, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    const fs::path live = repository(), next = temp.path() / "next";
    const std::string vocabulary = R"({"h": 1, "ɛ": 2, "ˈ": 3, "l": 4, "o": 5, "ʊ": 6})";
    testing::writeKokoroRepository(live, {}, vocabulary);
    testing::writeKokoroRepository(next, {}, R"({"h": 1, "ɛ": 2, "ˈ": 3, "l": 4, "o": 5, "ʊ": 6, "z": 7})");
    for (KokoroAneStage::Value value : KokoroAneStage::allCases) {
        const fs::path metadata = next / std::string(KokoroAneStage(value).bundleName()) / "metadata.json";
        nlohmann::json document = nlohmann::json::parse(platform::readTextFile(metadata));
        (document.is_array() ? document[0] : document)["userDefinedMetadata"]["folder"] = "next";
        platform::writeFileAtomically(metadata, document.dump());
    }
    const std::string first(KokoroAneStage(KokoroAneStage::allCases[0]).bundleName());
    KokoroAneModelStore store = makeStore();
    std::string what;
    {
        const test_support::files::OnFirstRead update(live / first / "metadata.json",
                                                      [&] { test_support::files::exchangeFolders(next, live); });
        try {
            store.loadIfNeeded();
        } catch (const std::exception& error) {
            what = error.what();
        }
    }
    if (what.empty()) {
        const bool nextVocabulary = store.vocabulary().map().contains("z");
        for (KokoroAneStage::Value value : KokoroAneStage::allCases) {
            const auto& metadata = store.model(KokoroAneStage(value))->modelDescription().metadata;
            EXPECT_EQ(metadata.contains("folder"), nextVocabulary)
                << KokoroAneStage(value).bundleName() << ": read half from each folder";
        }
    } else if (what.find("weights/weight.bin") == std::string::npos) {
        EXPECT_EQ(what, "KokoroAne models not loaded: " + live.string() + " was replaced while its models loaded");
    }
}

TEST_F(KokoroAnePipelineTest, SynthesizesPhonemesEndToEndThroughTheStore) {
    testing::writeKokoroRepository(repository());
    auto store = makeStore();
    store.loadIfNeeded();
    const auto ids = store.vocabulary().encode("hɛˈloʊ");
    ASSERT_EQ(ids, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 0}));
    const auto [styleS, styleTimbre] = store.voicePack("af_heart")->slice(6);

    const auto result = KokoroAneSynthesizer::synthesize(ids, styleS, styleTimbre, 1.0f, store);
    EXPECT_EQ(result.predictedDurations, std::vector<std::int32_t>(8, 2));
    EXPECT_EQ(result.acousticFrames, 16);
    ASSERT_EQ(result.samples.size(), 9600u);
    EXPECT_EQ(result.sampleRate, 24000);
    EXPECT_EQ(result.encoderTokens, 8);
    EXPECT_EQ(result.inputIds, ids);
    EXPECT_FALSE(result.normalizedText.has_value());
    EXPECT_EQ(result.phonemes, "");
    for (double ms : {result.timings.albert, result.timings.postAlbert, result.timings.alignment,
                      result.timings.prosody, result.timings.noise, result.timings.vocoder, result.timings.tail}) {
        EXPECT_GT(ms, 0);
    }
    // Frame f carries token f / 2: t_en (id + 10) plus half of d (id), 600 samples each.
    for (int frame = 0; frame < 16; ++frame) {
        const float id = float(ids[std::size_t(frame / 2)]);
        EXPECT_FLOAT_EQ(result.samples[std::size_t(frame) * 600 + 599], id + 10 + 0.5f * id) << frame;
    }

    const auto faster = KokoroAneSynthesizer::synthesize(ids, styleS, styleTimbre, 2.0f, store);
    EXPECT_EQ(faster.acousticFrames, 8);
    EXPECT_EQ(faster.samples.size(), 4800u);
}

TEST_F(KokoroAnePipelineTest, RoundsAndClampsDurationsAfterCheckingEveryValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(KokoroAneSynthesizer::predictedDurations({0.4f, 1.5f, 2.5f, 2500.7f, -3.5f, 1.49f}),
              (std::vector<std::int32_t>{1, 2, 3, 2000, 1, 1}));
    EXPECT_TRUE(KokoroAneSynthesizer::predictedDurations({}).empty());
    for (const auto& values : {std::vector<float>{1, nan}, std::vector<float>{-inf, 2}, std::vector<float>{5000, inf}}) {
        EXPECT_EQ(failure([&] { KokoroAneSynthesizer::predictedDurations(values); }),
                  KokoroAneError::nonFiniteModelOutput("postAlbert", "duration").what());
    }
}

TEST_F(KokoroAnePipelineTest, EnforcesTheFrameCapOnTheSumOfDurations) {
    struct Case {
        std::vector<double> table;
        std::string error;  // empty: passes
    };
    const std::vector<Case> cases = {
        {{0.4, 1.5, 2.5, 2500.7}, "KokoroAne PostAlbert produced T_a=2006 frames > MAX_FRAMES=2000. Chunk the input."},
        {{1000, 999.6, 0.2, 0.1}, "KokoroAne PostAlbert produced T_a=2002 frames > MAX_FRAMES=2000. Chunk the input."},
        {{1000, 998, 0.7, 0.2}, ""},
        {{2500, std::nan(""), 1, 1}, KokoroAneError::nonFiniteModelOutput("postAlbert", "duration").what()},
    };
    for (const auto& c : cases) {
        const FolderStages stages(stagesFolder(with([&](auto& s) { s.durationById = c.table; })));
        if (c.error.empty()) {
            const auto result = KokoroAneSynthesizer::synthesize({0, 1, 2, 3}, style, style, 1.0f, stages);
            EXPECT_EQ(result.acousticFrames, 2000);
            EXPECT_EQ(result.samples.size(), 2000u * 600);
        } else {
            EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 2, 3}, style, style, 1.0f, stages); }),
                      c.error);
            EXPECT_EQ(stages.predictions(KokoroAneStage::alignment), 0);
        }
    }
}

// Audio that is not a number is the tail's fault, never samples of a result.
TEST_F(KokoroAnePipelineTest, RefusesAudioThatIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float gain : {nan, inf, -inf}) {
        const FolderStages stages(stagesFolder(with([&](auto& s) { s.tailGain = gain; })));
        EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 2, 0}, style, style, 1.0f, stages); }),
                  KokoroAneError::nonFiniteModelOutput("tail", "audio").what())
            << gain;
    }
    const FolderStages loud(stagesFolder(with([](auto& s) { s.tailGain = 1e30f; })));
    EXPECT_EQ(KokoroAneSynthesizer::synthesize({0, 1, 2, 0}, style, style, 1.0f, loud).samples.size(), 8u * 600);
}

TEST_F(KokoroAnePipelineTest, RejectsStyleVectorsBeforeAskingForAnyModel) {
    const FolderStages stages(stagesFolder({}));
    const std::vector<float> short127(127, 0), long129(129, 0);
    EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 0}, short127, style, 1, stages); }),
              "KokoroAne voice pack is invalid: style_s must be length 128, got 127");
    EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 0}, short127, long129, 1, stages); }),
              "KokoroAne voice pack is invalid: style_s must be length 128, got 127");
    EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 0}, style, long129, 1, stages); }),
              "KokoroAne voice pack is invalid: style_timbre must be length 128, got 129");
    EXPECT_TRUE(stages.lookups.empty());
}

TEST_F(KokoroAnePipelineTest, NamesTheStageOfAMissingOutputModelOrFailure) {
    const FolderStages withoutN(stagesFolder(with([](auto& s) { s.prosodyGivesN = false; })));
    EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 0}, style, style, 1, withoutN); }),
              "KokoroAne stage 'prosody' returned unexpected shape (expected MultiArray for 'N', got nil).");

    const FolderStages withoutVocoder(stagesFolder(with([](auto& s) { s.withVocoder = false; })));
    EXPECT_EQ(failure([&] { KokoroAneSynthesizer::synthesize({0, 1, 0}, style, style, 1, withoutVocoder); }),
              "KokoroAne model 'KokoroVocoder.mlmodelc' not loaded. Call initialize() first.");
    EXPECT_EQ(withoutVocoder.predictions(KokoroAneStage::noise), 1);
    EXPECT_EQ(withoutVocoder.predictions(KokoroAneStage::tail), 0);

    // An id past the duration table makes postAlbert's gather fail inside the runtime.
    const FolderStages table(stagesFolder(with([](auto& s) { s.durationById = {1, 2}; })));
    const std::string error = failure([&] { KokoroAneSynthesizer::synthesize({0, 5, 0}, style, style, 1, table); });
    EXPECT_EQ(error.rfind("KokoroAne stage 'postAlbert' failed: ", 0), 0u) << error;
}

TEST_F(KokoroAnePipelineTest, AStopDuringAlignmentEndsTheCallBeforeProsody) {
    FolderStages stages(stagesFolder({}));
    std::stop_source stop;
    stages.onLookup = [&](KokoroAneStage stage) {
        if (stage == KokoroAneStage::alignment) stop.request_stop();
    };
    EXPECT_THROW(KokoroAneSynthesizer::synthesize({0, 1, 0}, style, style, 1, stages, stop.get_token()),
                 CancellationError);
    EXPECT_EQ(stages.predictions(KokoroAneStage::alignment), 1);
    EXPECT_EQ(stages.predictions(KokoroAneStage::prosody), 0);

    std::stop_source already;
    already.request_stop();
    EXPECT_THROW(KokoroAneSynthesizer::synthesize({0, 1, 0}, style, style, 1, stages, already.get_token()),
                 CancellationError);
    EXPECT_EQ(stages.predictions(KokoroAneStage::albert), 1);
}

TEST_F(KokoroAnePipelineTest, LoadsOnceWithEachStagesUnitsAndKeepsVoicePacks) {
    testing::writeKokoroRepository(repository());
    auto store = makeStore(KokoroAneComputeUnits::aneTailGpu());
    EXPECT_FALSE(store.isLoaded());
    store.loadIfNeeded();
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(store.model(KokoroAneStage::albert)->configuration().computeUnits, Units::cpuAndNeuralEngine);
    EXPECT_EQ(store.model(KokoroAneStage::tail)->configuration().computeUnits, Units::cpuAndGPU);
    EXPECT_TRUE(store.model(KokoroAneStage::noise)->configuration().allowLowPrecisionAccumulationOnGPU);
    EXPECT_EQ(logCount("Loading 7 KokoroAne CoreML models from " + repository().string() + "..."), 1);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.starts_with("  loaded Kokoro") && m.ends_with(" ms") &&
                                       m.find(".mlmodelc in ") != std::string::npos;
                            }),
              7);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.starts_with("All 7 KokoroAne models loaded in ") && m.ends_with("s") &&
                                       m[m.size() - 4] == '.';
                            }),
              1);
    EXPECT_EQ(logCount("Loaded vocab (6 entries)"), 1);
    EXPECT_EQ(logCount("Loaded voice pack 'af_heart'"), 1);

    // Neither the disk nor the network is consulted again.
    fs::remove_all(repository());
    store.loadIfNeeded();
    EXPECT_EQ(store.voicePack("af_heart")->storage()[1], 1.0f / 256);
    EXPECT_EQ(logCount("Loaded voice pack 'af_heart'"), 1);
    EXPECT_TRUE(hub.requests().empty());

    store.cleanup();
    EXPECT_FALSE(store.isLoaded());
    EXPECT_EQ(failure([&] { store.voicePack("af_heart"); }),
              "KokoroAne model 'voice pack (repo not initialized)' not loaded. Call initialize() first.");
}

TEST_F(KokoroAnePipelineTest, AnUnloadedStoreNamesWhatIsMissing) {
    auto store = makeStore();
    EXPECT_EQ(failure([&] { store.voicePack("af_heart"); }),
              "KokoroAne model 'voice pack (repo not initialized)' not loaded. Call initialize() first.");
    EXPECT_EQ(failure([&] { store.model(KokoroAneStage::vocoder); }),
              "KokoroAne model 'KokoroVocoder.mlmodelc' not loaded. Call initialize() first.");
    EXPECT_EQ(failure([&] { store.vocabulary(); }),
              "KokoroAne model 'vocab.json' not loaded. Call initialize() first.");
}

TEST_F(KokoroAnePipelineTest, KeepsNothingFromAFailedLoad) {
    // The hub serves the same incomplete set: the download's error passes through.
    testing::writeKokoroRepository(temp.path() / "served", with([](auto& s) { s.withTail = false; }));
    test_support::addFolder(hub, "Ambrevo/kokoro-82m-coreml", temp.path() / "served", "ANE/");
    testing::writeKokoroRepository(repository(), with([](auto& s) { s.withTail = false; }));
    auto store = makeStore();
    EXPECT_EQ(failure([&] { store.loadIfNeeded(); }),
              "Model file not found: KokoroTail_v2.mlmodelc");
    EXPECT_FALSE(store.isLoaded());
    EXPECT_THROW(store.model(KokoroAneStage::albert), KokoroAneError);

    fs::remove_all(repository());
    testing::writeKokoroRepository(repository(), {}, "[1]");
    EXPECT_EQ(failure([&] { store.loadIfNeeded(); }),
              "KokoroAne vocab.json at " + (repository() / "vocab.json").string() +
                  " is malformed: expected top-level JSON object");
    EXPECT_FALSE(store.isLoaded());
    EXPECT_THROW(store.model(KokoroAneStage::albert), KokoroAneError);
    EXPECT_FALSE(store.repoDirectory().has_value());
}

TEST_F(KokoroAnePipelineTest, AFailedDefaultVoiceLeavesTheStoreLoaded) {
    testing::writeKokoroRepository(repository());
    platform::writeFileAtomically(repository() / "af_heart.bin", std::string(4, '\0'));
    auto store = makeStore();
    EXPECT_EQ(failure([&] { store.loadIfNeeded(); }),
              "KokoroAne voice pack is invalid: expected 130560 fp32 elements, got 1");
    EXPECT_TRUE(store.isLoaded());
    EXPECT_NO_THROW(store.loadIfNeeded());
    EXPECT_THROW(store.voicePack("af_heart"), KokoroAneError);
}

TEST_F(KokoroAnePipelineTest, ComputeUnitPresetsPlaceEachStage) {
    const auto ne = Units::cpuAndNeuralEngine, gpu = Units::cpuAndGPU, cpu = Units::cpuOnly;
    auto plan = [](Units a, Units tail) {
        KokoroAneComputeUnits units;
        units.albert = units.postAlbert = units.alignment = units.prosody = units.vocoder = a;
        units.noise = units.tail = tail;
        return units;
    };
    const int previous = platform::SystemVersion::setMajor(26);
    EXPECT_EQ(KokoroAneComputeUnits::defaultUnits(), plan(ne, gpu));
    EXPECT_EQ(KokoroAneComputeUnits(TtsComputeUnitPreset::defaultPreset), KokoroAneComputeUnits::aneTailGpu());
    platform::SystemVersion::setMajor(27);
    EXPECT_EQ(KokoroAneComputeUnits::defaultUnits(), plan(ne, cpu));
    EXPECT_EQ(KokoroAneComputeUnits(TtsComputeUnitPreset::defaultPreset), KokoroAneComputeUnits::aneTailCpu());
    platform::SystemVersion::setMajor(previous);

    EXPECT_EQ(KokoroAneComputeUnits(TtsComputeUnitPreset::cpuOnly), plan(cpu, cpu));
    EXPECT_EQ(KokoroAneComputeUnits(TtsComputeUnitPreset::cpuAndGpu), plan(gpu, gpu));
    EXPECT_EQ(KokoroAneComputeUnits(TtsComputeUnitPreset::allAne), plan(ne, ne));
    EXPECT_EQ(KokoroAneComputeUnits(TtsComputeUnitPreset::aneTailGpu), plan(ne, gpu));
    EXPECT_EQ(platform::SystemVersion::major(), 27);
}

TEST_F(KokoroAnePipelineTest, AMissingSpanishLexiconIsRetriedOnlyAfterFiveMinutes) {
    const tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
    auto store = KokoroAneModelStore(models(), KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::spanish);
    auto now = std::chrono::steady_clock::time_point{};
    store.setClock([&] { return now; });
    const std::string warning = "Spanish lexicon unavailable (Unexpected response (status 404) while downloading "
                                "es_lexicon_cache.json); using spelling rules only";
    EXPECT_TRUE(store.spanishLexicon().lower.empty());
    EXPECT_TRUE(store.spanishLexicon().lower.empty());
    EXPECT_EQ(logCount(warning), 1);
    EXPECT_EQ(hub.requests().size(), 1u);

    hub.addFile("Ambrevo/kokoro-82m-coreml", "es_lexicon_cache.json", R"({"lower": {"y": ["i"]}})");
    now += std::chrono::seconds(299);
    EXPECT_TRUE(store.spanishLexicon().lower.empty());
    EXPECT_EQ(hub.requests().size(), 1u);
    now += std::chrono::seconds(1);
    EXPECT_EQ(store.spanishLexicon().lower.at("y"), "i");
    EXPECT_EQ(logCount("Loaded Spanish lexicon (1 exceptions)"), 1);
    // The shared default location, not the store's own folder.
    EXPECT_TRUE(fs::exists(temp.path() / ".cache" / "kestrune" / "Models" / "kokoro" / "es_lexicon_cache.json"));
    EXPECT_EQ(store.spanishLexicon().lower.size(), 1u);
    EXPECT_EQ(logCount("Loaded Spanish lexicon (1 exceptions)"), 1);

    store.cleanup();
    EXPECT_EQ(store.spanishLexicon().lower.size(), 1u);
    EXPECT_EQ(logCount("Loaded Spanish lexicon (1 exceptions)"), 2);
    EXPECT_EQ(hub.requests().size(), 2u);
}

}  // namespace
}  // namespace kestrune::tts

namespace kestrune::tts {
namespace {

struct KokoroSpecialFileCase {
    const char* file;  // in the repository folder
    test_support::ml::SpecialFile kind;
    bool repaired;  // the cache is taken for one of an older compiler and downloaded again
};

class KokoroAneSpecialFiles : public kestrune::testing::HubFixture,
                              public ::testing::WithParamInterface<KokoroSpecialFileCase> {};

// A named pipe or a link to /dev/zero in place of a file of the downloaded set: the load ends in
// an error naming the file, or downloads the set again, instead of waiting on the pipe or reading
// without end.
TEST_P(KokoroAneSpecialFiles, EndTheLoadInAnErrorOrADownload) {
    const auto& c = GetParam();
    testing::writeKokoroRepository(temp.path() / "served");
    test_support::addFolder(hub, "Ambrevo/kokoro-82m-coreml", temp.path() / "served", "ANE/");
    const fs::path repository = temp.path() / "models" / "kokoro-82m-coreml" / "ANE";
    testing::writeKokoroRepository(repository);
    test_support::ml::replaceWithSpecialFile(repository / c.file, c.kind);
    KokoroAneModelStore store(temp.path() / "models", KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::english);
    const std::string error = failure([&] { store.loadIfNeeded(); });
    if (c.repaired) {
        EXPECT_TRUE(store.isLoaded()) << error;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(repository / c.file)));
    } else {
        EXPECT_FALSE(store.isLoaded());
        EXPECT_THAT(error, ::testing::HasSubstr(fs::path(c.file).filename().string()));
        EXPECT_THAT(error, ::testing::HasSubstr(test_support::ml::refusal(c.file, c.kind)));
    }
}

std::vector<KokoroSpecialFileCase> kokoroSpecialFileCases() {
    std::vector<KokoroSpecialFileCase> out;
    for (const auto kind : test_support::ml::specialFiles) {
        out.push_back({"KokoroAlbert.mlmodelc/model.mil", kind, true});
        out.push_back({"KokoroAlbert.mlmodelc/metadata.json", kind, false});
        out.push_back({"vocab.json", kind, false});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Files, KokoroAneSpecialFiles, ::testing::ValuesIn(kokoroSpecialFileCases()),
                         [](const ::testing::TestParamInfo<KokoroSpecialFileCase>& info) {
                             return test_support::ml::caseName("Kokoro", info.param.file, info.param.kind);
                         });

}  // namespace
}  // namespace kestrune::tts
