// The Nano model set against a fake hub, the synthesizer and the manager on tiny models of the
// real shapes (the text table alone has 50,276 rows of 768 values; written once).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stop_token>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_manager.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_models.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_synthesizer.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_error_text.hpp"
#include "kestrune/tts/chatterbox/tests/cached_repository_fixture.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace chatterbox_test;

constexpr const char* repoId = "Ambrevo/chatterbox-nano-coreml";
// "Hi" gives the ids "Hi" and "."; with 34 conditioning rows the prompt is 37 rows.
constexpr int64_t helloContext = 37;

class ChatterboxNanoTest : public CachedRepositoryTest<ChatterboxNanoTest> {
public:
    static constexpr const char* repository = repoId;
    static constexpr const char* cacheFolder = "chatterbox-nano";
    static void writeSource(const fs::path& folder) {
        writeNanoRepository(folder, TokenScript{.vocab = 6563, .contextLen = helloContext, .rows = 1}, true);
    }

protected:
    // The repository in the cache, without the extended models unless asked.
    void copyRepository(bool extended = false) const {
        CachedRepositoryTest::copyRepository();
        if (!extended) {
            fs::remove_all(repoDir() / "FlowMean-N1000-fp16.mlmodelc");
            fs::remove_all(repoDir() / "HiFT-T2000-fp16.mlmodelc");
        }
    }
    // The loaded standard set with token models of another script.
    static ChatterboxNanoModels scripted(ChatterboxNanoModels set, const TokenScript& script, const fs::path& folder) {
        fs::create_directories(folder);
        writeNanoTokenModels(folder, script);
        set.prefill = platform::ml::Model::load(folder / "T3Nano-Prefill-T512-M1536-fp16.mlmodelc");
        set.decode = platform::ml::Model::load(folder / "T3Nano-Decode-M1536-fp16-stateful.mlmodelc");
        return set;
    }
};

TEST_F(ChatterboxNanoTest, LoadsEachCapacityFromTheSharedFolder) {
    copyRepository();
    const auto standard = ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::standard);
    EXPECT_TRUE(logged("Chatterbox Nano assets found in cache at " + repoDir().string()));
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(standard.flow->name(), "FlowMean-N500-fp16");
    EXPECT_EQ(standard.vocoder->name(), "HiFT-T1000-fp16");
    EXPECT_EQ(standard.tables->textEmb.rows, 50276);

    const auto extended = ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::extended);
    EXPECT_TRUE(logged("Downloading Chatterbox Nano CoreML assets from the model hub\u2026"));
    EXPECT_EQ(extended.flow->name(), "FlowMean-N1000-fp16");
    EXPECT_EQ(extended.vocoder->name(), "HiFT-T2000-fp16");
    EXPECT_EQ(extended.capacity, ChatterboxNanoOutputCapacity::extended);
    for (const auto& request : requestsFor("/resolve/")) {
        EXPECT_NE(request.target.find(".mlmodelc/"), std::string::npos) << "only models: " << request.target;
    }
    EXPECT_FALSE(requestsFor("FlowMean-N1000-fp16.mlmodelc").empty());
}

TEST(ChatterboxNanoModelChecks, RefuseTablesAndVoicesOfOtherDimensions) {
    const auto table = [](int64_t rows, int64_t cols) { return ChatterboxTable{rows, cols, {}}; };
    const auto voice = [&](int64_t frames, int promptTokens, size_t embedding) {
        ChatterboxTables::Voice v;
        v.condEmb = table(34, 768);
        v.promptFeat = table(frames, 80);
        v.promptTokens.assign(size_t(promptTokens), 1);
        v.embedding.assign(embedding, 0.0f);
        return v;
    };
    const ChatterboxTables::Nano fits{table(50276, 768), table(6563, 768)};
    struct Case {
        ChatterboxTables::Nano tables;
        ChatterboxTables::Voice voice;
        const char* text;
    } cases[] = {
        {fits, voice(1000, 500, 192), "(no error)"},
        {fits, voice(1002, 501, 192), "Chatterbox asset is malformed: voice dimensions mismatch"},
        {fits, voice(20, 10, 191), "Chatterbox asset is malformed: voice dimensions mismatch"},
        {fits, voice(21, 10, 192), "Chatterbox asset is malformed: voice dimensions mismatch"},
        {{table(50275, 768), table(6563, 768)},
         voice(20, 10, 192),
         "Chatterbox asset is malformed: tables dimensions mismatch"},
        {{table(50276, 768), table(6563, 512)},
         voice(20, 10, 191),
         "Chatterbox asset is malformed: tables dimensions mismatch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chatterbox_test::malformedText([&] { ChatterboxNanoModels::validate(c.tables, c.voice); }), c.text);
    }
}

TEST_F(ChatterboxNanoTest, ABrokenVoiceIsFetchedAgainAndA404KeepsWhatCameBefore) {
    copyRepository();
    writeVoice(repoDir() / "tables/voice-default.safetensors", 34, 768, 10, 20, 191);
    ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::standard);
    EXPECT_TRUE(
        logged("Aux assets failed to load (Chatterbox asset is malformed: voice dimensions mismatch); re-fetching"));
    EXPECT_EQ(requestsFor("/resolve/").size(), 5u);

    for (const char* name : {"tables/tables.safetensors", "tables/voice-default.safetensors", "tokenizer/vocab.json"}) {
        fs::remove(repoDir() / name);
    }
    hub.clearRequests();
    hub.queueAnswer("tokenizer/vocab.json", answer(404, "missing"));
    EXPECT_EQ(errorText([] { ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::standard); }),
              "Unexpected response (status 404) while downloading chatterbox-nano tokenizer/vocab.json");
    EXPECT_TRUE(fs::exists(repoDir() / "tables/tables.safetensors"));
    EXPECT_TRUE(fs::exists(repoDir() / "tables/voice-default.safetensors"));
}

