// The English Nemotron streaming recognizer and its configuration, on band-recipe models built
// in the real format, and the streaming variants that make every streaming recognizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_model_variant.hpp"
#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "kestrune/asr/tests/nemotron_band_folder.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using namespace testing;

using testing::writeNemotronMetadata;

class NemotronTest : public ::testing::Test {
protected:
    // A model folder with small caches; `chunkMelFrames` 224 is the 2,240 ms geometry.
    fs::path models(std::optional<std::int64_t> chunkMelFrames, band::JointVariant joint = band::JointVariant::normal,
                    band::NemotronEncoderVariant encoder = band::NemotronEncoderVariant::bands, bool fused = false) {
        const auto folder = temp.path() / ("m" + std::to_string(counter++));
        band::writeNemotronModels(folder, recipe, geometry, encoder, joint, fused);
        if (chunkMelFrames) writeNemotronMetadata(folder, geometry, *chunkMelFrames);
        return folder;
    }

    platform::TemporaryFolder temp{"kestrune-nemotron-"};
    band::BandRecipe recipe = band::nemotronRecipe();
    band::NemotronGeometry geometry{9, {1, 2, 3, 4}, {1, 2, 4, 2}};
    int counter = 0;
};

TEST_F(NemotronTest, ChunksOf2240msAndAPaddedLastChunk) {
    StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms560);
    EXPECT_EQ(errorOf([&] { manager.finish(); }), "AsrManager not initialized. Call initialize() first.");
    manager.loadModelsFrom(models(224));
    EXPECT_EQ(manager.displayName(), "Nemotron 0.6B (2240ms)");
    manager.appendSamples(std::vector<float>(80000, 0.0f));
    manager.processBufferedAudio();
    EXPECT_EQ(manager.processedChunks(), 2);
    EXPECT_EQ(manager.bufferedSamples(), 8320u);
    EXPECT_EQ(manager.finish(), "");
    EXPECT_EQ(manager.processedChunks(), 3);
    EXPECT_EQ(manager.bufferedSamples(), 0u);

    // Full chunks still buffered at the end are decoded too, not dropped.
    manager.reset();
    manager.appendSamples(band::speak(recipe, {{0, 28}, {0, 20}, {2, 4}, {0, 20}}));
    EXPECT_EQ(manager.finish(), "bravo");
    EXPECT_EQ(manager.processedChunks(), 3);

    // The first chunk of a stream has zeros where the previous chunk's frames go.
    manager.reset();
    MultiArray mel({1, 128, 225}, MultiArrayDataType::Float32);
    mel.fill(3.0);
    const auto input = manager.prependMelCache(mel);
    ASSERT_EQ(input.shape(), (std::vector<std::int64_t>{1, 128, 233}));
    for (std::int64_t t = 0; t < 233; ++t) EXPECT_EQ(input.valueAt({0, 5, t}), t < 9 ? 0.0 : 3.0) << t;
}

TEST_F(NemotronTest, NeverBlankJointAndStreamTimes) {
    StreamingNemotronAsrManager manager;
    manager.loadModelsFrom(models(224, band::JointVariant::neverBlank));
    manager.appendSamples(std::vector<float>(3 * 35840, 0.0f));
    manager.processBufferedAudio();
    const auto timings = manager.getTokenTimings();
    // 28 encoder frames a chunk, ten tokens a frame.
    ASSERT_EQ(timings.size(), 3u * 280u);
    const std::int64_t t = 5;
    EXPECT_DOUBLE_EQ(timings[size_t(2 * 280 + 10 * t)].startTime, double(2 * 28 + t) * 0.08);
    EXPECT_DOUBLE_EQ(timings[size_t(2 * 280 + 10 * t)].endTime, double(2 * 28 + t + 1) * 0.08);
    manager.reset();
    manager.appendSamples(std::vector<float>(35840, 0.0f));
    manager.processBufferedAudio();
    EXPECT_DOUBLE_EQ(manager.getTokenTimings().front().startTime, 0.0);
}

