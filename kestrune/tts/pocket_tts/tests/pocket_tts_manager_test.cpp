#include <gtest/gtest.h>

#include <stop_token>

#include "kestrune/tts/pocket_tts/pocket_tts_manager.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_hub_fixture.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using tarvenic::hub::testing_support::readFile;
using tarvenic::hub::testing_support::writeFile;

class PocketTtsManagerTest : public testing::PocketTtsHubFixture {
protected:
    PocketTtsManager manager() { return PocketTtsManager("alba", PocketTtsLanguage::english, base()); }
};

TEST_F(PocketTtsManagerTest, RefusesToSpeakBeforeInitialize) {
    servePack("english");
    auto m = manager();
    EXPECT_FALSE(m.isAvailable());
    const PocketTtsVoiceData voice;
    const std::vector<std::function<void()>> calls = {
        [&] { m.synthesize("Hi."); },
        [&] { m.synthesize("Hi.", voice); },
        [&] { m.synthesizeDetailed("Hi."); },
        [&] { m.synthesizeStreaming("Hi."); },
        [&] { m.synthesizeStreaming("Hi.", voice); },
        [&] { m.makeSession(); },
        [&] { m.makeSession(voice); },
        [&] { m.synthesizeToFile("Hi.", temp.path() / "out.wav"); },
    };
    for (const auto& call : calls) EXPECT_EQ(failure(call), "Model PocketTTS model not initialized not found");
    EXPECT_TRUE(hub.requests().empty());

    m.initialize();
    EXPECT_TRUE(m.isAvailable());
    m.cleanup();
    EXPECT_FALSE(m.isAvailable());
    EXPECT_EQ(failure(calls[0]), "Model PocketTTS model not initialized not found");
    m.initialize();
    EXPECT_TRUE(m.isAvailable());
    EXPECT_EQ(loggedStartingWith("PocketTtsManager initialized").size(), 2u);
}

TEST_F(PocketTtsManagerTest, SpeaksTheTinyPackEndToEnd) {
    servePack("english");
    auto m = manager();
    m.initialize();
    const auto result = m.synthesizeDetailed("Hello world.", std::nullopt, 0.7f, false);
    EXPECT_EQ(result.frameCount, 50);  // the estimate for two words; the end of speech never comes
    EXPECT_EQ(result.samples.size(), 96000u);
    EXPECT_EQ(result.audio.size(), 192044u);
    EXPECT_EQ(std::string(result.audio.begin(), result.audio.begin() + 4), "RIFF");
    EXPECT_EQ(result.audio[22] | result.audio[23] << 8, 1);                                // mono
    EXPECT_EQ(result.audio[24] | result.audio[25] << 8 | result.audio[26] << 16, 24000);  // rate
    EXPECT_EQ(result.audio[34], 16);                                                      // bits
    for (const char* line : {"PocketTTS synthesizing with custom voice: 'Hello world.'",
                             "PocketTTS streaming synthesis with custom voice: 'Hello world.'", "Audio duration: 4.00s"}) {
        EXPECT_TRUE(logged(line)) << line;
    }
    EXPECT_EQ(loggedStartingWith("Generated 50 frames in ").size(), 1u);

    const fs::path out = temp.path() / "out.wav";
    writeFile(out, "old");
    m.synthesizeToFile("Hello world.", out);
    EXPECT_EQ(fs::file_size(out), 192044u);
    EXPECT_TRUE(logged("Saved synthesized audio to: out.wav"));

    auto session = m.makeSession(std::nullopt, 0.7f, 5);
    EXPECT_TRUE(logged("Session voice prefill at position 4"));
    session->enqueue("Hello world.");
    session->finish();
    int frames = 0;
    while (session->frames().next()) ++frames;
    EXPECT_EQ(frames, 50);
}

