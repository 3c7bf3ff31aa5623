// The Whisper road of the application with nothing standing in: the model store downloads a
// tiny speaking Whisper from a model hub on 127.0.0.1 and prepares it with the engine, then the
// adapter finds the speech with the voice-activity model and transcribes it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/transcription/application_resources.hpp"
#include "app/transcription/silero_vad.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "app/transcription/whisper_engine.hpp"
#include "app/transcription/whisper_model_store.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/whisper_speech_models.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::transcription {
namespace {

namespace speech = test_support::ml::whisper::speech;
using namespace test_support::ml;
using Kind = WhisperModelStore::State::Kind;

class WhisperEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        test_support::qt::ensureApplication();
        const auto words = speech::tokenizer();
        hub->addFile("openai/whisper-large-v3", "tokenizer.json", words.json);
        hub->addFile("openai/whisper-large-v3", "tokenizer_config.json", words.config);
        const auto built = folder.path() / "built";
        speech::writeModelFolder(built, words.ids);
        const std::string inRepo = std::string(WhisperModelStore::variant) + "/";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(built)) {
            if (!entry.is_regular_file()) continue;
            hub->addFile(WhisperModelStore::repository, inRepo + entry.path().lexically_relative(built).string(),
                         platform::readFile(entry.path()));
        }
        hub->addFile(WhisperModelStore::repository, inRepo + "config.json", "{}");
        std::filesystem::create_directories(resources);
        testing_support::writeEnergyVoiceModel(resources);
    }

    WhisperEngine engine(const WhisperModelStore& store) const {
        const auto probabilities = [resources = resources](std::span<const float> samples, std::stop_token stop) {
            return SileroVAD(ApplicationResources(resources)).probabilities(samples, stop);
        };
        return WhisperEngine(store.modelFolder(), store.base(), std::nullopt, WhisperEngine::load, probabilities,
                             preferences);
    }

    // The two phrases, at the times the bursts give them.
    static void expectTheTwoPhrases(const std::vector<RawSegment>& segments) {
        ASSERT_EQ(segments.size(), 2u);
        struct Expected {
            const char* text;
            double start, end;
            std::vector<const char*> words;
        };
        const Expected expected[] = {{"Hello world", 0.18, 1.08, {" Hello", " world"}},
                                     {"how are you", 1.38, 2.80, {" how", " are", " you"}}};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(segments[i].text, expected[i].text);
            EXPECT_NEAR(segments[i].start, expected[i].start, 0.02) << i;
            EXPECT_NEAR(segments[i].end, expected[i].end, 0.02) << i;
            EXPECT_EQ(segments[i].language, "en");
            EXPECT_NEAR(segments[i].confidence.value_or(0), 1.0, 1e-3) << i;
            ASSERT_TRUE(segments[i].words) << i;
            ASSERT_EQ(segments[i].words->size(), expected[i].words.size()) << i;
            for (std::size_t w = 0; w < expected[i].words.size(); ++w) {
                EXPECT_EQ((*segments[i].words)[w].text, expected[i].words[w]);
            }
        }
        EXPECT_NEAR(segments[0].words->front().end, 0.70, 0.02);
        EXPECT_NEAR(segments[1].words->at(1).start, 1.80, 0.02);
    }

    // A loopback-only machine would otherwise send the hub client offline.
    tarvenic::hub::testing_support::NetworkMonitorOff monitorOff;
    platform::TemporaryFolder folder;
    std::unique_ptr<test_support::FakeModelHub> hub = std::make_unique<test_support::FakeModelHub>();
    // The tokenizer download finds the hub here.
    tarvenic::hub::testing_support::ScopedEnvironment endpoint{"HUB_ENDPOINT", hub->endpoint()};
    std::filesystem::path resources = folder.path() / "Resources";
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
};

TEST_F(WhisperEndToEnd, DownloadsPreparesAndTranscribesThenWorksWithoutTheHub) {
    WhisperModelStore::Services services;
    services.download = WhisperModelStore::hubDownload(hub->endpoint());
    services.prepare = [](const std::filesystem::path& modelFolder, const std::filesystem::path& base) {
        WhisperEngine::load(modelFolder, base, true);
    };
    services.preferences = preferences;
    services.buildKey = [] { return std::string("1000-1700000000"); };
    WhisperModelStore store(folder.path() / "Models", services);
    store.download();
    ASSERT_TRUE(test_support::qt::processEventsUntil(
        [&] { return store.state().kind == Kind::ready || store.state().kind == Kind::failed; },
        std::chrono::seconds(60)));
    ASSERT_EQ(store.state().kind, Kind::ready) << store.state().message;
    EXPECT_TRUE(std::filesystem::is_regular_file(store.base() / "models/openai/whisper-large-v3/tokenizer.json"));

    std::vector<double> progress;
    expectTheTwoPhrases(engine(store).transcribe(speech::burstAudio(), [&](double done) { progress.push_back(done); }));
    EXPECT_EQ(progress, (std::vector<double>{1.0}));

    hub.reset();
    expectTheTwoPhrases(engine(store).transcribe(speech::burstAudio(), [](double) {}));
}

}  // namespace
}  // namespace quorvane::transcription
