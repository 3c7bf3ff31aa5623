// The sliding-window recognizer on the tone test models: audio queued as buffers, windows
// scheduled as audio arrives and at the end, confirmation, the update streams and finish().
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>

#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_manager.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;

// `count` one-piece words, one every `spacing` seconds, in `seconds` of audio.
tdt::ToneScript spacedWords(std::size_t count, double seconds, double spacing = 1.44) {
    const auto& pieces = tdt::tonePieces();
    std::vector<std::string> words(pieces.begin() + 3, pieces.begin() + 3 + std::ptrdiff_t(count));
    auto script = tdt::speak(tdt::ToneModelSet::v2, words, {0.44, 0.32, spacing - 0.32, 0.4});
    script.samples.resize(std::size_t(std::llround(seconds * 16000.0)), 0.0f);
    return script;
}

// The 16 kHz samples as 0.25 s buffers at 16 kHz mono.
std::vector<platform::audio::PcmBuffer> monoBuffers(const std::vector<float>& samples) {
    std::vector<platform::audio::PcmBuffer> buffers;
    for (std::size_t at = 0; at < samples.size(); at += 4000) {
        const auto frames = std::uint32_t(std::min<std::size_t>(4000, samples.size() - at));
        platform::audio::PcmBuffer buffer({16000, 1}, frames);
        std::copy_n(samples.begin() + std::ptrdiff_t(at), frames, buffer.channel(0));
        buffer.setFrameLength(frames);
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

// The script's tones drawn again at 48 kHz on two channels, as 0.25 s buffers.
std::vector<platform::audio::PcmBuffer> stereoBuffers(const tdt::ToneScript& script) {
    const std::size_t total = script.samples.size() * 3;
    std::vector<float> samples(total, 0.0f);
    for (std::size_t i = 0; i < script.tokenIds.size(); ++i) {
        const auto toneClass = (script.tokenIds[i] - tdt::tokenId(tdt::ToneModelSet::v2, 0)) / 7;
        const auto start = std::size_t(std::llround(script.startSeconds[i] * 48000.0));
        for (std::size_t n = 0; n < std::size_t(0.32 * 48000) && start + n < total; ++n)
            samples[start + n] += float(tdt::toneAmplitude *
                                        std::cos(2.0 * std::numbers::pi * tdt::toneFrequency(toneClass) * double(n) / 48000.0));
    }
    std::vector<platform::audio::PcmBuffer> buffers;
    for (std::size_t at = 0; at < total; at += 12000) {
        const auto frames = std::uint32_t(std::min<std::size_t>(12000, total - at));
        platform::audio::PcmBuffer buffer({48000, 2}, frames);
        for (std::uint32_t c = 0; c < 2; ++c) std::copy_n(samples.begin() + std::ptrdiff_t(at), frames, buffer.channel(c));
        buffer.setFrameLength(frames);
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

std::shared_ptr<SlidingWindowAsrManager> startedManager(SlidingWindowAsrConfig config = {}) {
    auto manager = SlidingWindowAsrManager::make(std::move(config));
    manager->loadModels(testing::loadToneModels(tdt::ToneModelSet::v2));
    return manager;
}

std::string textOf(const std::vector<std::int64_t>& tokens) {
    static const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(tdt::ToneModelSet::v2));
    return manager->convertTokensToText(tokens);
}

// Every update that was yielded to a stream that the manager has since ended.
std::vector<SlidingWindowTranscriptionUpdate> drain(const SlidingWindowAsrManager::UpdateStream& stream) {
    std::vector<SlidingWindowTranscriptionUpdate> updates;
    while (auto update = stream.next()) updates.push_back(std::move(*update));
    return updates;
}

TEST(SlidingWindowAsrManagerTest, WindowsFollowTheAudioAndTheTailIsFlushed) {
    struct Case {
        double seconds;
        std::size_t words;
        std::size_t windows;
    };
    // 9.5 s and 12 s give no window while streaming; 12 s is flushed as two (the second, reaching
    // back to the start, adds nothing); 30 s gives two streaming windows and one at the end.
    for (const auto& c : {Case{9.5, 6, 1}, Case{12.0, 8, 2}, Case{30.0, 20, 3}}) {
        SCOPED_TRACE(c.seconds);
        const auto script = spacedWords(c.words, c.seconds);
        const auto manager = startedManager();
        const auto updates = manager->transcriptionUpdates();
        manager->startStreaming(AudioSource::system);
        EXPECT_EQ(manager->source(), AudioSource::system);
        for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
        const auto text = manager->finish();
        EXPECT_EQ(text, textOf(script.tokenIds));
        manager->cancel();
        const auto received = drain(updates);
        EXPECT_EQ(received.size(), c.windows);
        EXPECT_EQ(manager->processedChunks(), std::int64_t(c.windows));
        // In window order: every word once, on the stream's time line.
        std::vector<std::int64_t> tokens;
        double lastStart = -1;
        for (const auto& update : received) {
            tokens.insert(tokens.end(), update.tokenIds.begin(), update.tokenIds.end());
            ASSERT_EQ(update.tokenTimings.size(), update.tokenIds.size());
            for (const auto& timing : update.tokenTimings) {
                EXPECT_GT(timing.startTime, lastStart);
                lastStart = timing.startTime;
            }
        }
        EXPECT_EQ(tokens, script.tokenIds);
        EXPECT_NEAR(lastStart, script.startSeconds.back(), 0.2);
    }
}

TEST(SlidingWindowAsrManagerTest, AWindowIsConfirmedOnlyWithEnoughContext) {
    for (const auto& [seconds, confirmed] : {std::pair{9.5, false}, std::pair{10.5, true}}) {
        SCOPED_TRACE(seconds);
        const auto script = spacedWords(6, seconds);
        const auto manager = startedManager();
        const auto updates = manager->transcriptionUpdates();
        manager->startStreaming(AudioSource::microphone);
        for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
        manager->finish();
        manager->cancel();
        const auto received = drain(updates);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_GE(received[0].confidence, 0.85f);
        EXPECT_EQ(received[0].isConfirmed, confirmed);
        EXPECT_EQ(received[0].text, textOf(script.tokenIds));
        EXPECT_EQ(manager->confirmedTranscript(), "");
        EXPECT_EQ(manager->volatileTranscript(), received[0].text);
    }
}

TEST(SlidingWindowAsrManagerTest, ConvertsAnyBufferFormat) {
    // Seven windows; words on both sides of every seam.
    const auto script = spacedWords(20, 75.0, 3.6);
    const auto manager = startedManager();
    const auto updates = manager->transcriptionUpdates();
    manager->startStreaming(AudioSource::microphone);
    // Pushed from another thread than the one that finishes.
    std::thread producer([&] {
        for (const auto& buffer : stereoBuffers(script)) manager->streamAudio(buffer);
    });
    producer.join();
    EXPECT_EQ(manager->finish(), textOf(script.tokenIds));
    manager->cancel();
    std::vector<std::int64_t> tokens;
    for (const auto& update : drain(updates)) tokens.insert(tokens.end(), update.tokenIds.begin(), update.tokenIds.end());
    EXPECT_EQ(tokens, script.tokenIds);
}

TEST(SlidingWindowAsrManagerTest, WithBoostingTheTextIsBuiltFromTheConfirmedAndVolatileParts) {
    const auto ctcFolder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m);
    testing::writeCtcModels(ctcFolder);
    CustomVocabularyContext vocabulary;
    vocabulary.terms = {CustomVocabularyTerm("zulu")};

    const auto script = spacedWords(20, 30.0);
    const auto manager = startedManager();
    manager->configureVocabularyBoosting(vocabulary, CtcModels::loadDirect(ctcFolder, CtcModelVariant::ctc110m),
                                         std::nullopt);
    const auto updates = manager->transcriptionUpdates();
    manager->startStreaming(AudioSource::microphone);
    for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
    EXPECT_EQ(manager->finish(), textOf(script.tokenIds));
    manager->cancel();
    const auto received = drain(updates);
    ASSERT_EQ(received.size(), 3u);
    // Each window has enough context: its confirmation promotes the one before.
    for (const auto& update : received) {
        EXPECT_TRUE(update.isConfirmed);
        ASSERT_TRUE(update.ctcDetectedTerms);  // boosting ran, whatever it heard
        EXPECT_FALSE(update.ctcAppliedTerms);
    }
    EXPECT_EQ(manager->volatileTranscript(), received.back().text);
    EXPECT_EQ(manager->confirmedTranscript(), received[0].text + " " + received[1].text);
}

TEST(SlidingWindowAsrManagerTest, AWordCutByTheWindowEndIsTakenBackAndDecodedWhole) {
    // "▁hel" ends before the first window does (13 s), "lo" starts after it.
    auto script = tdt::speak(tdt::ToneModelSet::v2, {"\u2581alpha", "\u2581hel", "lo", "\u2581world"},
                             {12.16, 0.32, 0.16, 0.4});
    script.samples.resize(480000, 0.0f);
    const auto manager = startedManager();
    const auto updates = manager->transcriptionUpdates();
    manager->startStreaming(AudioSource::microphone);
    for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
    const auto text = manager->finish();
    EXPECT_EQ(text, textOf(script.tokenIds));
    EXPECT_EQ(SlidingWindowTranscript::appendingVolatile(manager->confirmedTranscript(), manager->volatileTranscript()),
              text);
    manager->cancel();
    const auto received = drain(updates);
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].text, textOf({script.tokenIds[0], script.tokenIds[1]}));
    EXPECT_EQ(received[1].text, textOf({script.tokenIds[1], script.tokenIds[2], script.tokenIds[3]}));
}

