#include "kestrune/tts/vavazuz/vavazuz_manager.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "kestrune/tts/tests/tiny_vavazuz_models.hpp"
#include "kestrune/tts/vavazuz/vavazuz_error.hpp"
#include "kestrune/tts/vavazuz/vavazuz_symbols.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using tarvenic::hub::testing_support::ScopedEnvironment;
using testing::failure;

class VavazuzManagerTest : public kestrune::testing::HubFixture {
protected:
    fs::path root() const { return temp.path() / "root"; }
    // A manager over models already in its folder; the front end finds nothing on the hub.
    std::unique_ptr<VavazuzManager> localManager() {
        testing::writeVavazuzModels(root() / "vavazuz-v2-coreml" / "nano");
        auto manager = std::make_unique<VavazuzManager>(VavazuzVariant::nano, root(), platform::ml::ComputeUnits::cpuOnly,
                                                        0.667f, 1.0f);
        manager->initialize();
        return manager;
    }
    std::vector<float> chunk(std::string_view ipa, std::uint64_t seed) {
        auto store = std::make_shared<VavazuzModelStore>(VavazuzVariant::nano, root(), platform::ml::ComputeUnits::cpuOnly);
        store->loadIfNeeded();
        return VavazuzSynthesizer(store, VavazuzVariant::nano)
            .synthesize(VavazuzSymbols::intersperse(VavazuzSymbols::sequence(ipa)), 0.667f, 1.0f, seed);
    }

    ScopedEnvironment home{"HOME", temp.path().string()};
};

TEST_F(VavazuzManagerTest, SpeaksEnglishTextWithAssetsFromTheHub) {
    const fs::path served = temp.path() / "served";
    testing::writeVavazuzModels(served / "vavazuz");
    test_support::addFolder(hub, "Ambrevo/vavazuz-v2-coreml", served / "vavazuz", "nano/");
    testing::writeEnglishLetterG2P(served / "g2p");
    test_support::addFolder(hub, "Ambrevo/kokoro-82m-coreml", served / "g2p");
    test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));

    // Models in the default root and in a caller's root: the front end is ready either way.
    for (const std::optional<fs::path>& directory : {std::optional<fs::path>(), std::optional<fs::path>(root())}) {
        auto manager = VavazuzManager::downloadAndCreate(VavazuzVariant::nano, directory);
        EXPECT_TRUE(manager->isAvailable());
        const auto messages = captured.log().messages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                      return message.starts_with("Vavazuz nano ready \u2014 lexicon ") &&
                             message.ends_with(" entries, compute all");
                  }),
                  directory ? 2 : 1);
        // "həlˈoʊ , wˈɜɹld !": 17 symbols, 35 tokens of 2 frames.
        const auto samples = manager->synthesizeText("Hello, world!", 7);
        EXPECT_EQ(samples.size(), 70u * 256u);
        EXPECT_EQ(samples, chunk("h\u0259l\u02c8o\u028a , w\u02c8\u025c\u0279ld !", 7));
        for (const char* text : {"", "...", "\U0001F600 !", "* # @"})
            EXPECT_EQ(failure<VavazuzError>([&] { manager->synthesizeText(text, 7); }),
                      "Vavazuz phonemization failed: the text holds no letter or number to speak")
                << text;
    }
    EXPECT_TRUE(fs::exists(root() / "vavazuz-v2-coreml" / "nano" / "encoder.mlmodelc"));
}

TEST_F(VavazuzManagerTest, JoinsChunksWithThePauseOfThePreviousChunk) {
    auto manager = localManager();
    const std::string first(200, 'a'), second(100, 'b');
    const struct {
        std::string ipa;
        std::string spokenFirst;
        std::size_t pause;
    } cases[] = {
        {first + ". " + second, first + ".", 5280},
        {first + "? " + second, first + "?", 6720},
        {first + " " + second, first, 1920},
        {std::string(230, '1') + " " + second, "", 1920},  // a first chunk without symbols is skipped
    };
    for (const auto& c : cases) {
        std::vector<float> expected;
        if (!c.spokenFirst.empty()) expected = chunk(c.spokenFirst, 5);
        expected.resize(expected.size() + c.pause, 0.0f);
        const auto last = chunk(second, 6);
        expected.insert(expected.end(), last.begin(), last.end());
        EXPECT_EQ(manager->synthesizeIpa(c.ipa, 5), expected) << c.pause;
    }
    // The second chunk's seed wraps to 0, the generator's fixed default.
    const auto wrapped = manager->synthesizeIpa(first + ". " + second, std::numeric_limits<std::uint64_t>::max());
    const auto last = chunk(second, 0x9E3779B97F4A7C15ull);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), wrapped.end() - std::ptrdiff_t(last.size())));
}

TEST_F(VavazuzManagerTest, RefusesWhatCannotBeSpoken) {
    auto manager = localManager();
    EXPECT_TRUE(manager->isAvailable());  // the front end failed: synthesis from phonemes still works
    // Blanks, punctuation and emoji alone are nothing to speak, though the last two make chunks.
    for (const char* phonemes : {"   ", "...", "?! \u2014 \u2026", "\U0001F600\U0001F389", "\u00AB \u00BB"}) {
        EXPECT_EQ(failure<VavazuzError>([&] { manager->synthesizeIpa(phonemes, 1); }),
                  "Vavazuz input processing failed: no speakable phonemes in input")
            << phonemes;
    }
    EXPECT_EQ(failure<VavazuzError>([&] { manager->synthesizeIpa("123", 1); }),
              "Vavazuz input processing failed: synthesis produced no audio");
    EXPECT_EQ(failure<VavazuzError>([&] { manager->synthesizeText("zyx", 1); })
                  .rfind("Vavazuz phonemization failed: StyleTTS2 phonemization failed: ", 0),
              0u);
    manager->cleanup();
    EXPECT_FALSE(manager->isAvailable());
    for (const auto& call : {std::function<void()>([&] { manager->synthesizeIpa("a", 1); }),
                             std::function<void()>([&] { manager->synthesizeText("a", 1); })}) {
        EXPECT_EQ(failure<VavazuzError>(call), VavazuzError::notInitialized().what());
    }
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.starts_with("English frontend load failed (StyleTTS2 download failed: kokoro G2P assets: ") &&
               message.find("); text synthesis unavailable, use synthesize(ipa:). Detail: ") != std::string::npos;
    }));
}

TEST_F(VavazuzManagerTest, NothingIsSpokenBeforeInitialize) {
    VavazuzManager manager(VavazuzVariant::micro, root(), platform::ml::ComputeUnits::all, 0.667f, 1.0f);
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_EQ(failure<VavazuzError>([&] { manager.synthesizeIpa("a", 1); }), VavazuzError::notInitialized().what());
    EXPECT_EQ(failure<VavazuzError>([&] { manager.synthesizeText("a", 1); }), VavazuzError::notInitialized().what());
    EXPECT_EQ(failure<VavazuzError>([&] { manager.initialize(); }).rfind("Vavazuz model download failed: ", 0), 0u);
    EXPECT_FALSE(manager.isAvailable());
}

}  // namespace
}  // namespace kestrune::tts
