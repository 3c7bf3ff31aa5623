// The NeuTts model set against a fake hub, the sampler, and whole syntheses on tiny models of
// the real shapes, through the synthesizer and the manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stop_token>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/neu_tts/neu_tts_manager.hpp"
#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"
#include "kestrune/tts/neu_tts/neu_tts_synthesizer.hpp"
#include "kestrune/tts/chatterbox/tests/cached_repository_fixture.hpp"
#include "kestrune/tts/neu_tts/tests/neu_tts_fixtures.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace neu_tts_test;
using chatterbox_test::contains;
using chatterbox_test::errorText;

constexpr const char* repoId = "Ambrevo/neutts-2e-coreml";

TEST(NeuTtsSampler, FillsSlotsInOrderAndDrawsOnce) {
    const float inf = std::numeric_limits<float>::infinity();
    // topK 1: the largest logit, the lowest position on ties; one draw all the same.
    SplitMix64 rng{5}, replay{5};
    EXPECT_EQ(NeuTtsSynthesizer::sampleTopK({1, 3, 3, 2}, 1, 1.0f, std::nullopt, rng), 1);
    replay.next();
    EXPECT_EQ(rng.state, replay.state);
    // The excluded id is never drawn, even when its logit is the largest.
    for (uint64_t seed = 0; seed < 50; ++seed) {
        SplitMix64 r{seed};
        EXPECT_NE(NeuTtsSynthesizer::sampleTopK({0, 9, 0.5f, 0.2f}, 2, 1.0f, 1, r), 1) << seed;
    }
    // Slots in replacement order: [0]=3 (value 5) after 0 (1) and 1 (2) filled, 2 replaced slot 0.
    // The draw walks slots, not probabilities: with temperature near 0 only the largest counts.
    SplitMix64 r2{1};
    EXPECT_EQ(NeuTtsSynthesizer::sampleTopK({1, 2, 5, -inf}, 2, 0.0f, std::nullopt, r2), 2);
    // A NaN sum returns slot 0 without a draw.
    SplitMix64 r3{9};
    EXPECT_EQ(NeuTtsSynthesizer::sampleTopK({inf, inf}, 2, 1.0f, std::nullopt, r3), 0);
    EXPECT_EQ(r3.state, 9u);
    // No usable logit: no token at all.
    EXPECT_EQ(NeuTtsSynthesizer::sampleTopK({NAN, NAN}, 2, 1.0f, std::nullopt, r3), -1);
}

class NeuTtsTest : public chatterbox_test::CachedRepositoryTest<NeuTtsTest> {
public:
    static constexpr const char* repository = repoId;
    static constexpr const char* cacheFolder = "neutts-2e";
    static void writeSource(const fs::path& folder) { writeRepository(folder); }

protected:
    // The loaded set with models written for `models`.
    NeuTtsModels variant(NeuTtsModels set, const Models& models, const std::string& name) const {
        const fs::path folder = temp.path() / name;
        fs::create_directories(folder);
        writeModels(folder, models);
        set.prefill = platform::ml::Model::load(folder / "LM-Prefill-T768-M2048-fp16.mlmodelc");
        set.decode = platform::ml::Model::load(folder / "LM-Decode-M2048-fp16-stateful.mlmodelc");
        set.codec = platform::ml::Model::load(folder / "NeuCodec-Decoder-fp16.mlmodelc");
        return set;
    }
    static NeuTtsSynthesizer::Result speak(const NeuTtsModels& set, uint64_t seed = 3, int64_t topK = 50) {
        return NeuTtsSynthesizer{set}.synthesize("Hi", "emily", "neutral", 1.0f, topK, seed);
    }
};