TEST_F(NemotronTest, LoadingRules) {
    StreamingNemotronAsrManager zeros;
    EXPECT_EQ(errorOf([&] { zeros.loadModelsFrom(models(224, band::JointVariant::normal, band::NemotronEncoderVariant::zeros)); })
                  .rfind("Encoder ANE program failed to instantiate: Nemotron int8 encoder returned all-zero output on a "
                         "load-time probe \u2014 ", 0),
              0u);
    // Without metadata the built-in 2,240 ms geometry stays, whatever size was asked for; the
    // default caches are too large for these models' inputs.
    StreamingNemotronAsrManager plain(std::nullopt, NemotronChunkSize::ms560);
    geometry = {9, {1, 24, 70, 1024}, {1, 24, 1024, 8}};
    plain.loadModelsFrom(models(std::nullopt));
    EXPECT_EQ(plain.displayName(), "Nemotron 0.6B (2240ms)");
    EXPECT_EQ(plain.config().chunkSamples(), 35840);
}

TEST_F(NemotronTest, TranscribesThroughTheVariantFactory) {
    const auto folder = models(112);
    auto manager = createManager(StreamingModelVariant::nemotron1120ms);
    auto* nemotron = dynamic_cast<StreamingNemotronAsrManager*>(manager.get());
    ASSERT_NE(nemotron, nullptr);
    nemotron->loadModelsFrom(folder);
    std::vector<std::string> partials;
    manager->setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
    nemotron->appendSamples(band::speak(recipe, testing::bandScript));
    manager->processBufferedAudio();
    EXPECT_EQ(manager->finish(), testing::bandScriptText);
    ASSERT_FALSE(partials.empty());
    EXPECT_EQ(partials.back(), testing::bandScriptText);
    EXPECT_EQ(manager->displayName(), "Nemotron 0.6B (1120ms)");

    // The fused model, when present, serves alone.
    StreamingNemotronAsrManager fused;
    const auto fusedFolder = models(112, band::JointVariant::normal, band::NemotronEncoderVariant::bands, true);
    fused.loadModelsFrom(fusedFolder);
    fused.appendSamples(band::speak(recipe, testing::bandScript));
    EXPECT_EQ(fused.finish(), testing::bandScriptText);
}

// An update replacing the folder while it loads, as a download moves one into place: another
// folder, of 1,120 ms chunks and a tokenizer in capitals, takes its name once its metadata has
// been read. The load gives one folder's geometry with that folder's tokenizer, or fails naming
// the folder, never the metadata of one with the models and tokenizer of the other.
TEST_F(NemotronTest, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    const fs::path live = models(224, band::JointVariant::normal, band::NemotronEncoderVariant::bands, true);
    const fs::path next = models(112, band::JointVariant::normal, band::NemotronEncoderVariant::bands, true);
    nlohmann::json vocabulary = nlohmann::json::parse(platform::readTextFile(next / "tokenizer.json"));
    for (auto& piece : vocabulary) {
        std::string text = piece.get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        piece = text;
    }
    platform::writeFileAtomically(next / "tokenizer.json", vocabulary.dump());
    std::string upper = testing::bandScriptText;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });

    StreamingNemotronAsrManager manager;
    std::string what;
    {
        const test_support::files::OnFirstRead update(live / "metadata.json",
                                                      [&] { test_support::files::exchangeFolders(next, live); });
        try {
            manager.loadModelsFrom(live);
        } catch (const std::exception& error) {
            what = error.what();
        }
    }
    if (what.empty()) {
        manager.appendSamples(band::speak(recipe, testing::bandScript));
        const std::string text = manager.finish();
        const bool nextGeometry = manager.config().chunkMelFrames == 112;
        EXPECT_EQ(text, nextGeometry ? upper : std::string(testing::bandScriptText)) << "read half from each folder";
    } else if (what.find("weights/weight.bin") == std::string::npos) {
        // Met while a model loads, the change is that model's error about its files.
        EXPECT_EQ(what, "ASR processing failed: " + live.string() + " was replaced while its models loaded");
    }
}

