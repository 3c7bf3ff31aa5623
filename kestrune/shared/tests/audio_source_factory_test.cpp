#include "kestrune/shared/audio_source_factory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <numbers>
#include <regex>

#include <sys/resource.h>
#include <sys/stat.h>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune {
namespace {

using platform::audio::PcmBuffer;

// Points $TMPDIR at a private folder for the test, so leftovers can be counted.
class AudioSourceFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::setMinimumLevel(AppLogger::Level::debug); }

    std::vector<std::filesystem::path> leftovers() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(temporary_.path())) found.push_back(entry.path());
        return found;
    }

    // A stereo 1 kHz sine (amplitude 0.5) of `frames` frames, written as a float WAV.
    std::filesystem::path sineFile(double rate, std::uint32_t frames) {
        PcmBuffer buffer({rate, 2}, frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float s = 0.5f * float(std::sin(2 * std::numbers::pi * 1000 * i / rate));
            buffer.channel(0)[i] = s;
            buffer.channel(1)[i] = s;
        }
        buffer.setFrameLength(frames);
        const auto path = inputs_.path() / ("sine-" + std::to_string(frames) + ".wav");
        platform::audio::writeWavFile(path.string(), buffer, platform::audio::WavSampleType::float32);
        return path;
    }

    testing::CapturedLog captured_;
    platform::TemporaryFolder inputs_;
    platform::TemporaryFolder temporary_;
    tarvenic::hub::testing_support::ScopedEnvironment tmpdir_{"TMPDIR", temporary_.path().string()};
};

TEST_F(AudioSourceFactoryTest, StreamsALongStereoFileIntoAPrivateMappedRawFile) {
    const std::uint32_t frames = 48000 * 10;
    auto [source, loadDuration] = AudioSourceFactory().makeDiskBackedSource(sineFile(48000, frames), 16000);
    EXPECT_GE(loadDuration, 0);
    EXPECT_NEAR(double(source.sampleCount()), 160000, 32);

    const std::string name = source.fileURL().filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(kestrune-streaming-[0-9A-F-]{36}\.raw)"))) << name;
    EXPECT_EQ(source.fileURL().parent_path(), temporary_.path());
    struct stat info {};
    ASSERT_EQ(::stat(source.fileURL().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The blocks join without a seam: the sine survives the block-by-block conversion.
    std::vector<float> samples(std::size_t(source.sampleCount()));
    source.copySamples(samples.data(), 0, source.sampleCount());
    double signal = 0, noise = 0;
    for (std::size_t i = 200; i + 200 < samples.size(); ++i) {
        const double expected = 0.5 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 16000);
        signal += expected * expected;
        noise += (samples[i] - expected) * (samples[i] - expected);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 60);

    const auto messages = captured_.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Streaming conversion 48000.0Hz×2ch → 16000.0Hz×1ch"),
              messages.end());
    source.cleanup();
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(AudioSourceFactoryTest, AnEmptyFileGivesAnEmptySource) {
    auto [source, loadDuration] = AudioSourceFactory().makeDiskBackedSource(sineFile(16000, 0), 16000);
    EXPECT_EQ(source.sampleCount(), 0);
    const auto messages = captured_.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Streaming audio temp file size=0 bytes"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Streaming audio total samples=0"), messages.end());
    for (const auto& entry : captured_.log().entries()) EXPECT_NE(entry.type, SystemLog::Type::error) << entry.message;
    source.cleanup();
}

TEST_F(AudioSourceFactoryTest, TwoCallsMakeTwoFiles) {
    const auto path = sineFile(16000, 1600);
    auto first = AudioSourceFactory().makeDiskBackedSource(path, 16000);
    auto second = AudioSourceFactory().makeDiskBackedSource(path, 16000);
    EXPECT_NE(first.source.fileURL(), second.source.fileURL());
    EXPECT_EQ(first.source.sampleCount(), 1600);
    first.source.cleanup();
    second.source.cleanup();
}

TEST_F(AudioSourceFactoryTest, AMissingFileFailsWithTheSystemsTextAfterItsPath) {
    try {
        AudioSourceFactory().makeDiskBackedSource(inputs_.path() / "missing.wav", 16000);
        FAIL() << "expected an error";
    } catch (const AudioSourceError& error) {
        EXPECT_EQ(std::string(error.what()), "Processing failed: Streaming audio source creation failed: " +
                                                 (inputs_.path() / "missing.wav").string() + ": No such file or directory");
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(AudioSourceFactoryTest, AFailedWriteLeavesNoTemporaryFile) {
    const auto path = sineFile(48000, 48000 * 2);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> message;
    try {
        AudioSourceFactory().makeDiskBackedSource(path, 16000);
    } catch (const AudioSourceError& error) {
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->rfind("Processing failed: Streaming audio source creation failed: couldn't write ", 0), 0u)
        << *message;
    EXPECT_TRUE(leftovers().empty());
}

TEST(AudioSourceFactory, SizesTheOutputBlockFromTheRates) {
    struct Case {
        double input;
        std::uint32_t frames;
    };
    for (const Case& c : {Case{48000, 5462}, Case{8000, 32768}, Case{96000, 2731}, Case{384000, 1024}})
        EXPECT_EQ(AudioSourceFactory::outputBufferFrames(c.input, 16000), c.frames) << c.input;
    EXPECT_STREQ(AudioSourceFactory::failedToAllocateBuffer("Input", 16384).what(),
                 "Processing failed: Failed to allocate input buffer (16384 frames)");
}

}  // namespace
}  // namespace kestrune