TEST_F(NeuTtsTest, FindsFetchesAndReportsTheRepository) {
    copyRepository();
    NeuTtsModels::load();
    EXPECT_TRUE(logged("NeuTTS-2E assets found in cache at " + repoDir().string()));
    EXPECT_TRUE(hub.requests().empty());

    fs::remove(repoDir() / "samples/paul.json");
    const auto models = NeuTtsModels::load(cacheRoot());
    EXPECT_TRUE(logged("Downloading NeuTTS-2E CoreML assets from the model hub\u2026"));
    const auto fetched = requestsFor("/samples/");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_NE(fetched[0].target.find("/resolve/main/samples/paul.json"), std::string::npos);
    EXPECT_EQ(models.decode->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndGPU);
    EXPECT_EQ(models.codec->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);

    for (const char* speaker : {"paul", "sophie", "steven"})
        fs::remove(repoDir() / "samples" / (std::string(speaker) + ".json"));
    fs::remove(repoDir() / "samples/emily.json");
    hub.queueAnswer("samples/sophie.json", answer(404, "missing"));
    EXPECT_EQ(errorText([] { NeuTtsModels::load(); }),
              "Unexpected response (status 404) while downloading neutts samples/sophie.json");
    EXPECT_TRUE(fs::exists(repoDir() / "samples/emily.json"));
    EXPECT_TRUE(fs::exists(repoDir() / "samples/paul.json"));
}

TEST_F(NeuTtsTest, SpeaksFiftyNineCodesTheSameForTheSameSeed) {
    copyRepository();
    const auto models = NeuTtsModels::load();
    const auto result = speak(models);
    EXPECT_EQ(result.decodeSteps, 60);
    EXPECT_EQ(result.codeCount, 59);
    ASSERT_EQ(result.samples.size(), 28320u);
    EXPECT_FLOAT_EQ(result.samples[480], 0.001f);  // code 1 (the second, alternating 0 and 1)
    EXPECT_EQ(speak(models).samples, result.samples);

    // Half-precision logits give the same tokens.
    const auto half = variant(models, Models{.logitsType = "fp16"}, "half");
    EXPECT_EQ(speak(half).samples, result.samples);

    EXPECT_EQ(errorText([&] { NeuTtsSynthesizer{models}.synthesize("Hi", "robot", "neutral", 1.0f, 50, 3); }),
              "Unknown speaker 'robot'. Available: emily, paul, sophie, steven");
    EXPECT_EQ(errorText([&] { speak(models, 3, 0); }), "topK 0 outside 1...464 (the logit count)");
}

TEST_F(NeuTtsTest, HoldsTheEndTokenBackAndStopsAtTheContext) {
    copyRepository();
    const auto models = NeuTtsModels::load();
    // The end token has the largest logit from the start: 50 draws among the rest (ties: the
    // first 50 positions, all text tokens), then the end; no speech.
    Models endsAtOnce;
    endsAtOnce.script.stopAfter = 0;
    EXPECT_EQ(errorText([&] { speak(variant(models, endsAtOnce, "ends")); }),
              "The language model produced no speech tokens");

    // Never ending: 2047 − 9 tokens, all speech; the codec gets the first 2000.
    Models endless;
    endless.script.stopAfter = 100000;
    const auto result = speak(variant(models, endless, "endless"));
    EXPECT_EQ(result.decodeSteps, 2038);
    EXPECT_EQ(result.codeCount, 2038);
    EXPECT_EQ(result.samples.size(), 2000u * 480u);
    EXPECT_TRUE(logged("Decoding the first 2000 of 2038 codes; 38 dropped"));
}

TEST_F(NeuTtsTest, RefusesMissingAndMistypedOutputs) {
    copyRepository();
    const auto models = NeuTtsModels::load();
    EXPECT_EQ(errorText([&] { speak(variant(models, Models{.withKvV = false}, "no-kv")); }),
              "Model output 'logits_last/kv_k/kv_v' missing or has unexpected type");
    // A cache output one layer short is refused before the decode state is written.
    EXPECT_EQ(errorText([&] { speak(variant(models, Models{.cacheLayers = 27}, "short-kv")); }),
              "Model output 'logits_last/kv_k/kv_v' missing or has unexpected type");
    EXPECT_EQ(errorText([&] { speak(variant(models, Models{.audioType = "fp64"}, "fp64")); }),
              "Model output 'unexpected dataType 65600' missing or has unexpected type");
}