// Sizes in metadata.json that no model of the folder takes: each would make buffers of that size
// (a mel filter bank of a billion bands, a state of tens of gigabytes, a chunk no buffer holds)
// before any model ran. The load refuses them naming the file, the key and the model.
TEST_F(NemotronTest, SizesTheModelsDoNotTakeAreRefusedNamingTheFile) {
    const struct {
        const char* key;
        nlohmann::json value;
        std::string error;  // after "<metadata.json>: "
    } cases[] = {
        {"mel_features", 1000000000,
         "\"mel_features\" 1000000000 with \"total_mel_frames\" 233 gives [1, 1000000000, 233], which the encoder's "
         "\"mel\" input does not take"},
        {"cache_time_shape", {1, 2, 4, 2000000000},
         "\"cache_time_shape\" gives [1, 2, 4, 2000000000], which the encoder's \"cache_time\" input does not take"},
        {"cache_channel_shape", {100000, 100000, 100000, 100000},
         "\"cache_channel_shape\" gives [100000, 100000, 100000, 100000], which the encoder's \"cache_channel\" input "
         "does not take"},
        {"decoder_hidden", 10000000000,
         "\"decoder_layers\" 2 with \"decoder_hidden\" 10000000000 gives [2, 1, 10000000000], which the decoder's "
         "\"h_in\" input does not take"},
        {"chunk_mel_frames", 50000000000000000,
         "\"chunk_mel_frames\" 50000000000000000 does not fit in \"total_mel_frames\" 233 after \"pre_encode_cache\" 9"},
    };
    for (const auto& c : cases) {
        const fs::path folder = models(224);
        auto metadata = nlohmann::json::parse(platform::readTextFile(folder / "metadata.json"));
        metadata[c.key] = c.value;
        platform::writeFileAtomically(folder / "metadata.json", metadata.dump());
        StreamingNemotronAsrManager manager;
        EXPECT_EQ(errorOf([&] {
                      manager.loadModelsFrom(folder);
                      manager.appendSamples(band::speak(recipe, testing::bandScript));
                  }),
                  "ASR processing failed: " + (folder / "metadata.json").string() + ": " + c.error)
            << c.key;
    }
}

// A load that meets its folder replaced keeps no models: neither the ones it read nor those of
// an earlier load beside the metadata it read. The other folder takes the name once the tokenizer
// has been read, before the encoder's probe; the manager then refuses audio until a load succeeds.
TEST_F(NemotronTest, AFolderReplacedWhileItLoadsLeavesNoModels) {
    StreamingNemotronAsrManager manager;
    manager.loadModelsFrom(models(224));
    const std::string replaced = " was replaced while its models loaded";
    std::string what;
    for (int attempt = 0; attempt < 10 && what.find(replaced) == std::string::npos; ++attempt) {
        const fs::path live = models(224), next = models(112);
        what.clear();
        {
            const test_support::files::OnFirstRead update(live / "tokenizer.json",
                                                          [&] { test_support::files::exchangeFolders(next, live); });
            try {
                manager.loadModelsFrom(live);
            } catch (const std::exception& error) {
                what = error.what();
            }
        }
        if (what.find(replaced) != std::string::npos) {
            EXPECT_EQ(what, "ASR processing failed: " + live.string() + replaced);
        }
    }
    ASSERT_NE(what.find(replaced), std::string::npos) << "the change never landed inside the load: " << what;
    EXPECT_EQ(errorOf([&] {
                  manager.appendSamples(band::speak(recipe, testing::bandScript));
                  manager.finish();
              }),
              "AsrManager not initialized. Call initialize() first.");
}

TEST_F(NemotronTest, EndOfUtteranceVariantTranscribes) {
    const auto folder = temp.path() / "eou";
    const auto eou = band::eouRecipe();
    band::writeEouModels(folder, eou, 16, 4);
    auto manager = createManager(StreamingModelVariant::parakeetEou160ms);
    auto* recognizer = dynamic_cast<StreamingEouAsrManager*>(manager.get());
    ASSERT_NE(recognizer, nullptr);
    recognizer->loadModelsFrom(folder);
    recognizer->appendSamples(band::speak(eou, testing::bandScript));
    manager->processBufferedAudio();
    EXPECT_EQ(manager->finish(), testing::bandScriptText);
}

