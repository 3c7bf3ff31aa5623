#include "kestrune/tts/style_tts2/style_tts2_manager.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <stop_token>
#include <thread>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/shared/phoneme_chunker.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "kestrune/tts/tests/style_tts2_failure.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "kestrune/tts/tests/tiny_style_tts2_models.hpp"
#include "platform/audio/wav_file.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using tarvenic::hub::testing_support::ScopedEnvironment;

using testing::styleTTS2NotInitialized;
// "hɛˈloʊ" with the pad: 7 ids, two frames each.
const std::vector<std::int32_t> helloIds = {0, 50, 86, 156, 54, 57, 135};

using testing::styleTTS2Failure;

class StyleTTS2ManagerTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        const fs::path served = temp.path() / "served";
        testing::writeStyleTTS2Stages(served / "styletts2");
        for (const int t : StyleTTS2Constants::bucketTokenSizes) testing::writeStyleTTS2Bucket(served / "styletts2", t);
        test_support::addFolder(hub, "Ambrevo/StyleTTS-2-coreml", served / "styletts2", "iteration_3/compiled/");
        // A grapheme-to-phoneme model that says "ə" for every word.
        testing::writeG2PModels(served / "g2p", testing::successorTable(8, 2, {{1, 5}}), 8);
        testing::writeG2PVocabulary(served / "g2p", {{"grapheme_to_id", nlohmann::json::object()},
                                                     {"id_to_phoneme", {{"5", "\u0259"}}}});
        test_support::addFolder(hub, "Ambrevo/kokoro-82m-coreml", served / "g2p");
        test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));

        // Half a second of a 48 kHz stereo tone: converted to 24 kHz mono, 41 mel frames.
        platform::audio::PcmBuffer tone({48000, 2}, 24000);
        tone.setFrameLength(24000);
        for (std::uint32_t i = 0; i < 24000; ++i) {
            tone.channel(0)[i] = 0.3f * std::sin(0.03f * float(i));
            tone.channel(1)[i] = 0.1f * std::sin(0.05f * float(i));
        }
        platform::audio::writeWavFile(reference().string(), tone, platform::audio::WavSampleType::int16);
    }
    fs::path root() const { return temp.path() / "root"; }
    fs::path reference() const { return temp.path() / "voice.wav"; }
    fs::path kokoro() const { return temp.path() / ".cache" / "kestrune" / "Models" / "kokoro"; }
    std::vector<std::string> messages() { return captured.log().messages(); }
    bool logged(const std::function<bool(const std::string&)>& match) {
        const auto all = messages();
        return std::any_of(all.begin(), all.end(), match);
    }

    ScopedEnvironment home{"HOME", temp.path().string()};
};

TEST_F(StyleTTS2ManagerTest, NothingIsSpokenBeforeInitializeOrAfterCleanup) {
    StyleTTS2Manager manager(root(), ComputeUnits::cpuOnly);
    const std::vector<std::function<void()>> calls = {
        [&] { manager.synthesizeText("hello", reference()); },
        [&] { manager.synthesizeIpa("h\u025b", reference()); },
        [&] { manager.synthesize(helloIds, reference()); },
        [&] { manager.synthesize(helloIds, std::vector<float>(80), 1); },
        [&] { manager.referenceMel(reference()); },
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(manager.isAvailable());
        for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(styleTTS2Failure(calls[i]), styleTTS2NotInitialized) << round << " " << i;
        if (round == 0) {
            manager.initialize();
            EXPECT_TRUE(manager.isAvailable());
            manager.cleanup();
        }
    }
}

