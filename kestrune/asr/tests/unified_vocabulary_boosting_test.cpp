// Custom-vocabulary boosting of both Parakeet Unified recognizers, on band-recipe models whose
// words include a misheard name: the transducer hears which band sounds, the CTC spotter how loud
// it is, so the name's two words are spoken at the levels that spell "▁john ▁smith" to the spotter.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/asr/tests/audio_inputs.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace band = test_support::ml::band;
using kestrune::testing::errorOf;

// Bands 1 to 6 are these words.
enum Word : std::int64_t { please = 1, call, jon, smith, now, okay };

band::BandRecipe nameRecipe() {
    auto recipe = band::BandRecipe::unified();
    recipe.pieces = {"\u2581please", "\u2581call", "\u2581jon", "\u2581smith", "\u2581now", "\u2581okay"};
    return recipe;
}

// With the spotter's gain, a word's energy at its loudest: 0.01 x gain^2, under the blank's reach
// for gain 1; "jon" and "smith" reach the bands of "▁john" (0.04) and "▁smith" (0.16).
constexpr double spotterGain = 141.42;
double levelOf(std::int64_t word) { return word == jon ? 2.3 : word == smith ? 4.4 : 1.0; }

struct Spoken {
    std::int64_t word;
    double start;  // seconds, on an 80 ms frame
};
// Each word 10 frames (0.8 s) long, silence elsewhere, `seconds` in all.
std::vector<float> speech(const std::vector<Spoken>& words, double seconds) {
    std::vector<band::Step> steps;
    std::int64_t frame = 0;
    for (const auto& spoken : words) {
        const auto start = std::int64_t(spoken.start / 0.08 + 0.5);
        if (start > frame) steps.push_back({0, start - frame});
        steps.push_back({spoken.word, 10, levelOf(spoken.word)});
        frame = start + 10;
    }
    const auto total = std::int64_t(seconds / 0.08 + 0.5);
    if (total > frame) steps.push_back({0, total - frame});
    return band::speak(nameRecipe(), steps);
}

CustomVocabularyContext johnSmith() {
    CustomVocabularyContext vocabulary;
    vocabulary.terms = {CustomVocabularyTerm("John Smith")};
    return vocabulary;
}

class UnifiedBoostingTest : public ::testing::Test {
protected:
    UnifiedBoostingTest() {
        band::writeUnifiedModels(temp.path() / "streaming", recipe, "70_7_7");
        band::writeUnifiedModels(temp.path() / "offline", recipe, "");
        // The session reads its tokenizer from the CTC models' place in the cache.
        const auto ctcFolder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m);
        testing::writeCtcModels(ctcFolder, false, spotterGain);
        ctcModels.emplace(CtcModels::loadDirect(ctcFolder, CtcModelVariant::ctc110m));
    }

    // Appends in pieces of one second, processing after each; the transcript after each piece.
    static std::vector<std::string> stream(StreamingUnifiedAsrManager& manager, const std::vector<float>& audio) {
        std::vector<std::string> partials;
        for (std::size_t at = 0; at < audio.size(); at += 16000) {
            const auto end = std::min(audio.size(), at + 16000);
            manager.appendSamples(std::vector<float>(audio.begin() + std::ptrdiff_t(at), audio.begin() + std::ptrdiff_t(end)));
            manager.processBufferedAudio();
            partials.push_back(manager.getPartialTranscript());
        }
        return partials;
    }

    std::unique_ptr<StreamingUnifiedAsrManager> streaming() {
        auto manager = std::make_unique<StreamingUnifiedAsrManager>(std::nullopt, UnifiedConfig::published(7, 7),
                                                                    UnifiedEncoderPrecision::int8);
        manager->loadModelsFrom(temp.path() / "streaming");
        return manager;
    }

    platform::TemporaryFolder temp{"kestrune-unified-boosting-"};
    const tarvenic::hub::testing_support::ScopedEnvironment data{"XDG_DATA_HOME", (temp.path() / "data").string()};
    kestrune::testing::CapturedLog captured;
    band::BandRecipe recipe = nameRecipe();
    std::optional<CtcModels> ctcModels;
};

TEST_F(UnifiedBoostingTest, StreamingCommitsRescoredSegmentsAndKeepsTheLastWordPending) {
    auto manager = streaming();
    manager->configureVocabularyBoosting(johnSmith(), *ctcModels);
    std::vector<std::string> reported;
    manager->setPartialTranscriptCallback([&](const std::string& text) { reported.push_back(text); });
    // The name early on, then more words and the name again, whose "jon" is the last word
    // decoded by the time 15 s are buffered.
    const auto audio = speech({{please, 1.04}, {jon, 2.4}, {smith, 3.6}, {call, 6.0}, {now, 10.0}, {jon, 13.6},
                               {smith, 15.2}, {okay, 18.0}},
                              20.0);
    const auto partials = stream(*manager, audio);

    // Below 15 s the words stand as decoded.
    EXPECT_EQ(partials[13], "please jon smith call now");
    // At 15 s the segment before the last word is rescored; "jon" may be unfinished and waits.
    EXPECT_EQ(partials[14], "please John Smith call now jon");
    EXPECT_NE(std::find(reported.begin(), reported.end(), "please John Smith call now jon"), reported.end())
        << "the changed text is reported";
    // What follows is pending until finish(), which hears the second name in the audio kept from
    // one second before its "jon".
    EXPECT_EQ(partials.back(), "please John Smith call now jon smith okay");
    EXPECT_EQ(manager->finish(), "please John Smith call now John Smith okay");
    EXPECT_EQ(reported.back(), "please John Smith call now John Smith okay");
    // The timings are the decoded tokens, the name as heard.
    const auto timings = manager->consumeTokenTimings();
    ASSERT_EQ(timings.size(), 8u);
    EXPECT_EQ(timings[1].token, " jon");

    // reset() keeps the session: a short stream is rescored by finish() alone.
    manager->reset();
    const auto shortStream = stream(*manager, speech({{call, 0.8}, {jon, 2.0}, {smith, 3.2}}, 6.0));
    EXPECT_EQ(shortStream.back(), "call jon smith");
    EXPECT_EQ(manager->finish(), "call John Smith");
}

