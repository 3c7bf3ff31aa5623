// A whole multilingual synthesis on tiny models of the real shapes (the key/value caches alone
// are 30 layers × 2,097,152 values a side), through the synthesizer and the manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stop_token>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/chatterbox_manager.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_synthesizer.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace chatterbox_test;
using tarvenic::hub::testing_support::ScopedEnvironment;

// "Hi" gives [255, "[en]", "hi", ".", 0]: with 34 conditioning rows the context is 41.
constexpr int64_t helloContext = 41;

class ChatterboxGeneration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test_support::ml::TempDir();
        const fs::path cache = folder_->path() / "home/.cache/kestrune/Models/chatterbox-multilingual";
        writeChatterboxRepository(cache, TokenScript{.contextLen = helloContext});
        base_ = new ChatterboxModels(ChatterboxModels::load(cache.parent_path()));
    }
    static void TearDownTestSuite() {
        delete base_;
        delete folder_;
    }

    // The base set with token models of another script (and optionally another voice).
    static ChatterboxModels scripted(const TokenScript& script, const std::string& name) {
        const fs::path models = folder_->path() / name;
        fs::create_directories(models);
        writeChatterboxTokenModels(models, script);
        ChatterboxModels set = *base_;
        set.prefill = platform::ml::Model::load(models / "T3-Prefill-T256-M1024-fp16.mlmodelc");
        set.decode = platform::ml::Model::load(models / "T3-Decode-M1024-fp16-stateful.mlmodelc");
        return set;
    }

    static ChatterboxError failure(const ChatterboxModels& models, const std::string& text,
                                   const std::string& language = "en") {
        try {
            ChatterboxSynthesizer{models}.synthesize(text, language, 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 42);
        } catch (const ChatterboxError& error) {
            return error;
        }
        ADD_FAILURE() << "no error for '" << text << "'";
        return ChatterboxError::processingFailed("(none)");
    }

    static test_support::ml::TempDir* folder_;
    static ChatterboxModels* base_;
};
test_support::ml::TempDir* ChatterboxGeneration::folder_ = nullptr;
ChatterboxModels* ChatterboxGeneration::base_ = nullptr;

TEST_F(ChatterboxGeneration, SpeaksTenTokensAsTwentyFramesTheSameForTheSameSeed) {
    const ChatterboxSynthesizer synthesizer{*base_};
    const auto result = synthesizer.synthesize("Hi", "EN", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 42);
    EXPECT_EQ(result.speechTokenCount, 10);
    EXPECT_EQ(result.decodeSteps, 11);
    ASSERT_EQ(result.samples.size(), 9600u);
    for (size_t i = 0; i < 480; ++i) ASSERT_EQ(result.samples[i], 0.0f) << i;
    // Frame 2P = 60 of the flow's ramp reaches the vocoder first: frame 2 holds about 62.
    EXPECT_NEAR(result.samples[960], 62.0f, 3.0f);
    EXPECT_GE(result.prefillSeconds, 0);
    EXPECT_EQ(synthesizer.synthesize("Hi", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 42).samples, result.samples);
}

TEST_F(ChatterboxGeneration, RefusesWhatItCannotSpeakWithItsOwnTexts) {
    const auto zh = failure(*base_, "Hi", "zh");
    EXPECT_EQ(zh.kind(), ChatterboxError::Kind::unsupportedLanguage);
    EXPECT_TRUE(zh.errorDescription().starts_with("Chatterbox language 'zh' is not supported")) << zh.what();

    // "hi" words and spaces: [en], 2k − 1 ids, "." (".." adds one more), start and stop.
    const auto text = [](int words, bool extraDot) {
        std::string t;
        for (int k = 0; k < words; ++k) t += k ? " hi" : "hi";
        return t + (extraDot ? ".." : "");
    };
    EXPECT_EQ(failure(*base_, text(109, false)).errorDescription(),
              "Text tokenizes to 221 BPE tokens but the usable budget is 220 (the prefill window minus the "
              "voice's conditioning); split the text");
    // 220 ids fit; the stop token is then held back to the step limit, past the flow's bucket.
    EXPECT_EQ(failure(*base_, text(108, true)).kind(), ChatterboxError::Kind::generationTooLong);

    const auto stopsAtOnce = scripted({.contextLen = helloContext, .stopAfter = 0}, "stop-at-once");
    EXPECT_EQ(failure(stopsAtOnce, "Hi").errorDescription(), "Chatterbox synthesis failed: no speech tokens generated");

    // Sampled tokens past the stop token are fed back to the model but are not speech.
    const auto notSpeech = scripted({.contextLen = helloContext, .stopAfter = 4, .firstCode = 6563}, "not-speech");
    EXPECT_EQ(failure(notSpeech, "Hi").errorDescription(), "Chatterbox synthesis failed: no speech tokens generated");

    // 30 prompt tokens leave 470 for speech.
    const auto tooLong = scripted({.contextLen = helloContext, .stopAfter = 471}, "too-long");
    EXPECT_EQ(failure(tooLong, "Hi").errorDescription(),
              ChatterboxError::generationTooLong(471, 470).errorDescription());
}

