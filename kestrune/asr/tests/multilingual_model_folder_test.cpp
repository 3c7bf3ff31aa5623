// Multilingual streaming model folders whose files disagree with each other: metadata sizes that
// do not match the models' outputs, a projection with fewer frames than the encoding, a decoder
// output without its frame axis. Each is refused with the recognizer's error, on every load and
// decode path, without a read or write out of bounds (this program also runs under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;
using testing::band::Options;
using testing::band::Step;
using Manager = StreamingNemotronMultilingualAsrManager;

// The two ways a recognizer gets its models: from the folder, or from a set shared between several.
enum class Loading { folder, shared };

std::unique_ptr<Manager> loaded(const fs::path& folder, Loading loading) {
    auto manager = std::make_unique<Manager>();
    if (loading == Loading::folder)
        manager->loadModels(folder);
    else
        manager->loadFromShared(Manager::preloadShared(folder));
    return manager;
}

struct DisagreementCase {
    const char* name;
    Options options;
    bool speculative;
    const char* error;
};

class DisagreeingStepInputs : public ::testing::TestWithParam<std::tuple<DisagreementCase, Loading>> {
protected:
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
};

TEST_P(DisagreeingStepInputs, AreRefusedWhenTheFirstChunkDecodes) {
    const auto& [c, loading] = GetParam();
    ScopedEnvironment speculative("KESTRUNE_ENABLE_SMART_SPECULATIVE", c.speculative ? std::nullopt : std::optional<std::string>("0"));
    testing::band::writeModels(folder.path(), c.options);
    const auto manager = loaded(folder.path(), loading);
    // Two chunks: the second is encoded ahead on a worker while the first decodes.
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager->process(testing::band::speak({{2, 14}, {3, 14}})); }),
              std::string("ASR processing failed: ") + c.error)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DisagreeingStepInputs,
    ::testing::Combine(
        ::testing::Values(
            // "encoded" has 17 values a frame, the step input is made for 8.
            DisagreementCase{"narrow encoder_dim, fused step",
                             {.steps = {Step::fused}, .metadataOverrides = {{"encoder_dim", 8}}},
                             false, "encoded frames of 17 values do not fit a step input of 8"},
            DisagreementCase{"narrow encoder_dim, argmax step",
                             {.steps = {Step::argmax}, .metadataOverrides = {{"encoder_dim", 8}}},
                             false, "encoded frames of 17 values do not fit a step input of 8"},
            DisagreementCase{"narrow encoder_dim, speculative drain",
                             {.steps = {Step::fused}, .decoder = true, .joint = true, .batchedK = 4, .metadataOverrides = {{"encoder_dim", 8}}},
                             true, "encoded frames of 17 values do not fit a step input of 8"},
            // The projection step input holds 640 values.
            DisagreementCase{"wide encoder_proj, per-frame step",
                             {.steps = {Step::noEncProj}, .projectionWidth = 700},
                             false, "encoder_proj frames of 700 values do not fit a step input of 640"},
            DisagreementCase{"wide encoder_proj, speculative",
                             {.steps = {Step::noEncProj}, .decoder = true, .joint = true, .batchedK = 4, .projectionWidth = 700},
                             true, "Speculative decode needs encoder_proj frames of 640 values"},
            // 14 encoded frames, 10 projected ones.
            DisagreementCase{"short encoder_proj, per-frame step",
                             {.steps = {Step::noEncProj}, .projectionFrames = 10},
                             false, "encoder_proj has no frame 10 (it has 10)"},
            DisagreementCase{"short encoder_proj, speculative",
                             {.steps = {Step::fused}, .decoder = true, .joint = true, .batchedK = 4, .projectionFrames = 10},
                             true, "Speculative decode needs an encoder_proj frame for each of the 14 encoded frames, not 10"},
            // "decoder_out" without its frame axis.
            DisagreementCase{"flat decoder_out, bare pair",
                             {.steps = {Step::bare}, .flatDecoderOut = true},
                             false, "decoder_out must have three axes, not 2"},
            DisagreementCase{"flat decoder_out, speculative",
                             {.steps = {Step::fused}, .decoder = true, .joint = true, .batchedK = 4, .flatDecoderOut = true},
                             true, "decoder_out must have three axes, not 2"}),
        ::testing::Values(Loading::folder, Loading::shared)));