// Tone models whose encoder names its output otherwise: every window fails to decode.
AsrModels modelsWithoutEncoderOutput() {
    using namespace test_support::ml;
    static TempDir parent;
    const auto folder = tdt::writeToneModels(parent.path(), tdt::ToneModelSet::v2);
    ModelBuilder builder("Encoder");
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, tdt::toneClasses, -1}}, {{1, 1}, {tdt::toneClasses, tdt::toneClasses}, {1, -1}});
    f.input("mel_length", {"int32", {1}});
    f.op("mul", {{"x", var("mel")}, {"y", f32(1.0)}}, {"fp32", {1, tdt::toneClasses, -1}}, "features");
    f.op("mul", {{"x", var("mel_length")}, {"y", i32(1)}}, {"int32", {1}}, "encoder_length");
    f.output("features").output("encoder_length");
    builder.write(folder);
    return AsrModels::loadLocal(folder, AsrModelVersion::v2, std::nullopt, ParakeetEncoderPrecision::int8);
}

TEST(SlidingWindowAsrManagerTest, FinishThrowsTheLastErrorWhenEveryWindowFailed) {
    const auto script = spacedWords(20, 30.0);
    const auto manager = SlidingWindowAsrManager::make({});
    manager->loadModels(modelsWithoutEncoderOutput());
    const auto updates = manager->transcriptionUpdates();
    manager->startStreaming(AudioSource::microphone);
    for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
    try {
        manager->finish();
        ADD_FAILURE() << "finish() returned";
    } catch (const SlidingWindowAsrError& error) {
        EXPECT_EQ(error.kind(), SlidingWindowAsrError::Kind::modelProcessingFailed);
        EXPECT_EQ(std::string(error.what()).rfind("Model processing failed: ", 0), 0u) << error.what();
    }
    // Each window was tried once and counted; none was published.
    EXPECT_EQ(manager->failedWindowCount(), 3);
    EXPECT_EQ(manager->processedChunks(), 0);
    manager->cancel();
    EXPECT_TRUE(drain(updates).empty());
}

