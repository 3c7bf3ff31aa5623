#include <gtest/gtest.h>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_session.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_local_pack.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using Frame = Synth::AudioFrame;

class PocketTtsSessionTest : public testing::LocalPackTest {
protected:
    std::shared_ptr<PocketTtsSession> session(const std::shared_ptr<PocketTtsModelStore>& store, const PocketTtsVoiceData& voice,
                                              std::optional<uint64_t> seed = 7, float temperature = 0.7f) {
        return Synth::withModelStore(store, [&] { return Synth::makeSession(voice, temperature, seed, PocketTtsLanguage::english); });
    }
};

TEST_F(PocketTtsSessionTest, ConstructionNeedsABoundLoadedStore) {
    EXPECT_EQ(failure([&] { Synth::makeSession({}, 0.7f, 1, PocketTtsLanguage::english); }),
              "Processing failed: PocketTtsSynthesizer requires a model store context.");
    auto unloaded = std::make_shared<PocketTtsModelStore>(PocketTtsLanguage::english, dir.path(), PocketTtsPrecision::fp16,
                                                          PocketTtsModelPlacement::gpu, PocketTtsComputeUnits{});
    EXPECT_EQ(failure([&] { session(unloaded, {}); }), "Model PocketTTS constants not loaded not found");
    EXPECT_EQ(failure([&] {
                  Synth::withModelStore(unloaded, [&] {
                      return Synth::makeStateSession({}, 0.7f, 1, PocketTtsLanguage::english, 512);
                  });
              }),
              "Model PocketTTS constants not loaded not found");
}

TEST_F(PocketTtsSessionTest, ConditionsTheVoiceOnce) {
    auto store = loadStore();
    auto cloned = session(store, clonedVoice(125));
    EXPECT_EQ(messagesStartingWith("Session voice prefill at position "),
              std::vector<std::string>{"Session voice prefill at position 126"});
    EXPECT_EQ(cloned->maxTokensPerChunk(), 385);
    EXPECT_EQ(store->condPrefill()->predictionCount(), 1);  // 126 tokens: one block
    cloned->cancel();

    // A snapshot voice runs no model, whatever its prompt says.
    auto voice = store->voiceData("alba");
    voice.audioPrompt.assign(1024, 1.f);
    voice.promptLength = 1;
    auto snapshot = session(store, voice);
    EXPECT_EQ(snapshot->voiceCachePosition(), 4);
    EXPECT_EQ(store->condPrefill()->predictionCount(), 1);
    snapshot->cancel();

    // A prompt holding fewer values than its frames claim is refused before any model runs.
    auto shortPrompt = clonedVoice(3);
    shortPrompt.audioPrompt.resize(2 * 1024);
    EXPECT_EQ(failure([&] { session(store, shortPrompt); }), "Processing failed: PocketTTS voice prompt holds 2048 floats, expected 3072");
    EXPECT_EQ(store->condPrefill()->predictionCount(), 1);
}

TEST_F(PocketTtsSessionTest, SpeaksEachPieceAsAnUtterance) {
    auto store = loadStore();
    auto s = session(store, store->voiceData("alba"));
    s->enqueue("Hello there.");
    s->enqueue(" \n  ");
    s->enqueue("Good morning.");
    s->enqueue("Bye.");
    s->finish();
    s->enqueue("Too late.");
    const auto frames = drain(s->frames());
    std::vector<int64_t> utterances;
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.samples.size(), 1920u);
        ASSERT_TRUE(frame.utteranceIndex);
        if (utterances.empty() || utterances.back() != *frame.utteranceIndex) utterances.push_back(*frame.utteranceIndex);
        EXPECT_EQ(frame.chunkIndex, 0);
        EXPECT_EQ(frame.chunkCount, 1);
    }
    EXPECT_EQ(utterances, (std::vector<int64_t>{0, 1, 2}));
    // Two words: budget (2 + 2) * 12.5 = 50 frames, never an end of speech in this pack.
    EXPECT_EQ(frames.size(), 50u + 50u + 37u);
    EXPECT_EQ(frames[49].frameIndex, 49);
    EXPECT_EQ(frames[50].frameIndex, 0);
    EXPECT_EQ(messagesStartingWith("Session enqueued ").size(), 3u);
    EXPECT_EQ(messagesStartingWith("Session chunk 0: '")[0], "Session chunk 0: '        Hello there.'");
}

TEST_F(PocketTtsSessionTest, EndsTheChunkAtTheTailAfterTheEndOfSpeech) {
    const std::string text = "One two three four five.";
    auto probe = loadStore();
    const int64_t position = 4 + tokens(*probe, text);
    auto store = loadStore({.eosPosition = position + 10});
    auto s = session(store, store->voiceData("alba"));
    s->enqueue(text);
    s->finish();
    const auto frames = drain(s->frames());
    ASSERT_EQ(frames.size(), 13u);
    EXPECT_EQ(frames.back().frameIndex, 12);
    EXPECT_EQ(messagesStartingWith("Session chunk 0 EOS at step "), std::vector<std::string>{"Session chunk 0 EOS at step 10"});
}

