#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/tests/audio_inputs.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/audio/wav_file.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;
using tdt::ToneModelSet;
using platform::audio::PcmBuffer;

const std::vector<std::string> helloWorld = {"\u2581hel", "lo", "\u2581world"};

using kestrune::testing::errorOf;

// The same audio at 44.1 kHz on two channels.
PcmBuffer stereo44100(const std::vector<float>& samples) {
    const auto resampled = AudioConverter(44100.0).resample(samples, 16000);
    PcmBuffer buffer({44100, 2}, std::uint32_t(resampled.size()));
    for (std::uint32_t channel = 0; channel < 2; ++channel)
        std::copy(resampled.begin(), resampled.end(), buffer.channel(channel));
    buffer.setFrameLength(std::uint32_t(resampled.size()));
    return buffer;
}

std::vector<std::string> words(const std::vector<std::string>& pieces) {
    std::vector<std::string> result;
    for (const auto& piece : pieces) result.push_back(piece.substr(3));  // without the word mark
    return result;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

class AsrManagerTranscriptionTest : public ::testing::Test {
protected:
    std::filesystem::path writeWav(const std::string& name, const PcmBuffer& buffer) {
        const auto path = folder_.path() / name;
        platform::audio::writeWavFile(path.string(), buffer, platform::audio::WavSampleType::float32);
        return path;
    }

    test_support::ml::TempDir folder_;
};

TEST_F(AsrManagerTranscriptionTest, InputChecks) {
    const auto models = testing::loadToneModels(ToneModelSet::v2);
    struct Case {
        std::int64_t sampleRate;
        std::size_t samples;
        const char* error;
    };
    const Case cases[] = {
        {16000, 4799, "Invalid audio data provided. Must be at least 300ms of 16kHz audio."},
        {16000, 4800, "(no error)"},
        {16000, 1000, "Invalid audio data provided. Must be at least 300ms of 16kHz audio."},
        {3000, 1000, "(no error)"},
    };
    for (const auto& c : cases) {
        ASRConfig config;
        config.sampleRate = c.sampleRate;
        const auto manager = AsrManager::make(config, models);
        auto state = TdtDecoderState::make(2);
        EXPECT_EQ(errorOf([&] { manager->transcribe(std::vector<float>(c.samples), state); }), c.error) << c.samples;
    }
    const auto manager = AsrManager::make(ASRConfig(), models);
    manager->cleanup();
    auto state = TdtDecoderState::make(2);
    EXPECT_EQ(errorOf([&] { manager->transcribe(std::vector<float>(), state); }),
              "AsrManager not initialized. Call initialize() first.");
}

TEST_F(AsrManagerTranscriptionTest, ToneScriptFromSamplesBuffersAndFiles) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    tdt::ScriptTiming timing;
    timing.tailSeconds = 1.12;
    const auto script = tdt::speak(ToneModelSet::v2, helloWorld, timing);
    auto state = TdtDecoderState::make(2);

    const auto result = manager->transcribe(script.samples, state);
    EXPECT_EQ(result.text, "hello world");
    EXPECT_DOUBLE_EQ(result.duration, 3.0);
    EXPECT_GT(result.confidence, 0.7f);
    ASSERT_TRUE(result.tokenTimings);
    ASSERT_EQ(result.tokenTimings->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR((*result.tokenTimings)[i].startTime, script.startSeconds[i], 0.08);
        EXPECT_GT((*result.tokenTimings)[i].confidence, 0.7f);
    }
    EXPECT_EQ(state.lastToken, script.tokenIds.back());

    auto bufferState = TdtDecoderState::make(2);
    EXPECT_EQ(manager->transcribe(stereo44100(script.samples), bufferState).text, "hello world");
    auto fileState = TdtDecoderState::make(2);
    EXPECT_EQ(manager->transcribe(writeWav("hello.wav", stereo44100(script.samples)), fileState).text, "hello world");

    // 8,000 samples last 0.5 s, although a whole window is decoded.
    auto shortState = TdtDecoderState::make(2);
    EXPECT_DOUBLE_EQ(manager->transcribe(std::vector<float>(8000), shortState).duration, 0.5);
}