TEST(StreamingModelVariantTest, NamesAndFamilies) {
    EXPECT_EQ(streamingModelVariant("nemotron-560ms"), StreamingModelVariant::nemotron560ms);
    for (const char* wrong : {"Nemotron-560ms", "nemotron_560ms", "nemotron-560"})
        EXPECT_EQ(streamingModelVariant(wrong), std::nullopt) << wrong;
    for (const auto variant : allStreamingModelVariants) EXPECT_EQ(streamingModelVariant(rawValue(variant)), variant);
    EXPECT_EQ(streamingEngineFamily("parakeet-unified"), StreamingEngineFamily::parakeetUnified);
    EXPECT_EQ(displayName(StreamingModelVariant::parakeetEou320ms), "Parakeet EOU 120M (320ms)");
    EXPECT_EQ(displayName(StreamingModelVariant::parakeetUnified640ms), "Parakeet Unified 0.6B (640ms)");
    EXPECT_EQ(repo(StreamingModelVariant::nemotron560ms), Repo::nemotronStreaming560);
    EXPECT_EQ(repo(StreamingModelVariant::parakeetUnifiedOffline15s), Repo::parakeetUnified);
    EXPECT_EQ(unifiedConfig(StreamingModelVariant::parakeetUnifiedOffline15s), std::nullopt);
    EXPECT_EQ(unifiedConfig(StreamingModelVariant::parakeetUnified640ms), UnifiedConfig::published(7, 1));
    for (const auto variant : allStreamingModelVariants) {
        EXPECT_EQ(eouChunkSize(variant).has_value(), engineFamily(variant) == StreamingEngineFamily::parakeetEou);
        EXPECT_EQ(nemotronChunkSize(variant).has_value(), engineFamily(variant) == StreamingEngineFamily::nemotron);
        EXPECT_EQ(createManager(variant)->displayName().empty(), false);
    }
}

TEST(StreamingModelVariantTest, TheGivenConfigurationIsHandedOn) {
    platform::ml::ModelConfiguration given;
    given.computeUnits = platform::ml::ComputeUnits::cpuAndGPU;
    given.functionName = "given";
    const platform::ml::ModelConfiguration plain;
    const auto same = [](const platform::ml::ModelConfiguration& a, const platform::ml::ModelConfiguration& b) {
        return a.computeUnits == b.computeUnits && a.functionName == b.functionName &&
               a.allowLowPrecisionAccumulationOnGPU == b.allowLowPrecisionAccumulationOnGPU;
    };
    const std::vector<const platform::ml::ModelConfiguration*> configurations = {&given, &plain};
    for (const auto* configuration : configurations) {
        const std::optional<platform::ml::ModelConfiguration> passed =
            configuration == &given ? std::optional(given) : std::nullopt;
        auto eou = createManager(StreamingModelVariant::parakeetEou1280ms, passed);
        EXPECT_TRUE(same(dynamic_cast<StreamingEouAsrManager&>(*eou).configuration(), *configuration));
        auto nemotron = createManager(StreamingModelVariant::nemotron2240ms, passed);
        EXPECT_TRUE(same(dynamic_cast<StreamingNemotronAsrManager&>(*nemotron).mlConfiguration(), *configuration));
        auto unified = createManager(StreamingModelVariant::parakeetUnified320ms, passed);
        EXPECT_TRUE(same(dynamic_cast<StreamingUnifiedAsrManager&>(*unified).mlConfiguration(), *configuration));
        auto offline = createManager(StreamingModelVariant::parakeetUnifiedOffline15s, passed);
        auto& batch = dynamic_cast<UnifiedAsrManager&>(*offline);
        EXPECT_TRUE(same(batch.mlConfiguration(), *configuration));
        EXPECT_EQ(batch.config(), UnifiedConfig::published(13, 13));
    }
}

}  // namespace
}  // namespace kestrune::asr

