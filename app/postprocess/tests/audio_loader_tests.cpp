#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "app/postprocess/audio_loader.hpp"
#include "app/postprocess/cancellation_error.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::postprocess {
namespace {

// Sign changes, a rough frequency meter that a wrong rate cannot pass.
int crossings(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) count += (samples[i - 1] < 0) != (samples[i] < 0);
    return count;
}

class AudioLoaderTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
};

TEST_F(AudioLoaderTest, TenSecondsOf48kM4aBecome160kSamplesOfTheSameTone) {
    const auto path = folder.path() / "mic.m4a";
    fixtures::writeM4a(path, fixtures::sine(440, 48000, 480000), 48000, 1);
    const auto samples = AudioLoader::load16k(path);
    EXPECT_NEAR(static_cast<double>(samples.size()), 160000, 1100);
    // 440 Hz over 9 s: 7,920 cycles, two sign changes each.
    EXPECT_NEAR(crossings(samples, 8000, 152000), 7920, 10);
}

TEST_F(AudioLoaderTest, StereoAt44kIsAveragedAndConverted) {
    const auto path = folder.path() / "stereo.caf";
    fixtures::writeCaf(path, fixtures::generate(88200, 2, [](std::int64_t i, int c) {
                           return static_cast<float>(0.3 * std::sin(2 * 3.141592653589793 * 200 * i / 44100.0) +
                                                     (c == 0 ? 0.5 : -0.5));
                       }),
                       44100, 2);
    const auto samples = AudioLoader::load16k(path);
    ASSERT_NEAR(static_cast<double>(samples.size()), 32000, 2);
    for (std::size_t i = 200; i < 31800; i += 50) {
        const double expected = 0.3 * std::sin(2 * 3.141592653589793 * 200 * static_cast<double>(i) / 16000.0);
        ASSERT_NEAR(samples[i], expected, 0.01) << "sample " << i;
    }
}

TEST_F(AudioLoaderTest, A16kMonoFileKeepsItsLengthAndSamples) {
    const auto path = folder.path() / "voice.caf";
    const auto source = fixtures::sine(300, 16000, 20000, 0.5);
    fixtures::writeCaf(path, source, 16000, 1);
    const auto samples = AudioLoader::load16k(path);
    ASSERT_EQ(samples.size(), source.size());
    for (std::size_t i = 100; i < source.size() - 100; i += 37) ASSERT_NEAR(samples[i], source[i], 1e-3) << i;
}

TEST_F(AudioLoaderTest, AnEmptyFileGivesNoSamples) {
    const auto path = folder.path() / "empty.caf";
    fixtures::writeCaf(path, {}, 48000, 1);
    EXPECT_TRUE(AudioLoader::load16k(path).empty());
}

TEST_F(AudioLoaderTest, AFileThatIsNotAudioThrowsTheOpenError) {
    const auto path = folder.path() / "mic.m4a";
    platform::writeFileAtomically(path, "this is plain text, not audio");
    EXPECT_THROW(AudioLoader::load16k(path), platform::audio::AudioFileError);
    EXPECT_THROW(AudioLoader::load16k(folder.path() / "absent.m4a"), platform::audio::AudioFileError);
}

TEST_F(AudioLoaderTest, ACancelledTaskStopsBeforeTheFirstStep) {
    const auto path = folder.path() / "mic.caf";
    fixtures::writeCaf(path, fixtures::sine(440, 48000, 48000), 48000, 1);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(AudioLoader::load16k(path, stop.get_token()), CancellationError);
}

}  // namespace
}  // namespace quorvane::postprocess