TEST_F(AsrManagerTranscriptionTest, ProgressSessionsAroundLongAudio) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    auto script = tdt::speak(ToneModelSet::v2, helloWorld);
    script.samples.resize(240000, 0.0f);
    auto state = TdtDecoderState::make(2);

    const auto session = manager->transcriptionProgressStream();
    manager->transcribe(script.samples, state);
    EXPECT_EQ(manager->transcriptionProgressStream(), session);  // still open

    // One sample more goes to the chunk processor, on fresh states: the caller's is untouched.
    script.samples.push_back(0.0f);
    auto untouched = TdtDecoderState::make(2);
    EXPECT_EQ(manager->transcribe(script.samples, untouched).text, "hello world");
    EXPECT_EQ(untouched.hiddenState.value(0), 0.0);
    EXPECT_FALSE(untouched.lastToken);
    std::vector<double> published;
    while (const auto value = session.next()) published.push_back(*value);
    EXPECT_EQ(published.front(), 0.0);
    EXPECT_EQ(published.back(), 1.0);

    const auto failing = manager->transcriptionProgressStream();
    EXPECT_NE(failing, session);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(manager->transcribe(script.samples, state, std::nullopt, stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_THROW(
        {
            while (failing.next()) {
            }
        },
        tarvenic::hub::CancellationError);
}

TEST_F(AsrManagerTranscriptionTest, LongFilesAreReadFromDisk) {
    kestrune::testing::CapturedLog captured;
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    const auto readsFromDisk = [&] {
        const auto messages = captured.log().messages();
        return std::count_if(messages.begin(), messages.end(),
                             [](const std::string& message) { return message.starts_with("Streaming audio total samples="); });
    };
    for (const auto& [seconds, fromDisk] : {std::pair{31.0, true}, std::pair{29.0, false}}) {
        auto script = tdt::speak(ToneModelSet::v2, helloWorld);
        script.samples.resize(std::size_t(seconds * 16000), 0.0f);
        auto state = TdtDecoderState::make(2);
        const auto before = readsFromDisk();
        EXPECT_EQ(manager->transcribe(writeWav("long.wav", testing::monoBuffer(script.samples)), state).text, "hello world");
        EXPECT_EQ(readsFromDisk() - before, fromDisk ? 1 : 0) << seconds;
    }

    // A file too short for the disk road leaves no temporary file behind.
    const char* previous = std::getenv("TMPDIR");
    const std::string previousValue = previous ? previous : "";
    const auto temporary = folder_.path() / "tmp";
    std::filesystem::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    auto state = TdtDecoderState::make(2);
    const auto shortFile = writeWav("short.wav", testing::monoBuffer(std::vector<float>(3200, 0.1f)));
    EXPECT_EQ(errorOf([&] { manager->transcribeDiskBacked(shortFile, state); }),
              "Invalid audio data provided. Must be at least 300ms of 16kHz audio.");
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    if (previous)
        setenv("TMPDIR", previousValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(AsrManagerResampledLength, CountsInSixtyFourBitsAndNeedsARate) {
    struct Case {
        double sourceRate;
        std::int64_t frames;
        std::optional<std::int64_t> samples;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& c : {Case{8000, 100, 200}, Case{44100, 44101, 16001}, Case{48000, 0, 0},
                          // A decoder that reports no rate leaves the decoding to report the file.
                          Case{0, 480000, std::nullopt}, Case{-16000, 480000, std::nullopt}, Case{nan, 10, std::nullopt},
                          Case{std::numeric_limits<double>::infinity(), 10, std::nullopt},
                          // Beyond 64 bits: the largest count.
                          Case{1, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()}})
        EXPECT_EQ(AsrManager::resampledLength(c.sourceRate, c.frames, 16000), c.samples) << c.sourceRate;
}

TEST_F(AsrManagerTranscriptionTest, SeventyFiveSecondsOfTwentyWords) {
    std::vector<std::string> pieces;
    for (int i = 0; i < 20; ++i) pieces.push_back(tdt::tonePieces()[std::size_t(3 + i)]);
    tdt::ScriptTiming timing;
    timing.gapSeconds = 3.36;
    timing.tailSeconds = 0.96;
    for (const auto set : {ToneModelSet::v2, ToneModelSet::v3}) {
        SCOPED_TRACE(tdt::folderName(set));
        const auto script = tdt::speak(set, pieces, timing);
        ASSERT_EQ(script.samples.size(), 75u * 16000u);
        const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(set));
        auto state = TdtDecoderState::make(2);
        const auto fromSamples = manager->transcribe(script.samples, state);
        EXPECT_EQ(fromSamples.text, joined(words(pieces)));
        ASSERT_TRUE(fromSamples.tokenTimings);
        ASSERT_EQ(fromSamples.tokenTimings->size(), pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_NEAR((*fromSamples.tokenTimings)[i].startTime, script.startSeconds[i], 0.08);
        const auto fromDisk = manager->transcribe(writeWav("words.wav", testing::monoBuffer(script.samples)), state);
        EXPECT_EQ(fromDisk.text, fromSamples.text);
    }
}

}  // namespace
}  // namespace kestrune::asr