TEST(SlidingWindowAsrManagerTest, FinishIsFinal) {
    const auto script = spacedWords(6, 9.5);
    const auto manager = startedManager();
    manager->startStreaming(AudioSource::microphone);
    for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
    const auto text = manager->finish();
    ASSERT_FALSE(text.empty());
    // Audio after the end is dropped; the text stays.
    for (const auto& buffer : monoBuffers(spacedWords(20, 30.0).samples)) manager->streamAudio(buffer);
    EXPECT_EQ(manager->finish(), text);
    EXPECT_EQ(manager->processedChunks(), 1);
    manager->reset();
    EXPECT_EQ(manager->volatileTranscript(), "");
    EXPECT_EQ(manager->processedChunks(), 0);
    EXPECT_EQ(manager->finish(), "");
}

TEST(SlidingWindowAsrManagerTest, OnlyTheLatestUpdateStreamReceives) {
    const auto script = spacedWords(6, 9.5);
    const auto manager = startedManager();
    auto first = std::make_optional(manager->transcriptionUpdates());
    const auto second = manager->transcriptionUpdates();
    // The replaced stream ending leaves the installed one in place.
    first.reset();
    manager->startStreaming(AudioSource::microphone);
    for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
    manager->finish();
    manager->cancel();
    EXPECT_EQ(drain(second).size(), 1u);
}

