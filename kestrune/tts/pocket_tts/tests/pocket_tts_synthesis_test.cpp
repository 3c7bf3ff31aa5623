#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stop_token>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_session.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_local_pack.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "kestrune/tts/shared/audio_post_processor.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using Frame = Synth::AudioFrame;
constexpr auto english = PocketTtsLanguage::english;

Synth::FrameStream streamOf(const std::vector<std::vector<float>>& frames) {
    auto [stream, continuation] = Synth::FrameStream::make();
    for (size_t k = 0; k < frames.size(); ++k) continuation.yield({frames[k], int64_t(k), 0, 1, std::nullopt});
    continuation.finish();
    return stream;
}

class PocketTtsSynthesisTest : public testing::LocalPackTest {
protected:
    Synth::FrameStream stream(const std::shared_ptr<PocketTtsModelStore>& store, const std::string& text,
                              const PocketTtsVoiceData& voice, int64_t maxTokens = 512, std::optional<uint64_t> seed = 3,
                              float temperature = 0.7f) {
        return Synth::withModelStore(
            store, [&] { return Synth::synthesizeStreaming(text, voice, temperature, seed, maxTokens, english); });
    }
};

TEST_F(PocketTtsSynthesisTest, TheDriverJoinsTheFramesAsTheyCame) {
    const auto empty = Synth::drain(streamOf({}), true);
    EXPECT_EQ(empty.frameCount, 0);
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_EQ(empty.audio.size(), 44u);
    EXPECT_FALSE(empty.eosStep);
    const auto timing = messagesStartingWith("Generated 0 frames in ");
    ASSERT_EQ(timing.size(), 1u);
    EXPECT_TRUE(timing[0].ends_with("s"));
    EXPECT_EQ(messagesStartingWith("Audio duration: "), std::vector<std::string>{"Audio duration: 0.00s"});

    const std::vector<std::vector<float>> frames = {{0.5f, -1e-30f, NAN}, {0.25f}, {}, {3.f, 1e-7f}};
    const auto plain = Synth::drain(streamOf(frames), false);
    EXPECT_EQ(plain.frameCount, 4);
    const std::vector<float> joined = {0.5f, -1e-30f, NAN, 0.25f, 3.f, 1e-7f};
    ASSERT_EQ(plain.samples.size(), joined.size());
    EXPECT_EQ(std::memcmp(plain.samples.data(), joined.data(), joined.size() * 4), 0);
    EXPECT_EQ(messagesStartingWith("Audio duration: ").back(), "Audio duration: 0.00s");
}

TEST_F(PocketTtsSynthesisTest, DeEssingIsTheRumbleFilterThenTheShelf) {
    EXPECT_EQ(Synth::drain(streamOf({{0.75f}}), true).samples, std::vector<float>{0.75f});
    std::vector<float> two = {0.5f, -0.5f};
    const auto filtered = Synth::drain(streamOf({two}), true).samples;
    AudioPostProcessor::removeRumble(two, 24000.f, 80.f);
    EXPECT_EQ(filtered, two);

    std::vector<float> tone(4800);
    for (size_t k = 0; k < tone.size(); ++k) tone[k] = k % 2 == 0 ? 0.5f : -0.5f;  // 12 kHz
    const auto quieter = Synth::drain(streamOf({tone}), true).samples;
    float peak = 0;
    for (size_t k = 4000; k < quieter.size(); ++k) peak = std::max(peak, std::fabs(quieter[k]));
    EXPECT_NEAR(peak / 0.5f, 0.708f, 0.01f);
}

TEST_F(PocketTtsSynthesisTest, NeedsAStoreBeforeAnythingElse) {
    EXPECT_EQ(failure([&] { Synth::synthesizeStreaming("Hi.", "alba", 0.7f, 1, 512, english); }),
              "Processing failed: PocketTtsSynthesizer requires a model store context.");
    EXPECT_EQ(failure([&] { Synth::synthesize("Hi.", "alba", 0.7f, 1, false, 512, english); }),
              "Processing failed: PocketTtsSynthesizer requires a model store context.");
    EXPECT_EQ(failure([&] { Synth::synthesizeStreaming("Hi.", PocketTtsVoiceData{}, 0.7f, 1, 512, english); }),
              "Processing failed: PocketTtsSynthesizer requires a model store context.");
    EXPECT_TRUE(captured.log().messages().empty());
    EXPECT_EQ(failure([&] { Synth::synthesize("Hi.", PocketTtsVoiceData{}, 0.7f, 1, false, 512, english); }),
              "Processing failed: PocketTtsSynthesizer requires a model store context.");
    EXPECT_EQ(captured.log().messages(), std::vector<std::string>{"PocketTTS synthesizing with custom voice: 'Hi.'"});

    auto store = loadStore();
    EXPECT_EQ(failure([&] { stream(store, "Hi.", store->voiceData("alba"), 0); }),
              "Processing failed: PocketTTS maxTokensPerChunk must be greater than zero");
}