TEST_F(ChatterboxNanoTest, SynthesizesAndRefusesWhatDoesNotFit) {
    copyRepository();
    const auto models = ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::standard);
    const ChatterboxNanoSynthesizer synthesizer{models};
    const auto result = synthesizer.synthesize("Hi", 0.8f, 1000, 0.95f, 1.2f, 7);
    EXPECT_EQ(result.speechTokenCount, 13);
    EXPECT_EQ(result.decodeSteps, 11);
    ASSERT_EQ(result.samples.size(), 12480u);
    for (size_t i = 0; i < 480; ++i) ASSERT_EQ(result.samples[i], 0.0f) << i;
    EXPECT_EQ(synthesizer.synthesize("Hi", 0.8f, 1000, 0.95f, 1.2f, 7).samples, result.samples);

    const auto error = [&](const ChatterboxNanoModels& set, const std::string& text) {
        return errorText([&] { ChatterboxNanoSynthesizer{set}.synthesize(text, 0.8f, 1000, 0.95f, 1.2f, 7); });
    };
    // 34 + 477 + 1 = 512 rows fit; one id more does not, and no model runs. A letter and a run of
    // "!" are one id per byte, and already end in an ender.
    const int64_t before = models.prefill->predictionCount();
    EXPECT_EQ(error(models, "a" + std::string(477, '!')), ChatterboxError::textTooLong(478, 477).errorDescription());
    EXPECT_EQ(models.prefill->predictionCount(), before);
    // Nothing to say, or sampling values that are no number, are refused as early.
    for (const std::string& text : {std::string(), std::string("..."), std::string(478, '!'), std::string("\U0001F600\U0001F389")})
        EXPECT_EQ(error(models, text), "Chatterbox synthesis failed: the text holds no letter or number to speak") << text;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(errorText([&] { synthesizer.synthesize("Hi", nan, 1000, 0.95f, 1.2f, 7); }),
              "Chatterbox synthesis failed: temperature nan is not a finite number");
    EXPECT_EQ(errorText([&] { synthesizer.synthesize("Hi", 0.8f, 1000, INFINITY, 1.2f, 7); }),
              "Chatterbox synthesis failed: topP inf is not a finite number");
    EXPECT_EQ(errorText([&] { synthesizer.synthesize("Hi", 0.8f, 1000, 0.95f, nan, 7); }),
              "Chatterbox synthesis failed: repetitionPenalty nan is not a finite number");
    EXPECT_EQ(models.prefill->predictionCount(), before);

    const fs::path scripts = temp.path() / "scripts";
    const auto script = [&](int64_t stopAfter, int64_t firstCode, const char* name) {
        TokenScript s{.vocab = 6563, .contextLen = helloContext, .stopAfter = stopAfter, .firstCode = firstCode, .rows = 1};
        return scripted(models, s, scripts / name);
    };
    EXPECT_EQ(error(script(0, 100, "a"), "Hi"), "Chatterbox synthesis failed: no speech tokens generated");
    // A sampled start id is fed to the decoder and counts as a step, but it is no speech code.
    EXPECT_EQ(error(script(1, 6561, "b"), "Hi"), "Chatterbox synthesis failed: no speech tokens generated");
    // 30 prompt codes leave 467: the 468th code ends the call.
    EXPECT_EQ(error(script(5000, 100, "c"), "Hi"), ChatterboxError::generationTooLong(468, 467).errorDescription());
}

// A stop asked for before the call ends it with the cancellation error and no audio, for a word
// and for a text far past the prefill window (its tokenizer stops too); a stop never asked for
// changes nothing.
TEST_F(ChatterboxNanoTest, AStopEndsTheSynthesisWithNothingSpoken) {
    copyRepository();
    ChatterboxNanoManager manager;
    std::stop_source stopped;
    stopped.request_stop();
    std::string longText;
    for (int k = 0; k < 20000; ++k) longText += "Hi Hi. ";
    for (const std::string& text : {std::string("Hi"), longText}) {
        ChatterboxNanoManager::Audio audio;
        EXPECT_THROW(audio = manager.synthesize(text, 0.8f, 1000, 0.95f, 1.2f, 3, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << text.size() << " bytes";
        EXPECT_TRUE(audio.samples.empty());
    }
    const auto models = ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::standard);
    EXPECT_THROW(models.tokenizer->encode(longText, stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(manager.synthesize("Hi", 0.8f, 1000, 0.95f, 1.2f, 3, std::stop_source().get_token()).samples,
              manager.synthesize("Hi", 0.8f, 1000, 0.95f, 1.2f, 3).samples);
}

TEST_F(ChatterboxNanoTest, TheManagerLogsReadyOnceAndATimingLinePerSynthesis) {
    copyRepository();
    ChatterboxNanoManager manager;
    manager.initialize();
    manager.initialize();
    const auto audio = manager.synthesize("Hi", 0.8f, 1000, 0.95f, 1.2f, 3);
    EXPECT_EQ(audio.sampleRate, 24000);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Chatterbox Nano models ready (standard capacity)"), 1);
    EXPECT_EQ(
        std::count_if(messages.begin(), messages.end(),
                      [](const std::string& m) { return m.starts_with("Synthesized 0.52s (13 tokens): prefill "); }),
        1);
}

}  // namespace
}  // namespace kestrune::tts