namespace kestrune::asr {
namespace {

class NemotronDownloadTest : public kestrune::testing::HubFixture {
protected:
    // The model set of a chunk size as published in its sub-folder of the repository.
    void publish(NemotronChunkSize size, std::int64_t chunkMelFrames, band::NemotronEncoderVariant encoder) {
        const auto built = temp.path() / ("built" + std::to_string(chunkMelFrames));
        band::writeNemotronModels(built, recipe, geometry, encoder, band::JointVariant::normal, true);
        // The repository also carries a preprocessor that this recognizer does not use.
        test_support::ml::ModelBuilder preprocessor("preprocessor");
        auto& f = preprocessor.function("main");
        f.input("audio_signal", {"fp32", {1, -1}}, {{1, 1}, {1, -1}});
        f.op("identity", {{"x", test_support::ml::var("audio_signal")}}, {"fp32", {1, -1}}, "mel");
        f.output("mel");
        preprocessor.write(built);
        writeNemotronMetadata(built, geometry, chunkMelFrames);
        const Repo repository = repo(size);
        test_support::addFolder(hub, repository.remotePath(), built, *repository.subPath() + "/");
    }

    band::BandRecipe recipe = band::nemotronRecipe();
    band::NemotronGeometry geometry{9, {1, 2, 3, 4}, {1, 2, 4, 2}};
};

TEST_F(NemotronDownloadTest, TheRequestedChunkSizeChoosesTheFolderToFetch) {
    publish(NemotronChunkSize::ms2240, 224, band::NemotronEncoderVariant::bands);
    publish(NemotronChunkSize::ms1120, 112, band::NemotronEncoderVariant::bands);
    const auto root = temp.path() / "Models";
    const struct {
        std::optional<NemotronChunkSize> requested;
        const char* folder;
        const char* name;
    } rows[] = {{std::nullopt, "nemotron-streaming/2240ms", "Nemotron 0.6B (2240ms)"},
                {NemotronChunkSize::ms1120, "nemotron-streaming/1120ms", "Nemotron 0.6B (1120ms)"}};
    for (const auto& row : rows) {
        hub.clearRequests();
        std::vector<double> progress;
        StreamingNemotronAsrManager manager(std::nullopt, row.requested);
        manager.loadModels(root, std::nullopt, [&](const DownloadProgress& p) { progress.push_back(p.fractionCompleted); });
        for (const char* file : {"encoder/encoder_int8.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
                                 "decoder_joint.mlmodelc", "tokenizer.json", "metadata.json"})
            EXPECT_TRUE(fs::exists(root / row.folder / file)) << row.folder << " " << file;
        EXPECT_FALSE(progress.empty());
        EXPECT_EQ(manager.displayName(), row.name) << "the fetched metadata sets the geometry";
        manager.appendSamples(band::speak(recipe, testing::bandScript));
        manager.processBufferedAudio();
        EXPECT_EQ(manager.finish(), testing::bandScriptText) << row.folder;
    }
    // Present now: nothing is fetched.
    hub.clearRequests();
    StreamingNemotronAsrManager again(std::nullopt, NemotronChunkSize::ms1120);
    again.loadModels(root, std::nullopt, {});
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(NemotronDownloadTest, AnEncoderThatFailsItsProbeIsFetchedOnceMore) {
    publish(NemotronChunkSize::ms560, 56, band::NemotronEncoderVariant::zeros);
    StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms560);
    const auto error = errorOf([&] { manager.loadModels(temp.path() / "Models", std::nullopt, {}); });
    EXPECT_EQ(error.rfind("Encoder ANE program failed to instantiate: ", 0), 0u) << error;
    // The first failure purged the folder and fetched the set again.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path() / "built56" / "encoder" / "encoder_int8.mlmodelc"))
        files += entry.is_regular_file();
    std::size_t fetches = 0;
    for (const auto& request : requestsFor("/resolve/"))
        fetches += request.method == "GET" && request.target.find("/encoder/encoder_int8.mlmodelc/") != std::string::npos;
    EXPECT_EQ(fetches, 2 * files);
}

}  // namespace
}  // namespace kestrune::asr