// A stop asked for before the call ends it while the text is cut into chunks: with the
// cancellation error and no audio, for a short text and a long one. A stop never asked for
// changes nothing.
TEST_F(PocketTtsManagerTest, AStopEndsTheTextPathWithNothingSpoken) {
    servePack("english", {.eosPosition = 4 + 21 + 10});
    auto m = manager();
    m.initialize();
    std::stop_source stopped;
    stopped.request_stop();
    std::string longText;
    for (int k = 0; k < 3000; ++k) longText += "the meeting ran on ";
    for (const std::string& text : {std::string("Hello world."), longText}) {
        std::vector<uint8_t> audio;
        EXPECT_THROW(audio = m.synthesize(text, std::nullopt, 0.7f, false, 512, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << text.size() << " bytes";
        EXPECT_TRUE(audio.empty());
        EXPECT_THROW(m.synthesizeDetailed(text, std::nullopt, 0.7f, false, 512, stopped.get_token()),
                     tarvenic::hub::CancellationError);
    }
    EXPECT_EQ(m.synthesizeDetailed("Hello world.", std::nullopt, 0.7f, false, 512, std::stop_source().get_token()).samples.size(),
              28800u);
}

// The streaming calls take a stop too: asked for before, it ends the call with the cancellation
// error and no stream, by voice name and by voice data, for a short text and a long one; a stop
// never asked for gives the stream of a call without one.
TEST_F(PocketTtsManagerTest, AStopEndsTheStreamingTextPath) {
    servePack("english", {.eosPosition = 4 + 21 + 10});
    auto m = manager();
    m.initialize();
    std::stop_source stopped;
    stopped.request_stop();
    const PocketTtsVoiceData voice;
    std::string longText;
    for (int k = 0; k < 3000; ++k) longText += "the meeting ran on ";
    for (const std::string& text : {std::string("Hello world."), longText}) {
        EXPECT_THROW(m.synthesizeStreaming(text, std::nullopt, 0.7f, 512, stopped.get_token()), tarvenic::hub::CancellationError)
            << text.size() << " bytes";
        EXPECT_THROW(m.synthesizeStreaming(text, voice, 0.7f, 512, stopped.get_token()), tarvenic::hub::CancellationError)
            << text.size() << " bytes";
    }
    const auto frameCount = [](const PocketTtsManager::FrameStream& stream) {
        int64_t n = 0;
        while (auto frame = stream.next()) {
            EXPECT_EQ(frame->samples.size(), 1920u);
            ++n;
        }
        return n;
    };
    const std::stop_source never;
    EXPECT_EQ(frameCount(m.synthesizeStreaming("Hello world.", std::nullopt, 0.7f, 512, never.get_token())),
              frameCount(m.synthesizeStreaming("Hello world.")));
    EXPECT_EQ(frameCount(m.synthesizeStreaming("Hello world.", std::nullopt, 0.7f, 512, never.get_token())), 15);
}

TEST_F(PocketTtsManagerTest, EndsShortTextAtItsTail) {
    // "        Hello world." is 21 tokens after the 4 positions of "alba"; speech ends at step 10.
    servePack("english", {.eosPosition = 4 + 21 + 10});
    auto m = manager();
    m.initialize();
    const auto result = m.synthesizeDetailed("Hello world.");
    EXPECT_EQ(result.frameCount, 15);
    EXPECT_EQ(result.samples.size(), 28800u);
}

TEST_F(PocketTtsManagerTest, ClonesVoicesWithoutInitialize) {
    servePack("english");
    test_support::addFolder(hub, testing::pocketRepo, tiny_pocket_tts::writeMimiEncoder(temp.path() / "encoder"),
                            "mimi_encoderv2.mlmodelc/");
    auto m = manager();
    EXPECT_FALSE(m.isVoiceCloningAvailable());
    m.initialize();
    m.cleanup();
    const auto voice = m.cloneVoice(std::vector<float>(48000, 0.25f));
    EXPECT_EQ(voice.promptLength, 25);
    EXPECT_TRUE(m.isVoiceCloningAvailable());
    const fs::path file = temp.path() / "me.voice";
    m.saveClonedVoice(voice, file);
    EXPECT_EQ(m.loadClonedVoice(file).audioPrompt, voice.audioPrompt);
}

}  // namespace
}  // namespace kestrune::tts