// Text with nothing to say and sampling values that are no number are refused before a model
// runs; a vocoder that answers with values that are no number is refused instead of spoken.
TEST_F(ChatterboxGeneration, RefusesSilentTextParametersThatAreNotNumbersAndAudioThatIsNotFinite) {
    for (const std::string text : {"", "...", "?! \u2014 \u00BF", "\U0001F600\U0001F389"})
        EXPECT_EQ(failure(*base_, text).errorDescription(),
                  "Chatterbox synthesis failed: the text holds no letter or number to speak")
            << text;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const ChatterboxSynthesizer synthesizer{*base_};
    const struct {
        float cfgWeight, temperature, repetitionPenalty, minP, topP;
        const char* fault;
    } parameters[] = {
        {nan, 0.8f, 2.0f, 0.05f, 1.0f, "cfgWeight nan"},      {0.5f, nan, 2.0f, 0.05f, 1.0f, "temperature nan"},
        {0.5f, inf, 2.0f, 0.05f, 1.0f, "temperature inf"},    {0.5f, 0.8f, -inf, 0.05f, 1.0f, "repetitionPenalty -inf"},
        {0.5f, 0.8f, 2.0f, nan, 1.0f, "minP nan"},            {0.5f, 0.8f, 2.0f, 0.05f, nan, "topP nan"},
    };
    for (const auto& c : parameters) {
        try {
            synthesizer.synthesize("Hi", "en", c.cfgWeight, c.temperature, c.repetitionPenalty, c.minP, c.topP, 42);
            ADD_FAILURE() << c.fault;
        } catch (const ChatterboxError& error) {
            EXPECT_EQ(error.errorDescription(), "Chatterbox synthesis failed: " + std::string(c.fault) +
                                                    " is not a finite number");
        }
    }
    for (const double factor : {std::nan(""), HUGE_VAL}) {
        const fs::path folder = folder_->path() / ("vocoder" + std::to_string(std::isnan(factor)));
        fs::create_directories(folder);
        fs::copy(base_->vocoder->folder(), folder / base_->vocoder->folder().filename(), fs::copy_options::recursive);
        test_support::ml::scaleOutput(folder / base_->vocoder->folder().filename(), "audio", factor);
        ChatterboxModels broken = *base_;
        broken.vocoder = platform::ml::Model::load(folder / base_->vocoder->folder().filename());
        EXPECT_EQ(failure(broken, "Hi").errorDescription(),
                  "Chatterbox synthesis failed: vocoder produced non-finite values in 'audio'")
            << factor;
    }
}

TEST_F(ChatterboxGeneration, TheManagerLoadsOnceAndLogsEachSynthesis) {
    kestrune::testing::CapturedLog captured;
    ScopedEnvironment home{"HOME", (folder_->path() / "home").string()};
    ChatterboxManager manager;
    const auto first = manager.synthesize("Hi", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 7);
    EXPECT_EQ(first.sampleRate, 24000);
    EXPECT_EQ(first.samples.size(), 9600u);
    EXPECT_THROW(manager.synthesize("Hi", "ja"), ChatterboxError);  // the manager stays usable
    manager.initialize([](const DownloadProgress&) { ADD_FAILURE() << "no progress once loaded"; });
    manager.synthesize("Hi", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 8);

    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Chatterbox Multilingual models ready"), 1);
    EXPECT_EQ(
        std::count_if(messages.begin(), messages.end(),
                      [](const std::string& m) { return m.starts_with("Synthesized 0.40s (10 tokens): prefill "); }),
        2);
}

// A stop asked for before the call ends it with the cancellation error and no audio, for a word
// and for a text far past the prefill window (its tokenizer stops too), with no timing line; a stop
// never asked for changes nothing.
TEST_F(ChatterboxGeneration, AStopEndsTheSynthesisWithNothingSpoken) {
    kestrune::testing::CapturedLog captured;
    ScopedEnvironment home{"HOME", (folder_->path() / "home").string()};
    ChatterboxManager manager;
    std::stop_source stopped;
    stopped.request_stop();
    std::string longText;
    for (int k = 0; k < 20000; ++k) longText += "hi hi. ";
    for (const std::string& text : {std::string("Hi"), longText}) {
        ChatterboxManager::Audio audio;
        EXPECT_THROW(audio = manager.synthesize(text, "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 7, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << text.size() << " bytes";
        EXPECT_TRUE(audio.samples.empty());
    }
    EXPECT_THROW(base_->tokenizer->encode(longText, "en", stopped.get_token()), tarvenic::hub::CancellationError);
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(),
                             [](const std::string& m) { return m.starts_with("Synthesized"); }));

    const ChatterboxSynthesizer synthesizer{*base_};
    EXPECT_EQ(synthesizer.synthesize("Hi", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 42, std::stop_source().get_token()).samples,
              synthesizer.synthesize("Hi", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 42).samples);
}

TEST(ChatterboxTimingLine, FormatsSecondsTokensAndPerTokenTime) {
    EXPECT_EQ(ChatterboxManager::timingLine(57600, 60, 0.0859, 0.7134, 58, 0.2104, 0.0951),
              "Synthesized 2.40s (60 tokens): prefill 85ms, decode 12.3ms/token, flow 210ms, vocoder 95ms");
    EXPECT_TRUE(ChatterboxManager::timingLine(72000, 3, 0, 0.5, 0, 0, 0).starts_with("Synthesized 3.00s (3 tokens)"));
    EXPECT_EQ(ChatterboxManager::timingLine(0, 0, 0, 0.5, 0, 0, 0),
              "Synthesized 0.00s (0 tokens): prefill 0ms, decode 500.0ms/token, flow 0ms, vocoder 0ms");
}

}  // namespace
}  // namespace kestrune::tts