// Nothing to say, a temperature whose square root is no number, and audio that is not finite
// end in an error, never in seconds of sound.
TEST_F(PocketTtsSynthesisTest, RefusesTextWithNothingToSayBadTemperaturesAndAudioThatIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::string nothing = "Processing failed: PocketTTS: the text holds no letter or number to speak";
    const std::string temperature = "Processing failed: PocketTTS temperature ";
    const std::string notAudio = "Processing failed: Mimi decoder produced non-finite values in 'audio'";
    const struct {
        const char* text;
        float temperature;
        float mimiGain;
        std::string error;
    } cases[] = {
        {"", 0.7f, 1, nothing},
        {"...", 0.7f, 1, nothing},
        {"?! \u2014 (\u00AB\u00BB) \u2026", 0.7f, 1, nothing},
        {"\U0001F600\U0001F44D\U0001F3FD \u2728", 0.7f, 1, nothing},
        {" \n\t\u3000", 0.7f, 1, nothing},
        {"Hello world.", -1.0f, 1, temperature + "-1.0 is not a finite number of 0 or more"},
        {"Hello world.", nan, 1, temperature + "nan is not a finite number of 0 or more"},
        {"Hello world.", inf, 1, temperature + "inf is not a finite number of 0 or more"},
        {"Hello world.", 0.7f, nan, notAudio},
        {"Hello world.", 0.7f, inf, notAudio},
    };
    for (const auto& c : cases) {
        auto store = loadStore({.eosPosition = 20, .mimiGain = c.mimiGain});
        EXPECT_EQ(failure([&] { drain(stream(store, c.text, store->voiceData("alba"), 512, 3, c.temperature)); }), c.error)
            << c.text << " at temperature " << c.temperature << ", gain " << c.mimiGain;
    }
    // Sessions refuse the same temperatures; a temperature of 0 is the likeliest sound, and a
    // number alone is something to say.
    auto store = loadStore({.eosPosition = 20});
    EXPECT_EQ(failure([&] { Synth::withModelStore(store, [&] { return Synth::makeSession(store->voiceData("alba"), nan, 1, english); }); }),
              temperature + "nan is not a finite number of 0 or more");
    EXPECT_FALSE(drain(stream(store, "42", store->voiceData("alba"), 512, 3, 0.0f)).empty());
}

TEST_F(PocketTtsSynthesisTest, StreamsChunkByChunk) {
    // Three sentences of 29 tokens: no two fit the preferred 50 of a chunk. Each chunk's text
    // ends at position 4 + 29 and speech ends two steps later, so each chunk has 2 + 3 frames.
    const std::string sentences[] = {"Seven eight nine ten eleven.", "Eight nine ten eleven seven.",
                                     "Nine ten eleven seven eight."};
    auto probe = loadStore();
    ASSERT_EQ(tokens(*probe, sentences[0]), 29);
    auto store = loadStore({.eosPosition = 4 + 29 + 2});
    const auto frames = drain(stream(store, sentences[0] + " " + sentences[1] + " " + sentences[2], store->voiceData("alba")));
    ASSERT_EQ(frames.size(), 15u);
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].chunkIndex, int64_t(k / 5)) << k;
        EXPECT_EQ(frames[k].frameIndex, int64_t(k % 5)) << k;
        EXPECT_EQ(frames[k].chunkCount, 3) << k;
        EXPECT_FALSE(frames[k].utteranceIndex) << k;
    }
    EXPECT_EQ(messagesStartingWith("Stream chunk 3/3: "), std::vector<std::string>{"Stream chunk 3/3: '" + sentences[2] + "'"});
}