TEST(SlidingWindowAsrManagerTest, StartingNeedsModelsAValidWindowAndNoRunningTask) {
    const auto unloaded = SlidingWindowAsrManager::make({});
    EXPECT_THROW(unloaded->startStreaming(AudioSource::microphone), ASRError);

    auto oversized = SlidingWindowAsrConfig::defaultConfig();
    oversized.chunkSeconds = 12;
    const auto manager = startedManager(oversized);
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager->startStreaming(AudioSource::microphone); }),
              "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 16.0s (256000 samples) "
              "exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");

    const auto running = startedManager();
    running->startStreaming(AudioSource::microphone);
    try {
        running->startStreaming(AudioSource::system);
        ADD_FAILURE() << "a second task started";
    } catch (const SlidingWindowAsrError& error) {
        EXPECT_EQ(error.kind(), SlidingWindowAsrError::Kind::invalidConfiguration);
    }
    EXPECT_EQ(running->source(), AudioSource::microphone);
    EXPECT_EQ(running->finish(), "");
}

// A system log that, when the window decode reaches its model pass, runs `served` on another
// thread and waits for it: a call that needs the recognizer's lock would never return if the
// window held it there.
class ModelPassLog : public SystemLog {
public:
    explicit ModelPassLog(std::function<void()> served) : served_(std::move(served)) {}
    bool isEnabled(const std::string&, const std::string&, Type) const override { return true; }
    void write(const std::string&, const std::string&, Type, std::string_view message) override {
        if (!message.starts_with("Ignoring `language` hint") || reached_.exchange(true)) return;
        std::thread(served_).join();
    }
    bool reached() const { return reached_; }

private:
    std::function<void()> served_;
    std::atomic<bool> reached_ = false;
};

// Streams six spoken words into a manager whose one window, at its model pass, lets `served`
// call the manager from another thread; the text that finish() gives.
struct ServedWhileDecoding {
    tdt::ToneScript script = spacedWords(6, 9.5);
    // The tone models are not of the v3 family: a language hint makes the decode log that it
    // ignores the hint, after the encoder ran and before the decoder does.
    std::shared_ptr<SlidingWindowAsrManager> manager =
        startedManager(SlidingWindowAsrConfig::defaultConfig().applying(std::optional(Language::english)));

    std::string run(std::function<void()> served) {
        const auto log = std::make_shared<ModelPassLog>(std::move(served));
        kestrune::testing::CapturedLog quiet;
        const auto previous = AppLogger::setSystemLog(log);
        AppLogger::setMinimumLevel(AppLogger::Level::debug);
        manager->startStreaming(AudioSource::microphone);
        for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
        const auto text = manager->finish();
        AppLogger::setSystemLog(previous);
        EXPECT_TRUE(log->reached());
        return text;
    }
};