TEST_F(PocketTtsSessionTest, FailsWhenTheCacheEndsBeforeTheSpeech) {
    auto store = loadStore();
    // 499 prompt frames and the begin token: the voice ends at 500; "Hi." normalizes to 12 tokens.
    auto s = session(store, clonedVoice(499));
    ASSERT_EQ(s->maxTokensPerChunk(), 11);
    s->enqueue("Hi.");
    s->enqueue("Never spoken.");
    s->finish();
    EXPECT_EQ(failure([&] { drain(s->frames()); }),
              "Processing failed: PocketTTS generation exhausted the KV cache before completing the text: conditioning ended "
              "at position 512, capacity 512");
    EXPECT_TRUE(messagesStartingWith("Session enqueued 'Never").empty());
}

TEST_F(PocketTtsSessionTest, CancelStopsTheLoopAndDropsLaterText) {
    auto store = loadStore();
    auto s = session(store, store->voiceData("alba"));
    s->enqueue("A fairly long piece of text that gives the loop many frames to make.");
    auto frames = s->frames();
    ASSERT_TRUE(frames.next());
    s->cancel();
    const auto before = store->flowlmStep()->predictionCount();
    s->enqueue("Dropped.");
    const auto rest = drain(frames);  // ends normally
    EXPECT_LT(rest.size(), 100u);
    EXPECT_EQ(store->flowlmStep()->predictionCount(), before);
    EXPECT_TRUE(messagesStartingWith("Session enqueued 'Dropped").empty());

    // A consumer that cancels the frames cancels the session.
    auto other = session(store, store->voiceData("alba"));
    other->enqueue("Some words to speak now.");
    auto stream = other->frames();
    ASSERT_TRUE(stream.next());
    stream.cancel();
    other->cancel();  // returns once the loop has ended
    other->enqueue("Dropped too.");
    EXPECT_TRUE(messagesStartingWith("Session enqueued 'Dropped too").empty());
}

TEST_F(PocketTtsSessionTest, TheSameSeedGivesTheSameAudio) {
    auto store = loadStore();
    std::vector<std::vector<Frame>> runs;
    for (int run = 0; run < 2; ++run) {
        auto s = session(store, store->voiceData("alba"), 1234);
        s->enqueue("Same words.");
        s->enqueue("Same words.");
        s->finish();
        runs.push_back(drain(s->frames()));
    }
    ASSERT_EQ(runs[0].size(), 100u);
    for (size_t k = 0; k < runs[0].size(); ++k) ASSERT_EQ(runs[0][k].samples, runs[1][k].samples) << k;
    // The generator runs on: the second utterance does not repeat the first.
    EXPECT_NE(runs[0][0].samples, runs[0][50].samples);
}

TEST_F(PocketTtsSessionTest, TheStatePathConditionsTheVoiceIntoTheModelState) {
    auto store = loadStore({.stateModel = tiny_pocket_tts::StateModelOptions{}}, PocketTtsModelPlacement::aneState);
    // makeSession hands over to a state session with a request of 512, running no model yet.
    auto empty = session(store, {});
    EXPECT_EQ(empty->maxTokensPerChunk(), 511);
    EXPECT_TRUE(messagesStartingWith("Session voice prefill").empty());
    empty->enqueue("Hi.");
    empty->enqueue("Hi.");
    empty->finish();
    const auto frames = drain(empty->frames());
    EXPECT_EQ(frames.size(), 2u * 37u);
    EXPECT_EQ(messagesStartingWith("Session state voice snapshot ready at position "),
              std::vector<std::string>{"Session state voice snapshot ready at position 0"});
    EXPECT_EQ(messagesStartingWith("State KV prefilled to position "),
              (std::vector<std::string>{"State KV prefilled to position 12", "State KV prefilled to position 12"}));

    const auto prefills = store->stateModels().prefill->predictionCount();
    auto cloned = session(store, clonedVoice(5));
    cloned->enqueue("Hi.");
    cloned->finish();
    drain(cloned->frames());
    EXPECT_EQ(store->stateModels().prefill->predictionCount(), prefills + 2);  // the voice, then the text
    EXPECT_EQ(messagesStartingWith("Session state voice snapshot ready at position ").back(),
              "Session state voice snapshot ready at position 6");
    EXPECT_EQ(messagesStartingWith("State KV prefilled to position ").back(), "State KV prefilled to position 18");

    // Temperature 0: no noise, so the frames are silent.
    auto quiet = session(store, {}, 5, 0.f);
    quiet->enqueue("Hi.");
    quiet->finish();
    for (const auto& frame : drain(quiet->frames())) ASSERT_EQ(frame.samples, std::vector<float>(1920, 0.f));
}

TEST_F(PocketTtsSessionTest, AClonedVoiceOnTheStatePathNeedsTheBeginToken) {
    auto store = loadStore({.bosBeforeVoice = false, .stateModel = tiny_pocket_tts::StateModelOptions{}},
                           PocketTtsModelPlacement::aneState);
    auto s = session(store, clonedVoice(2));
    s->enqueue("Hi.");
    s->finish();
    EXPECT_EQ(failure([&] { drain(s->frames()); }),
              "Processing failed: PocketTTS cloned-voice prefill requires bos_before_voice constant. Re-download the language "
              "pack.");
}

}  // namespace
}  // namespace kestrune::tts