TEST_F(PocketTtsSynthesisTest, StopsAtTheTailOrFailsWhenTheCacheRunsOut) {
    const std::string text = "One two three four five.";
    auto probe = loadStore();
    auto store = loadStore({.eosPosition = 4 + tokens(*probe, text) + 10});
    const auto frames = drain(stream(store, text, store->voiceData("alba")));
    ASSERT_EQ(frames.size(), 13u);
    EXPECT_EQ(frames.back().frameIndex, 12);
    EXPECT_EQ(messagesStartingWith("Stream chunk 1 EOS at step "), std::vector<std::string>{"Stream chunk 1 EOS at step 10"});

    EXPECT_EQ(failure([&] { drain(stream(probe, "Hi.", clonedVoice(499))); }),
              "Processing failed: PocketTTS generation exhausted the KV cache before completing the text: conditioning ended "
              "at position 512, capacity 512");
}

TEST_F(PocketTtsSynthesisTest, AConsumerThatStopsEndsTheStreamWithoutAnError) {
    auto store = loadStore();
    auto frames = stream(store, "A fairly long piece of text that gives the generator many frames to make.",
                         store->voiceData("alba"));
    ASSERT_TRUE(frames.next());
    frames.cancel();
    EXPECT_FALSE(frames.next());
}

TEST_F(PocketTtsSynthesisTest, TheStatePlacementSpeaksTheTextAsOneUtterance) {
    auto store = loadStore({.stateModel = tiny_pocket_tts::StateModelOptions{}}, PocketTtsModelPlacement::aneState);
    const auto frames = drain(stream(store, "Hi. Bye.", store->voiceData("alba")));
    ASSERT_FALSE(frames.empty());
    for (const auto& frame : frames) EXPECT_EQ(frame.utteranceIndex, 0);
    EXPECT_EQ(messagesStartingWith("Session enqueued ").size(), 1u);
}

// With the state placement the text is cut on the session's thread: a stop asked for before the
// call ends it with the cancellation error and no audio, and a stop handed to a state session ends
// its frames so, none spoken, for a short text and a long one. A stop never asked for changes nothing.
TEST_F(PocketTtsSynthesisTest, AStopEndsTheStatePlacementsTextPath) {
    auto store = loadStore({.stateModel = tiny_pocket_tts::StateModelOptions{}}, PocketTtsModelPlacement::aneState);
    const auto voice = store->voiceData("alba");
    std::stop_source stopped;
    stopped.request_stop();
    std::string longText;
    for (int k = 0; k < 3000; ++k) longText += "the meeting ran on ";
    for (const std::string& text : {std::string("Hi. Bye."), longText}) {
        const std::string row = std::to_string(text.size()) + " bytes";
        EXPECT_THROW(Synth::withModelStore(store,
                                           [&] {
                                               return Synth::synthesizeStreaming(text, voice, 0.7f, 3, 512, english,
                                                                                 stopped.get_token());
                                           }),
                     tarvenic::hub::CancellationError)
            << row;
        Synth::SynthesisResult clip;
        EXPECT_THROW(clip = Synth::withModelStore(
                         store, [&] { return Synth::synthesize(text, voice, 0.7f, 3, false, 512, english, stopped.get_token()); }),
                     tarvenic::hub::CancellationError)
            << row;
        EXPECT_TRUE(clip.audio.empty()) << row;

        auto session = Synth::withModelStore(
            store, [&] { return Synth::makeStateSession(voice, 0.7f, 3, english, 512, stopped.get_token()); });
        session->enqueue(text);
        session->finish();
        std::vector<Frame> frames;
        EXPECT_THROW(
            while (auto frame = session->frames().next()) frames.push_back(std::move(*frame)), tarvenic::hub::CancellationError)
            << row;
        EXPECT_TRUE(frames.empty()) << row;
    }
    const std::stop_source never;
    const auto plain = drain(stream(store, "Hi. Bye.", voice));
    const auto withToken = drain(Synth::withModelStore(
        store, [&] { return Synth::synthesizeStreaming("Hi. Bye.", voice, 0.7f, 3, 512, english, never.get_token()); }));
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(withToken.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) EXPECT_EQ(withToken[k].samples, plain[k].samples) << k;
}

TEST_F(PocketTtsSynthesisTest, TheSameSeedGivesTheSameClip) {
    auto store = loadStore();
    const auto once = [&](std::optional<uint64_t> seed) {
        return Synth::withModelStore(store, [&] { return Synth::synthesize("Hello world.", "alba", 0.7f, seed, true, 512, english); });
    };
    const auto first = once(99), second = once(99), other = once(100);
    EXPECT_EQ(first.frameCount, 50);
    EXPECT_EQ(first.samples, second.samples);
    EXPECT_EQ(first.audio, second.audio);
    EXPECT_NE(first.samples, other.samples);
}

}  // namespace
}  // namespace kestrune::tts
