#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <stop_token>

#include "app/postprocess/audio_loader.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/audio/cut_on_first_read.hpp"
#include "test_support/audio/hostile_audio_files.hpp"
#include "test_support/files/on_first_read.hpp"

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

// Files whose headers lie about their rate, channels or length, or whose float samples are no
// sound: each is refused naming the file, or loaded as the audio its bytes hold; none passes
// as an empty recording, none lets an allocation failure escape.
TEST_F(AudioLoaderTest, AFileWhoseHeaderLiesIsRefusedNamingItOrLoadedAsWhatItHolds) {
    namespace hostile = test_support::audio;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // empty: loaded
        double samples = 0;  // then about this many
        double tolerance = 0;
    };
    const Case cases[] = {
        {"a WAV at 1 Hz", hostile::wav({.rate = 1, .payload = std::string(4000, '\0')}),
         "its sample rate of 1 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV at 2 MHz", hostile::wav({.rate = 2000000, .payload = std::string(4000, '\0')}),
         "its sample rate of 2000000 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV of 65535 channels", hostile::wav({.channels = 65535, .payload = std::string(4000, '\0')}),
         "its 65535 channels are more than the 64 a reader takes"},
        {"a WAV of 100 channels", hostile::wav({.channels = 100, .payload = std::string(4000, '\0')}),
         "its 100 channels are more than the 64 a reader takes"},
        {"a FLAC of 17 seconds that states 2^36 frames", hostile::flac(48000, 2, 4096, 200, (std::uint64_t{1} << 36) - 1),
         "", 273067, 64},
        {"a FLAC of 64 seconds of 1 kHz that states 2^35 frames", hostile::flac(1000, 1, 16000, 4, std::uint64_t{1} << 35),
         "", 1024000, 64},
        {"an MP3 of 8 frames that states 2^32 - 1", hostile::mp3(0xffffffffu), "", 8 * 1152 * 16000 / 44100.0, 420},
        // 18 KB of silence for a day and 106 seconds (at 16 kHz, 5.5 GB of samples).
        {"a FLAC of a day of 1 kHz", hostile::flac(1000, 1, 65535, 1320), "its 24.03 hours of audio are more than the 24 hours a file is loaded whole for"},
        {"a FLAC of a day of 1 kHz that states no length", hostile::flac(1000, 1, 65535, 1320, 0), "its 24.03 hours of audio are more than the 24 hours a file is loaded whole for"},
        {"a float WAV of NaN", hostile::wav({.formatTag = 3, .bitsPerSample = 32, .payload = hostile::floats(16000, nan)}),
         "holds a sample that is not a number (NaN or infinity) at frame 0"},
        {"a float WAV of infinity",
         hostile::wav({.formatTag = 3, .bitsPerSample = 32, .payload = hostile::floats(100, infinity)}),
         "holds a sample that is not a number (NaN or infinity) at frame 0"},
        {"a float WAV of 40000 samples, then NaN",
         hostile::wav({.formatTag = 3, .bitsPerSample = 32,
                       .payload = hostile::floats(40000, 0.125f) + hostile::floats(500, nan) + hostile::floats(9500, 0.125f)}),
         "", 39000, 1100},
        // Near the largest finite float: what a load makes of them is finite, or refused.
        {"a float WAV of 3.4e38", hostile::wav({.formatTag = 3, .bitsPerSample = 32, .payload = hostile::floats(16000, 3.4e38f)}),
         "", 16000, 0},
        {"a stereo float WAV of 3.4e38",
         hostile::wav({.formatTag = 3, .channels = 2, .bitsPerSample = 32, .payload = hostile::floats(32000, 3.4e38f)}),
         "its samples are too large to mix or convert (they overflow to infinity)"},
        {"a float WAV at 48 kHz of 3.4e38",
         hostile::wav({.formatTag = 3, .rate = 48000, .bitsPerSample = 32, .payload = hostile::floats(48000, 3.4e38f)}),
         "its samples are too large to mix or convert (they overflow to infinity)"},
        {"a stereo float WAV of 2e38 and -3.4e38",
         hostile::wav({.formatTag = 3, .channels = 2, .bitsPerSample = 32,
                       .payload = hostile::floats(1, 2e38f) + hostile::floats(1, -3.4e38f) + hostile::floats(3998, 0.5f)}),
         "", 2000, 0},
        // A rate changing part way, as in two files joined: the later part keeps its length.
        {"a FLAC of 16 kHz, then 48 kHz", hostile::flac(16000, 1, 4096, 20, std::nullopt, 48000, 30), "",
         20 * 4096 + 30 * 4096 / 3.0, 64},
        {"an MP3 of 44.1 kHz, then 48 kHz", hostile::mp3(40, 40, 20), "", (40 / 44100.0 + 20 / 48000.0) * 1152 * 16000,
         600},
        // and a part at a rate no reader takes ends the samples there
        {"a FLAC of 16 kHz, then 1 Hz", hostile::flac(16000, 1, 4096, 20, std::nullopt, 1, 20), "", 20 * 4096, 0},
        // MP3 frames stated in a WAV, none of them there: a damaged file, not a recording of nothing.
        {"a WAV of MP3 frames that holds none", hostile::wav({.formatTag = 0x55, .payload = std::string(4000, '\x01')}),
         "none of the 2000 frames it states could be decoded"},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / "track.audio";
        platform::writeFileAtomically(path, c.bytes);
        try {
            const auto samples = AudioLoader::load16k(path);
            EXPECT_TRUE(c.error.empty()) << c.name << " loaded";
            EXPECT_NEAR(static_cast<double>(samples.size()), c.samples, c.tolerance) << c.name;
            EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); })) << c.name;
        } catch (const platform::audio::AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), path.string() + ": " + c.error) << c.name;
        }
    }
}