TEST_F(UnifiedBoostingTest, StreamingSegmentsHeardButNotChangedKeepTheirSpacing) {
    auto manager = streaming();
    // A term that asks for near-identity: heard in the audio, the words stay as decoded.
    CustomVocabularyContext strict;
    strict.terms = {CustomVocabularyTerm("John Smith", std::nullopt, std::nullopt, std::nullopt,
                                         std::vector<std::int64_t>{1, 2}, 0.95f)};
    manager->configureVocabularyBoosting(strict, *ctcModels);
    const auto partials = stream(*manager, speech({{please, 1.04}, {jon, 2.4}, {smith, 3.6}, {call, 6.0}, {now, 10.0},
                                                   {jon, 13.6}, {smith, 15.2}, {okay, 18.0}},
                                                  20.0));
    EXPECT_EQ(partials[14], "please jon smith call now jon");
    EXPECT_EQ(manager->finish(), "please jon smith call now jon smith okay");
}

TEST_F(UnifiedBoostingTest, StreamingBoostsOnlyAudioAppendedAfterItIsConfigured) {
    auto manager = streaming();
    const auto audio = speech({{please, 0.8}, {jon, 3.2}, {smith, 4.4}}, 7.0);
    // "please" decoded before; the name appended before too, but decoded after.
    manager->appendSamples(std::vector<float>(audio.begin(), audio.begin() + 48000));
    manager->processBufferedAudio();
    EXPECT_EQ(manager->getPartialTranscript(), "please");
    manager->appendSamples(std::vector<float>(audio.begin() + 48000, audio.end()));
    manager->configureVocabularyBoosting(johnSmith(), *ctcModels);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Vocabulary boosting configured with 1 terms"), messages.end());
    EXPECT_EQ(manager->getPartialTranscript(), "please") << "the earlier text is committed";
    // The name's audio came before the boosting began: it is committed as decoded.
    EXPECT_EQ(manager->finish(), "please jon smith");

    // A session that cannot be made changes nothing.
    auto plain = streaming();
    fs::remove(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m) / "tokenizer.json");
    EXPECT_NE(errorOf([&] { plain->configureVocabularyBoosting(johnSmith(), *ctcModels); }), "(no error)");
    stream(*plain, audio);
    EXPECT_EQ(plain->finish(), "please jon smith");
}

TEST_F(UnifiedBoostingTest, OfflineRescoresTheTextButNotTheTimings) {
    UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(temp.path() / "offline");
    // Two windows: the second name lies past the first window's end.
    const auto audio = speech({{please, 1.04}, {jon, 2.4}, {smith, 3.6}, {call, 8.0}, {jon, 16.8}, {smith, 18.0},
                               {now, 20.0}},
                              22.0);
    EXPECT_EQ(manager.transcribe(audio), "please jon smith call jon smith now");

    manager.configureVocabularyBoosting(johnSmith(), *ctcModels);
    EXPECT_EQ(manager.transcribe(audio), "please John Smith call John Smith now");
    const auto withTimings = manager.transcribeWithTimings(audio);
    EXPECT_EQ(withTimings.text, "please John Smith call John Smith now");
    ASSERT_EQ(withTimings.tokenTimings.size(), 7u);
    EXPECT_EQ(withTimings.tokenTimings[4].token, " jon");
    EXPECT_NEAR(withTimings.tokenTimings[4].startTime, 16.8, 0.17);
    // Nothing to rescore: nothing said, or nothing heard.
    EXPECT_EQ(manager.transcribe({}), "");
    EXPECT_EQ(manager.transcribe(speech({{call, 0.8}}, 3.0)), "call");

    // The streaming surface rescores what finish() transcribes.
    std::vector<std::string> reported;
    manager.setPartialTranscriptCallback([&](const std::string& text) { reported.push_back(text); });
    manager.appendAudio(testing::monoBuffer(audio));
    EXPECT_EQ(manager.finish(), "please John Smith call John Smith now");
    EXPECT_EQ(reported, (std::vector<std::string>{"please John Smith call John Smith now"}));

    // A session that cannot be made leaves the earlier one in place.
    fs::remove(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m) / "tokenizer.json");
    EXPECT_NE(errorOf([&] { manager.configureVocabularyBoosting(johnSmith(), *ctcModels); }), "(no error)");
    EXPECT_EQ(manager.transcribe(audio), "please John Smith call John Smith now");
}

}  // namespace
}  // namespace kestrune::asr
