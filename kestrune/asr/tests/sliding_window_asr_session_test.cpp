// The sliding-window session: one model set from a fake hub on 127.0.0.1 shared by a recognizer
// per source, and a registry of streaming recognizers of other families.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_session.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/tdt_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

// A streaming recognizer of another family, as the engine registry sees it.
class CountingEngine : public StreamingAsrManager {
public:
    std::string displayName() const override { return "Counting"; }
    void loadModels() override {
        if (failLoad) throw ASRError::processingFailed("no models");
        ++loads;
    }
    void appendAudio(const platform::audio::PcmBuffer&) override {}
    void processBufferedAudio() override {}
    std::string finish() override { return ""; }
    void reset() override { ++resets; }
    void cleanup() override {}
    void setPartialTranscriptCallback(PartialTranscriptCallback) override {}
    std::string getPartialTranscript() override { return ""; }
    bool failLoad = false;
    int loads = 0, resets = 0;
};

class SlidingWindowAsrSessionTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        const auto folder = test_support::ml::tdt::writeToneModels(temp.path() / "built", test_support::ml::tdt::ToneModelSet::v3);
        const auto remote = repo(AsrModelVersion::v3).remotePath();
        for (const auto& entry : fs::directory_iterator(folder)) {
            const auto name = entry.path().filename().string();
            if (entry.is_directory()) testing::publishModel(hub, remote, name, entry.path());
            else hub.addFile(remote, name, platform::readFile(entry.path()));
        }
    }
    std::size_t logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::size_t(std::count(messages.begin(), messages.end(), message));
    }

    const tarvenic::hub::testing_support::ScopedEnvironment data{"XDG_DATA_HOME", (temp.path() / "data").string()};
};

TEST_F(SlidingWindowAsrSessionTest, OneStreamPerSourceOverOneModelSet) {
    SlidingWindowAsrSession session;
    const auto microphone = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
    EXPECT_EQ(microphone->source(), AudioSource::microphone);
    // Asked again, even with another configuration: the same recognizer.
    EXPECT_EQ(session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::custom(4.0, 0.5)), microphone);
    EXPECT_EQ(microphone->config().chunkSeconds, 11.0);
    const auto system = session.createStream(AudioSource::system, SlidingWindowAsrConfig::streaming());
    EXPECT_NE(system, microphone);
    EXPECT_EQ(session.activeStreams().size(), 2u);
    EXPECT_EQ(logged("Loading ASR models for session..."), 1u);

    // An oversized window is refused after loading; nothing is registered.
    session.removeStream(AudioSource::system);
    session.removeStream(AudioSource::system);
    EXPECT_EQ(logged("Removed stream for source: system"), 1u);
    auto oversized = SlidingWindowAsrConfig::defaultConfig();
    oversized.chunkSeconds = 12;
    EXPECT_EQ(kestrune::testing::errorOf([&] { session.createStream(AudioSource::system, oversized); }).rfind("Invalid configuration: ", 0), 0u);
    EXPECT_EQ(session.getStream(AudioSource::system), nullptr);
    EXPECT_EQ(session.getStream(AudioSource::microphone), microphone);

    session.cleanup();
    EXPECT_TRUE(session.activeStreams().empty());
    session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
    EXPECT_EQ(logged("Loading ASR models for session..."), 2u);
    EXPECT_EQ(microphone->finish(), "");  // cancelled by the clean-up: the input is closed
}

TEST_F(SlidingWindowAsrSessionTest, EnginesAreRegisteredPerSource) {
    std::vector<std::shared_ptr<CountingEngine>> made;
    SlidingWindowAsrSession session([&](StreamingModelVariant variant) {
        made.push_back(std::make_shared<CountingEngine>());
        made.back()->failLoad = variant == StreamingModelVariant::nemotron2240ms;
        return made.back();
    });
    const auto engine = session.createEngine(StreamingModelVariant::parakeetEou160ms, AudioSource::microphone);
    EXPECT_EQ(session.createEngine(StreamingModelVariant::nemotron560ms, AudioSource::microphone), engine);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->loads, 1);
    EXPECT_EQ(session.getEngine(AudioSource::microphone), engine);
    // An engine whose models fail to load is not registered.
    EXPECT_THROW(session.createEngine(StreamingModelVariant::nemotron2240ms, AudioSource::system), ASRError);
    EXPECT_EQ(session.getEngine(AudioSource::system), nullptr);
    session.cleanup();
    EXPECT_EQ(made[0]->resets, 1);
    EXPECT_EQ(session.getEngine(AudioSource::microphone), nullptr);
}

}  // namespace
}  // namespace kestrune::asr