// A FLAC's STREAMINFO states one second, its frames hold minutes: the stated length passes the
// first check, and only the frames decoded tell how much the file holds. Within the bound it is
// loaded whole; past it the load stops as soon as a step crosses the bound, naming the file. (The
// bound is lowered here so that crossing it takes a few megabytes, not the 5.5 GB of a day.)
TEST_F(AudioLoaderTest, AStreamLongerThanItsHeaderStatesIsBoundedWhileDecoded) {
    namespace hostile = test_support::audio;
    constexpr double bound = 360;  // 0.1 hours
    const auto path = folder.path() / "track.flac";
    struct Case {
        const char* name;
        std::uint32_t blocks;  // of 60000 frames at 1 kHz
        std::string error;     // empty: loaded whole
    };
    const Case cases[] = {
        {"300 s that state 1 s", 5, ""},
        {"420 s that state 1 s", 7, "its 0.11 hours of audio are more than the 0.1 hours a file is loaded whole for"},
    };
    for (const auto& c : cases) {
        platform::writeFileAtomically(path, hostile::flac(1000, 1, 60000, c.blocks, 1000));
        ASSERT_EQ(platform::audio::AudioFile(path.string()).length(), 1000) << c.name << ": the stated length is taken";
        try {
            const auto samples = AudioLoader::load16k(path, {}, bound);
            EXPECT_TRUE(c.error.empty()) << c.name << " loaded";
            EXPECT_NEAR(static_cast<double>(samples.size()), c.blocks * 60000.0 * 16, 64) << c.name;
        } catch (const platform::audio::AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), path.string() + ": " + c.error) << c.name;
        }
    }
}

// Another program cutting the file while it is loaded: the samples read before the cut are no
// shorter recording, unlike those before a damaged packet, and the load is refused naming it.
TEST_F(AudioLoaderTest, AFileCutShortWhileLoadedIsRefusedNamingIt) {
    const auto minute = fixtures::sine(440, 48000, 48000 * 60);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
    };
    const Case cases[] = {
        {"mic.wav", [](const auto& path) {
             platform::writeFileAtomically(path, test_support::audio::wav({.rate = 48000, .payload = std::string(2 * 48000 * 60, '\x01')}));
         }},
        {"mic.caf", [&](const auto& path) { fixtures::writeCaf(path, minute, 48000, 1, fixtures::CafSamples::int16); }},
        {"mic.flac", [](const auto& path) { platform::writeFileAtomically(path, test_support::audio::flac(48000, 1, 4096, 700)); }},
        {"mic.m4a", [&](const auto& path) { fixtures::writeM4a(path, minute, 48000, 1); }},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / c.name;
        c.write(path);
        const auto size = std::filesystem::file_size(path);
        const test_support::audio::CutOnFirstRead cut(path, 8192);
        try {
            const auto samples = AudioLoader::load16k(path);
            ADD_FAILURE() << c.name << ": loaded " << samples.size() << " samples of a file cut while it was read";
        } catch (const platform::audio::AudioFileError& error) {
            // A cut that comes while the container is still being opened is met as damage there.
            const std::string what = error.what();
            if (what.find("cut short") != std::string::npos)
                EXPECT_EQ(what, path.string() + ": it was cut short while it was read, from " + std::to_string(size) +
                                    " to 8192 bytes");
            else
                EXPECT_EQ(what.rfind(path.string() + ": ", 0), 0u) << what;
        }
    }
}

// Another recording copied over the file in place while it is loaded (truncated, then written
// to its size or beyond): what is read is no longer the file's audio, and the load is refused.
TEST_F(AudioLoaderTest, AFileWrittenOverWhileLoadedIsRefusedNamingIt) {
    const auto minute = fixtures::sine(440, 48000, 48000 * 60);
    const auto longer = fixtures::sine(660, 48000, 48000 * 90);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&, const std::vector<float>&)> write;
    };
    const Case cases[] = {
        {"mic.wav",
         [](const auto& path, const auto& samples) {
             const char level = samples.size() > 48000 * 60 ? '\x07' : '\x01';
             platform::writeFileAtomically(
                 path, test_support::audio::wav({.rate = 48000, .payload = std::string(2 * samples.size(), level)}));
         }},
        {"mic.caf", [](const auto& path, const auto& samples) { fixtures::writeCaf(path, samples, 48000, 1, fixtures::CafSamples::int16); }},
        {"mic.m4a", [](const auto& path, const auto& samples) { fixtures::writeM4a(path, samples, 48000, 1); }},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / c.name;
        const auto over = folder.path() / (std::string("over-") + c.name);
        c.write(path, minute);
        c.write(over, longer);
        const std::string overBytes = platform::readFile(over);
        const test_support::files::OnFirstRead change(
            path, [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << overBytes; }, IN_ACCESS);
        try {
            const auto samples = AudioLoader::load16k(path);
            ADD_FAILURE() << c.name << ": loaded " << samples.size() << " samples of a file written over while it was read";
        } catch (const platform::audio::AudioFileError& error) {
            // A change that comes while the container is still being opened is met as damage there.
            const std::string what = error.what();
            EXPECT_EQ(what.rfind(path.string() + ": ", 0), 0u) << what;
        }
    }
}

TEST_F(AudioLoaderTest, ACancelledTaskStopsBeforeTheFirstStep) {
    const auto path = folder.path() / "mic.caf";
    fixtures::writeCaf(path, fixtures::sine(440, 48000, 48000), 48000, 1);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(AudioLoader::load16k(path, stop.get_token()), transcription::CancellationError);
}

}  // namespace
}  // namespace quorvane::postprocess