// The hub holds every model file back: the manager's other calls are served meanwhile.
TEST_F(StyleTTS2ManagerTest, OtherCallsAreServedWhileTheModelsDownload) {
    StyleTTS2Manager manager(root(), ComputeUnits::cpuOnly);
    hub.updateFaults([](auto& faults) { faults.stallFiles = true; });
    std::exception_ptr outcome;
    std::atomic<bool> ended = false;
    std::thread initializing([&] {
        try {
            manager.initialize();
        } catch (...) {
            outcome = std::current_exception();
        }
        ended = true;
    });
    const auto fileRequested = [&] {
        for (const auto& request : hub.requests())
            if (request.method == "GET" && request.target.find("/resolve/") != std::string::npos) return true;
        return false;
    };
    while (!fileRequested() && !ended) std::this_thread::yield();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_EQ(styleTTS2Failure([&] { manager.synthesize(helloIds, std::vector<float>(80), 1); }), styleTTS2NotInitialized);
    EXPECT_EQ(styleTTS2Failure([&] { manager.synthesizeIpa("h\u025b", reference()); }), styleTTS2NotInitialized);
    // A cleanup meanwhile wins over the initialization under way.
    manager.cleanup();
    hub.updateFaults([](auto& faults) { faults.stallFiles = false; });
    hub.releaseStall();
    initializing.join();
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_TRUE(logged([](const std::string& m) { return m == "StyleTTS2 initialization overtaken by cleanup(); nothing installed"; }));
    manager.initialize();
    EXPECT_TRUE(manager.isAvailable());
    EXPECT_FALSE(manager.synthesize(helloIds, std::vector<float>(80 * 41, 0.1f), 41, 0.3f, 0.7f, 7).empty());
}