// Text with nothing to say and a temperature that is no number are refused before a model runs;
// a codec that answers with values that are no number is refused instead of spoken.
TEST_F(NeuTtsTest, RefusesSilentTextBadTemperaturesAndAudioThatIsNotFinite) {
    copyRepository();
    const auto models = NeuTtsModels::load();
    const NeuTtsSynthesizer synthesizer{models};
    for (const std::string text : {"", "...", "?! \u2014", "\U0001F600\U0001F389"})
        EXPECT_EQ(errorText([&] { synthesizer.synthesize(text, "emily", "neutral", 1.0f, 50, 3); }),
                  "the text holds no letter or number to speak")
            << text;
    for (const auto& [temperature, shown] : std::vector<std::pair<float, std::string>>{
             {std::nanf(""), "nan"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}})
        EXPECT_EQ(errorText([&] { synthesizer.synthesize("Hi", "emily", "neutral", temperature, 50, 3); }),
                  "temperature " + shown + " is not a finite number")
            << shown;
    for (const double factor : {std::nan(""), HUGE_VAL}) {
        const fs::path folder = temp.path() / ("codec" + std::to_string(std::isnan(factor)));
        fs::create_directories(folder);
        writeModels(folder, {});
        test_support::ml::scaleOutput(folder / "NeuCodec-Decoder-fp16.mlmodelc", "audio", factor);
        NeuTtsModels broken = models;
        broken.codec = platform::ml::Model::load(folder / "NeuCodec-Decoder-fp16.mlmodelc");
        EXPECT_EQ(errorText([&] { speak(broken); }), "The codec produced non-finite values in 'audio'") << factor;
    }
}

// A stop asked for before the call ends it with the cancellation error and no audio, for a word
// and for a text far past the prompt window (its tokenizer stops too); a stop never asked for
// changes nothing.
TEST_F(NeuTtsTest, AStopEndsTheSynthesisWithNothingSpoken) {
    copyRepository();
    NeuTtsManager manager;
    std::stop_source stopped;
    stopped.request_stop();
    std::string longText;
    for (int k = 0; k < 20000; ++k) longText += "Hi Hi. ";
    for (const std::string& text : {std::string("Hi"), longText}) {
        NeuTtsManager::Audio audio;
        EXPECT_THROW(audio = manager.synthesize(text, "emily", "neutral", 1.0f, 50, 3, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << text.size() << " bytes";
        EXPECT_TRUE(audio.samples.empty());
    }
    const auto models = NeuTtsModels::load();
    EXPECT_THROW(models.tokenizer->encode(longText, stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(manager.synthesize("Hi", "emily", "happy", 1.0f, 50, 3, std::stop_source().get_token()).samples,
              manager.synthesize("Hi", "emily", "happy", 1.0f, 50, 3).samples);
}

TEST_F(NeuTtsTest, TheManagerLogsReadyOnceAndATimingLinePerSynthesis) {
    copyRepository();
    NeuTtsManager manager;
    manager.initialize();
    manager.initialize();
    EXPECT_THROW(manager.synthesize("Hi", "emily", "calm"), NeuTtsPrompt::PromptError);
    const auto audio = manager.synthesize("Hi", "emily", "neutral", 1.0f, 50, 3);
    EXPECT_EQ(audio.sampleRate, 24000);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "NeuTTS-2E models ready"), 1);
    EXPECT_EQ(
        std::count_if(messages.begin(), messages.end(),
                      [](const std::string& m) { return m.starts_with("Synthesized 1.18s (59 codes): prefill "); }),
        1);
    EXPECT_EQ(NeuTtsManager::timingLine(82080, 171, 0.2125, 3.1648, 172, 0.0965),
              "Synthesized 3.42s (171 codes): prefill 212ms, decode 18.4ms/token, codec 96ms");
}

}  // namespace
}  // namespace kestrune::tts
