#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stop_token>

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/lux_tts_manager.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_continuation.hpp"
#include "kestrune/tts/lux_tts/tests/lux_tts_test_files.hpp"
#include "kestrune/tts/lux_tts/tests/tiny_lux_tts_models.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/model_builder.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::int64_t>;

Ids repeated(std::size_t count, std::int64_t id) { return Ids(count, id); }
Ids joinedIds(std::initializer_list<Ids> parts) {
    Ids all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

using testing_files::luxTtsFailureText;

class LuxTtsManagerTest : public kestrune::testing::HubFixture {
protected:
    fs::path root() const { return temp.path() / "root"; }

    // A 24 kHz WAV of a 1 kHz tone at RMS 0.2.
    fs::path prompt(std::size_t samples) {
        std::vector<float> audio(samples);
        for (std::size_t i = 0; i < samples; ++i)
            audio[i] = static_cast<float>(0.2 * std::sqrt(2.0) * std::sin(2 * M_PI * 1000.0 * i / 24000.0));
        const auto bytes = AudioWAV::data(audio, 24000, false);
        const fs::path path = temp.path() / ("prompt-" + std::to_string(samples) + ".wav");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::unique_ptr<LuxTtsManager> readyManager() {
        TinyLuxTts::writeRepository(root() / "luxtts");
        auto manager = std::make_unique<LuxTtsManager>(root(), "gpu");
        manager->initialize();
        return manager;
    }
    std::vector<std::string> messages() { return captured.log().messages(); }
    bool logged(const std::string& message) {
        const auto all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }
};

// Text or phonemes with nothing to say end in an error before any model runs, and audio that is
// no number is the vocoder's error, never clamped into samples.
TEST_F(LuxTtsManagerTest, RefusesTextWithNothingToSayAndAudioThatIsNotFinite) {
    auto manager = readyManager();
    const auto promptFile = prompt(15360);
    const std::string nothing = "LuxTTS tokenizer failure: the text holds no letter or number to speak";
    for (const std::string text : {"", "...", "?! \u2014 \u2026", "\U0001F600\U0001F389 \u2728", "\u00A0\t"}) {
        EXPECT_EQ(luxTtsFailureText([&] { manager->synthesize(text, promptFile, "This is my voice."); }), nothing) << text;
        EXPECT_EQ(luxTtsFailureText([&] { manager->synthesizePhonemes(text, promptFile, "a"); }), nothing) << text;
    }
    const Ids promptIds = repeated(20, TinyLuxTts::speech), textIds = repeated(30, TinyLuxTts::speech);
    for (const double factor : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        manager->cleanup();
        fs::remove_all(root());
        TinyLuxTts::writeRepository(root() / "luxtts");
        test_support::ml::scaleOutput(root() / "luxtts" / "vocoder" / "Vocoder282.mlmodelc", "audio", factor);
        manager = std::make_unique<LuxTtsManager>(root(), "gpu");
        manager->initialize();
        EXPECT_EQ(luxTtsFailureText([&] { manager->synthesize(textIds, promptFile, promptIds, 1.0f, 42); }),
                  "LuxTTS inference failed at Vocoder282: non-finite values in 'audio'")
            << factor;
    }
}

TEST_F(LuxTtsManagerTest, SpeaksTokenIdsEndToEndFromTheHub) {
    const fs::path served = temp.path() / "served";
    TinyLuxTts::writeRepository(served);
    test_support::addFolder(hub, "Ambrevo/luxtts-coreml", served);
    LuxTtsManager manager(root(), "gpu");
    EXPECT_FALSE(manager.isAvailable());
    manager.initialize();
    EXPECT_TRUE(manager.isAvailable());
    EXPECT_FALSE(requestsFor("FmDecoder.mlmodelc").empty());
    EXPECT_TRUE(logged("LuxTTS ready (variant: gpu)"));

    const auto promptFile = prompt(15360);
    const Ids promptIds = repeated(20, TinyLuxTts::speech), textIds = repeated(30, TinyLuxTts::speech);
    const auto result = manager.synthesize(textIds, promptFile, promptIds, 1.0f, 42);
    EXPECT_EQ(result.samples.size(), 45568u);
    EXPECT_EQ(result.sampleRate, 48000);
    EXPECT_EQ(result.promptFrames, 60);
    EXPECT_EQ(result.generatedFrames, 90);
    EXPECT_EQ(result.featuresLength, 150);
    EXPECT_EQ(result.redraws, 0);
    EXPECT_EQ(manager.synthesize(textIds, promptFile, promptIds, 1.0f, 42).samples, result.samples);
    EXPECT_NE(manager.synthesize(textIds, promptFile, promptIds, 1.0f, 43).samples, result.samples);
}

TEST_F(LuxTtsManagerTest, LifecycleAndNotInitialized) {
    const auto promptFile = prompt(15360);
    const Ids ids = repeated(30, TinyLuxTts::speech);
    const std::string notInitialized = "LuxTTS is not initialized. Call initialize() first.";
    LuxTtsManager manager(root(), "gpu");
    EXPECT_EQ(luxTtsFailureText([&] { manager.synthesize(ids, promptFile, ids); }), notInitialized);
    EXPECT_EQ(luxTtsFailureText([&] { manager.synthesizePhonemes("a", promptFile, "a"); }), notInitialized);
    EXPECT_EQ(luxTtsFailureText([&] { manager.synthesize("Hello.", promptFile, "Hi."); }), notInitialized);

    EXPECT_EQ(luxTtsFailureText([&] { manager.initialize(); }).rfind("LuxTTS model download failed: ", 0), 0u);
    EXPECT_FALSE(manager.isAvailable());

    TinyLuxTts::writeRepository(root() / "luxtts");
    manager.initialize();
    manager.initialize();
    const auto all = messages();
    EXPECT_EQ(std::count(all.begin(), all.end(), "LuxTTS ready (variant: gpu)"), 1);
    EXPECT_EQ(manager.synthesize(ids, promptFile, ids).generatedFrames, 60);

    manager.cleanup();
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_EQ(luxTtsFailureText([&] { manager.synthesize(ids, promptFile, ids); }), notInitialized);
    manager.initialize();
    EXPECT_TRUE(manager.isAvailable());
}

TEST_F(LuxTtsManagerTest, SpeaksTextAndPhonemesThroughTheTokenTable) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const auto manager = readyManager();
    const auto promptFile = prompt(24000);
    const auto spoken = manager->synthesize("The meeting starts at nine.", promptFile, "This is how my voice sounds today.");
    EXPECT_GT(spoken.generatedFrames, 10);
    EXPECT_EQ(spoken.samples.size(), static_cast<std::size_t>(spoken.generatedFrames - 1) * 512u);

    // Twice the prompt's tokens in the text: twice its 94 frames.
    const auto phonemes = manager->synthesizePhonemes("aaaaaaaaaa", promptFile, "aaaaa");
    EXPECT_EQ(phonemes.generatedFrames, 2 * 94);

    const auto g2p = manager->englishG2p();
    manager->cleanup();
    EXPECT_EQ(manager->englishG2p(), g2p);
}

// A stop asked for before the call ends it while the text is read, before the prompt is: with the
// cancellation error and no samples, whatever the prompt. A stop never asked for changes nothing.
TEST_F(LuxTtsManagerTest, AStopEndsTheTextPathWithNothingSpoken) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const auto manager = readyManager();
    const auto promptFile = prompt(24000);
    const std::string text = "The meeting starts at nine.", promptText = "This is how my voice sounds today.";
    std::stop_source stopped;
    stopped.request_stop();
    for (const fs::path& file : {promptFile, temp.path() / "missing.wav"}) {
        LuxTtsSynthesisResult result;
        EXPECT_THROW(result = manager->synthesize(text, file, promptText, LuxTtsConstants::defaultSpeed,
                                                  LuxTtsConstants::defaultSeed, LuxTtsConstants::spuriousPauseRetries,
                                                  stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << file;
        EXPECT_TRUE(result.samples.empty());
    }
    EXPECT_EQ(manager
                  ->synthesize(text, promptFile, promptText, LuxTtsConstants::defaultSpeed, LuxTtsConstants::defaultSeed,
                               LuxTtsConstants::spuriousPauseRetries, std::stop_source().get_token())
                  .samples,
              manager->synthesize(text, promptFile, promptText).samples);
}

TEST_F(LuxTtsManagerTest, RefusesAPromptItCannotRead) {
    const auto manager = readyManager();
    const fs::path missing = temp.path() / "missing.wav";
    const auto text = luxTtsFailureText([&] { manager->synthesize(Ids{1}, missing, Ids{1}); });
    EXPECT_EQ(text.rfind("LuxTTS prompt audio invalid: cannot load " + missing.string() + ": ", 0), 0u) << text;
}

// Which texts take one pass and which are split, by the prompt's frames per token.
TEST_F(LuxTtsManagerTest, PlansOnePassOrBalancedSpans) {
    struct Case {
        std::size_t promptSamples, promptTokens, textTokens;
        float speed;
        std::string plan;  // the continuation line, empty for one pass
        int promptFrames, generatedFrames;
    } cases[] = {
        {15360, 20, 102, 1.0f, "", 60, 306},
        {15360, 20, 103, 1.0f, "LuxTTS continuation synthesis: 103 target tokens in 2 balanced spans (\u2264 102 tokens each)",
         60, 156 + 153},
        // Span 0 speaks at the caller's speed; span 1 takes that rate from span 0's audio.
        {15360, 20, 103, 2.0f, "LuxTTS continuation synthesis: 103 target tokens in 2 balanced spans (\u2264 102 tokens each)",
         60, 78 + 77},
        // Too many frames for the largest vocoder.
        {15360, 10, 100, 1.0f, "LuxTTS continuation synthesis: 100 target tokens in 2 balanced spans (\u2264 78 tokens each)",
         60, 300 + 300},
        // Prompt and text tokens overflow the encoder even though the text is short.
        {81920, 160, 96, 1.0f, "LuxTTS continuation synthesis: 96 target tokens in 2 balanced spans (\u2264 95 tokens each)",
         320, 96 + 96},
        // Ten seconds of prompt: the first five condition the model.
        {240000, 67, 10, 1.0f, "", 469, 70},
    };
    const auto manager = readyManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        const auto before = messages().size();
        const auto result = manager->synthesize(repeated(c.textTokens, TinyLuxTts::speech), prompt(c.promptSamples),
                                                repeated(c.promptTokens, TinyLuxTts::speech), c.speed, 7);
        const auto all = messages();
        const std::vector<std::string> logged(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        const auto planned = std::find_if(logged.begin(), logged.end(),
                                          [](const std::string& m) { return m.starts_with("LuxTTS continuation"); });
        EXPECT_EQ(planned == logged.end() ? "" : *planned, c.plan);
        EXPECT_EQ(result.generatedFrames, c.generatedFrames);
        EXPECT_EQ(result.promptFrames, c.promptFrames);
        EXPECT_EQ(result.featuresLength, result.promptFrames + result.generatedFrames);
        if (c.promptSamples > 120000) {
            EXPECT_EQ(logged.front(), "LuxTTS prompt is 10.0 s; only the first 5.0 s condition the model while the whole "
                                      "transcript sets the duration ratio \u2014 trim the clip and transcript to match");
        }
    }
}

// Span 1 is the pass the synthesizer makes from span 0's tokens and audio (at 24 kHz, fitted to its
// frames), at speed 1.0 with seed + 64; it follows span 0 after a 30 ms crossfade.
TEST_F(LuxTtsManagerTest, ContinuesEachSpanFromThePreviousSpansAudioWithItsOwnSeed) {
    const auto manager = readyManager();
    const auto promptFile = prompt(15360);
    const Ids promptIds = repeated(20, TinyLuxTts::speech), text = repeated(103, TinyLuxTts::speech);
    const auto result = manager->synthesize(text, promptFile, promptIds, 1.0f, 500, 0);

    auto store = std::make_shared<LuxTtsModelStore>(root(), "gpu", std::nullopt);
    store->loadIfNeeded();
    const LuxTtsSynthesizer synthesizer(store);
    const AudioConverter converter(24000.0);
    const Ids first(text.begin(), text.begin() + 52), second(text.begin() + 52, text.end());
    const auto span0 = synthesizer.synthesize(promptIds, first, converter.resampleAudioFile(promptFile), 1.0f, 500);
    auto nextPrompt = converter.resample(span0.samples, 48000);
    LuxTtsContinuation::fitPromptLength(nextPrompt, span0.generatedFrames);
    const auto span1 = synthesizer.synthesize(first, second, nextPrompt, 1.0f, 564);

    ASSERT_EQ(result.samples.size(), span0.samples.size() + span1.samples.size() - 1440);
    EXPECT_TRUE(std::equal(span0.samples.begin(), span0.samples.end() - 1440, result.samples.begin()));
    EXPECT_TRUE(std::equal(span1.samples.begin() + 1440, span1.samples.end(), result.samples.end() - (span1.samples.size() - 1440)));
    EXPECT_EQ(result.generatedFrames, span0.generatedFrames + span1.generatedFrames);
}

TEST_F(LuxTtsManagerTest, RefusesSpansThePromptCannotCarry) {
    const auto manager = readyManager();
    // 300 prompt frames over 20 tokens.
    EXPECT_EQ(luxTtsFailureText([&] {
                  manager->synthesize(repeated(103, TinyLuxTts::speech), prompt(76800), repeated(20, TinyLuxTts::speech));
              }),
              "LuxTTS input exceeds the fixed CoreML shape bucket: prompt yields 15.0 mel frames per token (plausible "
              "\u2264 12) at speed 1.0, leaving spans of 31 tokens (minimum 8); trim prompt silence or check that the "
              "transcript matches the clip");
    EXPECT_EQ(luxTtsFailureText([&] {
                  manager->synthesize(repeated(10, TinyLuxTts::speech), prompt(120000), repeated(250, TinyLuxTts::speech),
                                      0.5f);
              }),
              "LuxTTS input exceeds the fixed CoreML shape bucket: prompt yields 1.9 mel frames per token (plausible "
              "\u2264 12) at speed 0.5, leaving spans of 5 tokens (minimum 8); trim prompt silence or check that the "
              "transcript matches the clip");
}

TEST_F(LuxTtsManagerTest, ASpeedNearZeroIsTooLongNotTooShort) {
    const auto manager = readyManager();
    EXPECT_EQ(luxTtsFailureText([&] {
                  manager->synthesize(repeated(20, TinyLuxTts::speech), prompt(15360), repeated(20, TinyLuxTts::speech),
                                      1e-30f);
              }).rfind("LuxTTS input exceeds the fixed CoreML shape bucket: ", 0),
              0u);
}

// Silent tokens in mid-span make a pause the text does not explain; every re-draw keeps it.
TEST_F(LuxTtsManagerTest, RedrawsUnexplainedPausesUnlessTheCallerAllowsThem) {
    const auto manager = readyManager();
    const auto promptFile = prompt(15360);
    const Ids promptIds = repeated(20, TinyLuxTts::speech);
    const Ids gap = joinedIds({repeated(6, TinyLuxTts::speech), repeated(4, TinyLuxTts::pad), repeated(6, TinyLuxTts::speech)});
    const Ids comma = joinedIds({repeated(6, TinyLuxTts::speech), repeated(4, TinyLuxTts::comma), repeated(6, TinyLuxTts::speech)});

    const auto redrawn = manager->synthesize(gap, promptFile, promptIds, 1.0f, 42, 2);
    EXPECT_EQ(redrawn.redraws, 2);
    EXPECT_EQ(redrawn.residualPauses, 1);
    EXPECT_TRUE(logged("LuxTTS span 1/1: 1 spurious pause(s) remain after 2 re-draws; keeping the cleanest pass"));
    // The kept pass is the first: the later ones hold as many pauses.
    EXPECT_EQ(redrawn.samples, manager->synthesize(gap, promptFile, promptIds, 1.0f, 42, 0).samples);

    const auto kept = manager->synthesize(gap, promptFile, promptIds, 1.0f, 42, 0);
    EXPECT_EQ(kept.redraws, 0);
    EXPECT_EQ(kept.residualPauses, 1);
    const auto allowed = manager->synthesize(gap, promptFile, promptIds, 1.0f, 42, 3, 1);
    EXPECT_EQ(allowed.redraws, 0);
    EXPECT_EQ(allowed.residualPauses, 0);
    const auto punctuated = manager->synthesize(comma, promptFile, promptIds, 1.0f, 42, 3);
    EXPECT_EQ(punctuated.redraws, 0);
    EXPECT_EQ(punctuated.residualPauses, 0);
}

// Two spans, the first ending and the second starting in silence: the join keeps 30 ms of it on
// each side, crossfaded, so no pause is left where the spans meet.
TEST_F(LuxTtsManagerTest, TrimsSpansAroundSpeechAndCrossfadesThem) {
    const auto manager = readyManager();
    const Ids text = joinedIds({repeated(45, TinyLuxTts::speech), repeated(16, TinyLuxTts::pad), repeated(45, TinyLuxTts::speech)});
    const auto result = manager->synthesize(text, prompt(15360), repeated(20, TinyLuxTts::speech), 1.0f, 42, 0);
    EXPECT_EQ(result.generatedFrames, 159 + 159);
    EXPECT_EQ(result.residualPauses, 0);
    const auto speech = LuxTtsContinuation::speechRuns(result.samples, 48000);
    EXPECT_EQ(LuxTtsContinuation::innerPauseCount(speech, 48000), 0);
    // Span 0 keeps 30 ms of its last 23 frames (the 24th is never sent), span 1 of its first 24,
    // each to the nearest 10 ms window.
    const std::size_t untrimmed = (158 + 158) * 512 - 1440;
    const std::size_t trimmed = untrimmed - (23 * 512 - 1440) - (24 * 512 - 1440);
    EXPECT_NEAR(static_cast<double>(result.samples.size()), static_cast<double>(trimmed), 480.0);
}

}  // namespace
}  // namespace kestrune::tts