// The stage models go to the caller's root, the front end's files to the default root.
TEST_F(StyleTTS2ManagerTest, SpeaksPhonemesTextAndTokensInTheReferenceVoiceFromTheHub) {
    const auto manager = StyleTTS2Manager::downloadAndCreate(root(), ComputeUnits::cpuOnly);
    EXPECT_TRUE(manager->isAvailable());
    EXPECT_TRUE(fs::exists(root() / "styletts2" / "decoder_upsample_fp16.mlmodelc"));
    EXPECT_TRUE(fs::exists(kokoro() / "G2PEncoder.mlmodelc"));
    EXPECT_TRUE(logged([](const std::string& m) { return m == "StyleTTS2 ready (compute units: cpuOnly)"; }));
    EXPECT_TRUE(logged([](const std::string& m) {
        return m.starts_with("Loaded lexicon cache: ") && m.ends_with(" case-sensitive entries") && !m.starts_with("Loaded lexicon cache: 0 ");
    }));
    const auto before = messages().size();
    manager->initialize();
    EXPECT_EQ(messages().size(), before);

    const auto samples = manager->synthesizeIpa("h\u025b\u02c8lo\u028a", reference(), 0.3f, 0.7f, 7);
    EXPECT_EQ(samples.size(), 4150u);
    EXPECT_EQ(manager->synthesizeIpa("h\u025b\u02c8lo\u028a", reference(), 0.3f, 0.7f, 7), samples);
    EXPECT_NE(manager->synthesizeIpa("h\u025b\u02c8lo\u028a", reference(), 0.3f, 0.7f, 8), samples);
    // Token ids are used as given: the same ids speak alike, without the pad one token less.
    EXPECT_EQ(manager->synthesize(helloIds, reference(), 0.3f, 0.7f, 7), samples);
    const std::vector<std::int32_t> withoutPad(helloIds.begin() + 1, helloIds.end());
    EXPECT_EQ(manager->synthesize(withoutPad, reference(), 0.3f, 0.7f, 7).size(), 12u * 300u - 50u);
    const auto [mel, frames] = manager->referenceMel(reference());
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(manager->synthesize(helloIds, mel, frames, 0.3f, 0.7f, 7), samples);

    // Text goes through the lexicon: "Hello" is "həlˈoʊ".
    EXPECT_EQ(manager->synthesizeText("Hello", reference(), 0.3f, 0.7f, 7),
              manager->synthesizeIpa("h\u0259l\u02c8o\u028a", reference(), 0.3f, 0.7f, 7));

    // Phonemes past 255 characters are spoken chunk by chunk (the last needs the 256 bucket).
    std::string text, phonemes;
    for (int i = 0; i < 40; ++i) {
        text += "hello ";
        phonemes += "h\u0259l\u02c8o\u028a ";
    }
    const auto chunks = PhonemeChunker::chunk(phonemes, 255, PhonemeChunker::defaultBoundaryPunctuation(), false);
    ASSERT_EQ(chunks.size(), 2u);
    std::vector<float> expected;
    for (const auto& chunk : chunks) {
        const auto part = manager->synthesizeIpa(chunk, reference(), 0.3f, 0.7f, 3);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(manager->synthesizeText(text, reference(), 0.3f, 0.7f, 3), expected);
    EXPECT_TRUE(fs::exists(root() / "styletts2" / "bert_fp16_t256.mlmodelc"));

    manager->cleanup();
    EXPECT_FALSE(manager->isAvailable());
    EXPECT_EQ(styleTTS2Failure([&] { manager->synthesize(helloIds, mel, frames); }), styleTTS2NotInitialized);
}

TEST_F(StyleTTS2ManagerTest, AStopEndsTheTextPathWithNothingSpoken) {
    const auto manager = StyleTTS2Manager::downloadAndCreate(root(), ComputeUnits::cpuOnly);
    std::stop_source source;
    source.request_stop();
    for (const std::string text : {"Hello", "hello hello hello. hello hello."}) {
        std::vector<float> samples;
        EXPECT_THROW(samples = manager->synthesizeText(text, reference(), 0.3f, 0.7f, 7, source.get_token()),
                     tarvenic::hub::CancellationError)
            << text;
        EXPECT_TRUE(samples.empty());
    }
    // A stop never asked for changes nothing.
    EXPECT_EQ(manager->synthesizeText("Hello", reference(), 0.3f, 0.7f, 7, std::stop_source().get_token()),
              manager->synthesizeText("Hello", reference(), 0.3f, 0.7f, 7));
}

TEST_F(StyleTTS2ManagerTest, TextOrPhonemesWithNothingToSayAreRefused) {
    const auto manager = StyleTTS2Manager::downloadAndCreate(root(), ComputeUnits::cpuOnly);
    for (const std::string text : {"", "...", "?! \u2014 \u2026", "\U0001F600\U0001F389", "* # @"}) {
        const std::string spoken = styleTTS2Failure([&] { manager->synthesizeText(text, reference()); });
        EXPECT_TRUE(spoken.starts_with("StyleTTS2 phonemization failed: ")) << "'" << text << "': " << spoken;
        EXPECT_EQ(styleTTS2Failure([&] { manager->synthesizeIpa(text, reference()); }),
                  "StyleTTS2 phonemization failed: the text holds no letter or number to speak")
            << text;
    }
}

TEST_F(StyleTTS2ManagerTest, ALexiconThatCannotLoadLeavesTheGraphemeModelAlone) {
    fs::create_directories(kokoro());
    std::ofstream(kokoro() / "us_lexicon_cache.json") << "{ not json";
    StyleTTS2Manager manager(std::nullopt, ComputeUnits::all);
    manager.initialize();
    EXPECT_TRUE(logged([](const std::string& m) {
        return m.starts_with("Lexicon cache load failed (") && m.ends_with("); falling back to G2P-only path");
    }));
    EXPECT_TRUE(logged([](const std::string& m) { return m == "StyleTTS2 ready (compute units: all)"; }));
    EXPECT_EQ(manager.synthesizeText("Hello", reference(), 0.3f, 0.7f, 1),
              manager.synthesizeIpa("\u0259", reference(), 0.3f, 0.7f, 1));
}

TEST_F(StyleTTS2ManagerTest, AnUnreadableReferenceIsRefused) {
    StyleTTS2Manager manager(root(), ComputeUnits::cpuOnly);
    manager.initialize();
    std::ofstream(temp.path() / "ref.wav") << "not audio at all";
    for (const fs::path& file : {temp.path() / "ref.wav", temp.path() / "missing.wav"}) {
        const std::string text = styleTTS2Failure([&] { manager.synthesizeIpa("h\u025b", file); });
        EXPECT_TRUE(text.starts_with("StyleTTS2 reference audio could not be loaded: ")) << text;
        EXPECT_GT(text.size(), std::string("StyleTTS2 reference audio could not be loaded: ").size()) << text;
    }
}

}  // namespace
}  // namespace kestrune::tts
