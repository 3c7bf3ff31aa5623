#include "kestrune/tts/supertonic3/supertonic3_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_resource_downloader.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/tests/supertonic3_failure.hpp"
#include "kestrune/tts/supertonic3/tests/tiny_supertonic3_models.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/hub_folder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Kind = Supertonic3Error::Kind;

// The tiny repository and voice M1 served by the fake hub; the cache starts empty.
class Supertonic3ManagerTest : public testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        const fs::path served = temp.path() / "served";
        writeTinySupertonic3Repository(served);
        Supertonic3VoiceStyleData voice;
        const auto rows = [](size_t tokens, size_t dim) {
            return std::vector<std::vector<std::vector<float>>>{
                std::vector<std::vector<float>>(tokens, std::vector<float>(dim, 0.1f))};
        };
        voice.styleTtl = {rows(50, 256), {1, 50, 256}, "float32"};
        voice.styleDp = {rows(8, 16), {1, 8, 16}, "float32"};
        fs::create_directories(served / "voice_styles");
        std::ofstream(served / "voice_styles" / "M1.json") << voice.encode();
        test_support::addFolder(hub, Repo(Repo::supertonic3).remotePath(), served);
    }
    fs::path root() const { return temp.path() / "cache"; }
    Supertonic3Manager manager(platform::ml::ComputeUnits units = platform::ml::ComputeUnits::cpuAndNeuralEngine) {
        return Supertonic3Manager(root(), units, Supertonic3VectorEstimator::defaultEstimator(), [] { return 0.5f; });
    }
    Supertonic3VoiceStyle m1() { return Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice::m1, root()); }
};

TEST_F(Supertonic3ManagerTest, SpeaksChunksJoinedBySilence) {
    auto speaker = manager();
    const auto voice = m1();
    EXPECT_EQ(supertonic3Failure([&] { speaker.synthesize("Hello world.", "en", voice); }, Kind::notInitialized),
              "Supertonic3 manager has not been initialized. Call initialize() first.");
    speaker.initialize();
    EXPECT_TRUE(speaker.isAvailable());
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Supertonic-3 ready (compute units: cpuAndNeuralEngine)"),
              messages.end());

    const auto one = speaker.synthesize("Hello world.", "en", voice, 8, 1.05f);
    EXPECT_EQ(one.samples.size(), 84000u);
    EXPECT_NEAR(one.duration, 1.904762f, 1e-5f);
    EXPECT_EQ(speaker.synthesize("Hello world.", "en", voice, 8, 1.0f).samples.size(), 88200u);

    const auto two = speaker.synthesize("Hello world.\n\nGood night.", "en", voice, 8, 1.05f, 0.05f);
    ASSERT_EQ(two.samples.size(), 170205u);
    EXPECT_NE(two.samples[83999], 0.0f);
    EXPECT_TRUE(std::all_of(two.samples.begin() + 84000, two.samples.begin() + 86205, [](float s) { return s == 0.0f; }));
    EXPECT_NE(two.samples[86205], 0.0f);
    EXPECT_NEAR(two.duration, 3.859524f, 1e-5f);
    // A pause shorter than a sample adds no zeros but still counts in the duration.
    const auto tight = speaker.synthesize("Hello world.\n\nGood night.", "en", voice, 8, 1.05f, 0.00001f);
    EXPECT_EQ(tight.samples.size(), 168000u);
    EXPECT_NEAR(tight.duration, 2 * 1.904762f + 0.00001f, 1e-5f);
}

TEST_F(Supertonic3ManagerTest, AStopRequestEndsTheWorkBeforeAnyChunk) {
    auto speaker = manager();
    speaker.initialize();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(speaker.synthesize("Hello world.\n\nGood night.", "en", m1(), 8, 1.05f, 0.05f, stop.get_token()),
                 tarvenic::hub::CancellationError);
    // An unrequested stop changes nothing.
    EXPECT_EQ(speaker.synthesize("Hello world.", "en", m1(), 8, 1.05f, 0.05f, std::stop_source().get_token()).samples.size(),
              84000u);
}

TEST_F(Supertonic3ManagerTest, RejectsTextWithNothingToSayUnsupportedLanguageAndBadSilence) {
    auto speaker = manager();
    speaker.initialize();
    const auto voice = m1();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string empty = "Supertonic3 received empty text after normalization.";
    const struct {
        const char* text;
        const char* language;
        float silence;
        Kind kind;
        std::string error;
    } cases[] = {
        {"   ", "zh", 0.05f, Kind::emptyText, empty},
        {"...", "en", 0.05f, Kind::emptyText, empty},
        {"?! \u2014 \u2026 (\u00BF)", "en", 0.05f, Kind::emptyText, empty},
        {"\U0001F600\U0001F389 \u2764\uFE0F", "en", 0.05f, Kind::emptyText, empty},
        {"\u200B\t\u00A0*", "ko", 0.05f, Kind::emptyText, empty},
        {"Hello", "zh", 0.05f, Kind::unsupportedLanguage,
         "Supertonic3 unsupported language 'zh'. Available: en, ko, ja, ar, bg, cs, da, de, el, es, et, fi, fr, hi, hr, "
         "hu, id, it, lt, lv, nl, pl, pt, ro, ru, sk, sl, sv, tr, uk, vi, na"},
        {"Hello", "en", 1.0e9f, Kind::inferenceFailed, "Supertonic3 silence inference failed: unusable duration 1e+09"},
        {"Hello world.\n\nGood night.", "en", -1.0f, Kind::invalidParameter,
         "Supertonic3 invalid parameter: silenceDuration -1.0 is not a finite number of 0 or more"},
        {"Hello", "en", nan, Kind::invalidParameter,
         "Supertonic3 invalid parameter: silenceDuration nan is not a finite number of 0 or more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(supertonic3Failure([&] { speaker.synthesize(c.text, c.language, voice, 8, 1.05f, c.silence); }, c.kind),
                  c.error)
            << c.text;
    // A digit alone is something to say.
    EXPECT_EQ(speaker.synthesize("7", "en", voice, 8, 1.05f).samples.size(), 84000u);
}

TEST_F(Supertonic3ManagerTest, CleanupReturnsToUninitializedAndInitializeLoadsAgain) {
    auto speaker = manager(platform::ml::ComputeUnits::cpuOnly);
    speaker.cleanup();  // harmless before initialize()
    speaker.initialize();
    const auto requestsAfterFirst = hub.requests().size();
    speaker.initialize();
    EXPECT_EQ(hub.requests().size(), requestsAfterFirst);
    speaker.cleanup();
    EXPECT_FALSE(speaker.isAvailable());
    supertonic3Failure([&] { speaker.synthesize("Hello.", "en", m1()); }, Kind::notInitialized);
    speaker.initialize();
    EXPECT_EQ(speaker.synthesize("Hello world.", "en", m1(), 0, 1.05f).samples.size(), 84000u);
}

TEST_F(Supertonic3ManagerTest, BrokenIndexerLeavesTheManagerUninitialized) {
    const fs::path repository = root() / "supertonic-3";
    writeTinySupertonic3Repository(repository);
    std::ofstream(repository / "unicode_indexer.json") << R"([1, 2, "three"])";
    auto speaker = manager();
    EXPECT_TRUE(supertonic3Failure([&] { speaker.initialize(); }, Kind::unicodeIndexerLoadFailed).starts_with("Supertonic3 "));
    EXPECT_FALSE(speaker.isAvailable());
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune::tts