struct MetadataCase {
    const char* key;
    std::int64_t value;
};

class DisagreeingMetadata : public ::testing::TestWithParam<MetadataCase> {
protected:
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
};

TEST_P(DisagreeingMetadata, IsRefusedBeforeAnyModelIsFed) {
    const auto& c = GetParam();
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadataOverrides = {{c.key, c.value}}});
    const std::string expected = std::string("ASR processing failed: Invalid multilingual metadata.json format: \"") +
                                 c.key + "\" " + std::to_string(c.value) + " is out of range";
    Manager manager;
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.loadModels(folder.path()); }), expected);
    EXPECT_EQ(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }), expected);
    EXPECT_EQ(manager.config(), NemotronMultilingualStreamingConfig{});
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisagreeingMetadata,
                         ::testing::Values(
                             // The chunk would be written before the start of the encoder's mel input.
                             MetadataCase{"pre_encode_cache", -5},
                             // The cached frames would not fit the 121 frames of that input.
                             MetadataCase{"pre_encode_cache", 122}, MetadataCase{"total_mel_frames", 0},
                             MetadataCase{"mel_features", 0}, MetadataCase{"encoder_dim", -3},
                             MetadataCase{"decoder_hidden", 0}, MetadataCase{"decoder_layers", 0}));

TEST(MultilingualMelCache, PutsTheChunkInsideTheInputWhateverTheCacheSize) {
    platform::ml::MultiArray chunk({1, 2, 3}, platform::ml::MultiArrayDataType::Float32);
    for (std::int64_t i = 0; i < 6; ++i) chunk.setValue(i, double(i + 1));
    for (const std::int64_t cache : {-5, 0, 4, 9}) {
        SCOPED_TRACE(cache);
        const auto input = Manager::prependMelCachePure(std::nullopt, chunk, 4, 2, cache);
        ASSERT_EQ(input.shape(), (std::vector<std::int64_t>{1, 2, 4}));
        // The chunk's frames from the clamped cache width on, as far as the input reaches.
        const std::int64_t at = std::clamp<std::int64_t>(cache, 0, 4);
        for (std::int64_t f = 0; f < 2; ++f)
            for (std::int64_t t = 0; t < 4; ++t)
                EXPECT_EQ(input.valueAt({0, f, t}), t >= at && t - at < 3 ? double(f * 3 + (t - at) + 1) : 0.0);
    }
}

// MARK: the vocabulary repair

class VocabularyRepair : public kestrune::testing::HubFixture {
protected:
    static constexpr const char* repoId = "Ambrevo/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML";
    fs::path variant() const { return temp.path() / "nemotron-multilingual" / "latin" / "1120ms"; }
};

TEST_F(VocabularyRepair, KeepsTheOldVocabularyWhenTheFetchBringsNone) {
    fs::create_directories(variant());
    testing::band::writeText(variant() / "metadata.json", "{}");
    const std::string corrupt = R"({"13087": "<blank>", "1024": "<blank>"})";
    testing::band::writeText(variant() / "tokenizer.json", corrupt);
    // The hub's variant answers, but without a vocabulary.
    hub.addFile(repoId, "latin/1120ms/metadata.json", "{}");
    EXPECT_EQ(Manager::downloadVariant("en", 1120, temp.path()), variant());
    EXPECT_EQ(platform::readFile(variant() / "tokenizer.json"), corrupt);
    EXPECT_FALSE(fs::exists(variant() / "tokenizer.json.corrupt"));
    EXPECT_TRUE(testing::logged(captured, "Could not re-download tokenizer.json (the hub's latin/1120ms has none); "
                                          "keeping the cached copy"));
    EXPECT_FALSE(testing::logged(captured, "Repaired tokenizer.json for latin/1120ms"));
}

}  // namespace
}  // namespace kestrune::asr