TEST(SlidingWindowAsrManagerTest, OtherCallsAreServedWhileAWindowDecodes) {
    ServedWhileDecoding decoding;
    const auto& manager = decoding.manager;
    std::int64_t chunksMeanwhile = -1;
    std::string volatileMeanwhile = "unread";
    const auto text = decoding.run([&] {
        chunksMeanwhile = manager->processedChunks();
        volatileMeanwhile = manager->volatileTranscript();
        manager->cancel();
    });
    EXPECT_EQ(chunksMeanwhile, 0);
    EXPECT_EQ(volatileMeanwhile, "");
    // The window finished after the calls and joined the state they left.
    EXPECT_EQ(text, textOf(decoding.script.tokenIds));
    EXPECT_EQ(manager->processedChunks(), 1);
}

TEST(SlidingWindowAsrManagerTest, AResetWhileAWindowDecodesDropsThatWindow) {
    // The window decoded audio that the reset threw away: its text must not join the new start.
    ServedWhileDecoding decoding;
    EXPECT_EQ(decoding.run([&] { decoding.manager->reset(); }), "");
    EXPECT_EQ(decoding.manager->processedChunks(), 0);
}

TEST(SlidingWindowAsrManagerTest, RefusesAWindowThatCannotAdvance) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double chunk, left, right;
        const char* error;
    };
    for (const auto& c : {Case{0, 2, 2, "chunkSeconds = 0.0s is not a finite length of at least one sample"},
                          Case{-1, 2, 2, "chunkSeconds = -1.0s is not a finite length of at least one sample"},
                          Case{nan, 2, 2, "chunkSeconds = nans is not a finite length of at least one sample"},
                          Case{inf, 2, 2, "chunkSeconds = infs is not a finite length of at least one sample"},
                          // 0.8 of a sample
                          Case{0.00005, 2, 2, "chunkSeconds = 5e-05s is not a finite length of at least one sample"},
                          Case{11, -2, 2, "leftContextSeconds = -2.0s is not a finite length of zero or more"},
                          Case{11, nan, 2, "leftContextSeconds = nans is not a finite length of zero or more"},
                          Case{11, 2, -inf, "rightContextSeconds = -infs is not a finite length of zero or more"}}) {
        auto config = SlidingWindowAsrConfig::defaultConfig();
        config.chunkSeconds = c.chunk, config.leftContextSeconds = c.left, config.rightContextSeconds = c.right;
        EXPECT_EQ(kestrune::testing::errorOf([&] { config.validate(); }), std::string("Invalid configuration: ") + c.error);
        const auto manager = startedManager(config);
        EXPECT_EQ(kestrune::testing::errorOf([&] { manager->startStreaming(AudioSource::microphone); }),
                  std::string("Invalid configuration: ") + c.error);
    }
    // Lengths beyond any window still get their sample count in the message.
    auto huge = SlidingWindowAsrConfig::defaultConfig();
    huge.chunkSeconds = 1e300;
    EXPECT_EQ(kestrune::testing::errorOf([&] { huge.validate(); }),
              "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 1e+300s "
              "(3000000000000064000 samples) exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");
    // All three at the bound still add up without wrapping round to a small window.
    huge.leftContextSeconds = huge.rightContextSeconds = 1e300;
    EXPECT_EQ(kestrune::testing::errorOf([&] { huge.validate(); }),
              "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 3e+300s "
              "(9000000000000000000 samples) exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");
}

TEST(SlidingWindowAsrManagerTest, AfterCleanupWindowsAreSkipped) {
    const auto script = spacedWords(20, 30.0);
    const auto manager = startedManager();
    manager->startStreaming(AudioSource::microphone);
    manager->cleanup();
    for (const auto& buffer : monoBuffers(script.samples)) manager->streamAudio(buffer);
    EXPECT_EQ(manager->finish(), "");
    EXPECT_EQ(manager->processedChunks(), 0);
    EXPECT_THROW(manager->startStreaming(AudioSource::microphone), ASRError);
}

}  // namespace
}  // namespace kestrune::asr
