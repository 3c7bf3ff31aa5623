#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/test_audio.hpp"
#include "tarvenic/core/concurrency_utilities.hpp"
#include "test_support/audio/hostile_audio_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace osmilune {
namespace {

using platform::audio::PcmBuffer;
using testing_support::TemporaryFolder;

class AudioFileLoading : public ::testing::Test {
protected:
    TemporaryFolder folder_;
};

TEST_F(AudioFileLoading, StereoAt48kBecomesMonoAt16kWithTheRangeLength) {
    // 2.5 s of identical channels: the sum is rescaled back to one channel's level.
    const std::size_t frames = 120000 + 7;
    auto tone = testing_support::sine(440, 48000, frames, 0.5f);
    const std::string path = folder_.file("stereo.wav");
    testing_support::writeWav(path, 48000, {tone, tone});

    PcmBuffer loaded = AudioProcessor::loadAudio(path, ChannelMode::sumChannels());
    EXPECT_EQ(loaded.format(), (platform::audio::AudioFormat{16000, 1}));
    EXPECT_EQ(loaded.frameLength(), static_cast<std::uint32_t>(frames / 48000.0 * 16000));  // toward zero
    auto expected = testing_support::sine(440, 16000, loaded.frameLength(), 0.5f);
    double noise = 0;
    for (std::size_t i = 100; i + 100 < loaded.frameLength(); ++i)
        noise += std::pow(loaded.channel(0)[i] - expected[i], 2);
    EXPECT_LT(noise / loaded.frameLength(), 1e-6) << "not the 0.5 tone";

    auto ranged = AudioProcessor::loadAudioAsFloatArray(path, ChannelMode::sumChannels(), 0.5, 1.0);
    EXPECT_EQ(ranged.size(), 8000u);
}

TEST_F(AudioFileLoading, SixteenKilohertzMonoIsReadStraight) {
    std::vector<float> ramp(48000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 65536.0f;
    const std::string path = folder_.file("mono16k.wav");
    testing_support::writeWav(path, 16000, {ramp});

    auto middle = AudioProcessor::loadAudioAsFloatArray(path, ChannelMode::sumChannels(), 1.0, 2.0);
    ASSERT_EQ(middle.size(), 16000u);
    EXPECT_EQ(middle.front(), ramp[16000]);
    EXPECT_EQ(middle.back(), ramp[31999]);
    EXPECT_EQ(AudioProcessor::loadAudioAsFloatArray(path, ChannelMode::sumChannels(), 2.5, 9.0).size(), 8000u);
    EXPECT_TRUE(AudioProcessor::loadAudioAsFloatArray(path, ChannelMode::sumChannels(), 3.0).empty());
    // A reversed range reads nothing instead of wrapping into a huge frame count.
    EXPECT_EQ(AudioProcessor::loadAudio(path, ChannelMode::sumChannels(), 2.0, 1.0).frameLength(), 0u);
    EXPECT_EQ(AudioProcessor::loadAudio(path, ChannelMode::sumChannels(), 1.0, -5.0).frameLength(), 0u);
}

TEST_F(AudioFileLoading, ReadsInPiecesOfTheDefaultSizeWithinTheOutputCapacity) {
    struct Case { std::size_t frames; std::uint32_t expected; };
    for (Case c : {Case{1323000, 480000}, Case{1323001, 480000}}) {
        const std::string path = folder_.file("long.wav");
        testing_support::writeWav(path, 44100, {testing_support::sine(300, 44100, c.frames, 0.2f)},
                          platform::audio::WavSampleType::int16);
        PcmBuffer loaded = AudioProcessor::loadAudio(path, ChannelMode::sumChannels());
        EXPECT_EQ(loaded.frameLength(), c.expected) << c.frames << " frames";
    }
}

TEST_F(AudioFileLoading, SmallPiecesJoinIntoTheWholeRange) {
    const std::string path = folder_.file("tone.wav");
    testing_support::writeWav(path, 44100, {testing_support::sine(300, 44100, 44100, 0.3f)});
    PcmBuffer pieces = AudioProcessor::loadAudio(path, ChannelMode::sumChannels(), std::nullopt, std::nullopt, 4410);
    EXPECT_EQ(pieces.frameLength(), 16000u);
    EXPECT_NEAR(testing_support::rms(pieces.channel(0), 16000), 0.3f / std::sqrt(2.0f), 0.01f);
}

TEST_F(AudioFileLoading, ReportsMissingAndUnreadableFiles) {
    const std::string missing = folder_.file("nothing.wav");
    try {
        AudioProcessor::loadAudioAsFloatArray(missing, ChannelMode::sumChannels());
        ADD_FAILURE() << "loaded a missing file";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::loadAudioFailed);
        EXPECT_EQ(std::string(error.what()), "Resource path does not exist " + missing);
    }
    const std::string text = folder_.file("text.wav");
    std::ofstream(text) << "plain words, no audio frames at all in this file\n";
    try {
        AudioProcessor::loadAudio(text, ChannelMode::sumChannels());
        ADD_FAILURE() << "loaded a text file";
    } catch (const platform::audio::AudioFileError& error) {
        EXPECT_EQ(std::string(error.what()), text + ": Invalid data found when processing input");
    }
}

// Files whose headers lie about their rate, channels or length, or whose float samples are no
// sound: each is refused with an error that names the file, or loaded as the audio its bytes hold.
TEST_F(AudioFileLoading, AFileWhoseHeaderLiesIsRefusedNamingItOrLoadedAsWhatItHolds) {
    namespace hostile = test_support::audio;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string path = folder_.file("hostile.audio");
    const auto floatWav = [](std::uint32_t rate, const std::string& samples) {
        return hostile::wav({.formatTag = 3, .rate = rate, .bitsPerSample = 32, .payload = samples});
    };
    const std::string notANumber = "holds a sample that is not a number (NaN or infinity) at frame ";
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // empty: loaded
        std::uint32_t frames = 0;  // then this many at 16 kHz
    };
    const Case cases[] = {
        {"a WAV at 1 Hz", hostile::wav({.rate = 1, .payload = std::string(4000, '\0')}),
         path + ": its sample rate of 1 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV of 65535 channels", hostile::wav({.channels = 65535, .payload = std::string(4000, '\0')}),
         path + ": its 65535 channels are more than the 64 a reader takes"},
        {"a FLAC of 17 seconds that states 2^36 frames", hostile::flac(48000, 2, 4096, 200, (std::uint64_t{1} << 36) - 1),
         "", 273066},
        {"an MP3 of 8 frames that states 2^24", hostile::mp3(1u << 24), "", 0},
        {"a 16 kHz float WAV of NaN", floatWav(16000, hostile::floats(16000, nan)),
         "Failed to read audio file: " + path + ": " + notANumber + "0"},
        {"a 16 kHz float WAV of 40000 samples, then NaN",
         floatWav(16000, hostile::floats(40000, 0.25f) + hostile::floats(10, nan)),
         "Failed to read audio file: " + path + ": " + notANumber + "40000"},
        {"a 48 kHz float WAV of NaN", floatWav(48000, hostile::floats(4800, nan)), "Failed to process audio buffer: " + path},
        // 18 KB of silence for a day and 106 seconds (at 16 kHz, 5.5 GB of samples).
        {"a FLAC of a day of 1 kHz", hostile::flac(1000, 1, 65535, 1320), "Failed to read audio file: " + path + ": its 24.03 hours of audio are more than the 24 hours a file is loaded whole for"},
        {"a FLAC of a day of 1 kHz that states no length", hostile::flac(1000, 1, 65535, 1320, 0),
         "Failed to read audio file: " + path + ": its 24.03 hours of audio are more than the 24 hours a file is loaded whole for"},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        try {
            const PcmBuffer loaded = AudioProcessor::loadAudio(path, ChannelMode::sumChannels());
            EXPECT_TRUE(c.error.empty()) << c.name << " loaded";
            if (c.frames > 0) {
                EXPECT_EQ(loaded.frameLength(), c.frames) << c.name;
            } else {
                EXPECT_NEAR(loaded.frameLength(), 8 * 1152 * 16000 / 44100.0, 420) << c.name;
            }
            for (std::uint32_t i = 0; i < loaded.frameLength(); ++i)
                ASSERT_TRUE(std::isfinite(loaded.channel(0)[i])) << c.name << " " << i;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
    }
}

// Kept whole, a day of audio is refused as one range or in pieces; a range of it is read.
TEST_F(AudioFileLoading, ADayOfAudioIsRefusedWholeButReadInRanges) {
    namespace hostile = test_support::audio;
    const std::string path = folder_.file("day.flac");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << hostile::flac(1000, 1, 65535, 1320);
    const std::string refused =
        "Failed to read audio file: " + path + ": its 24.03 hours of audio are more than the 24 hours a file is loaded whole for";
    const auto errorOf = [](const auto& load) {
        try {
            load();
        } catch (const WhisperError& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(errorOf([&] { AudioProcessor::loadAudioAsFloatArray(path, ChannelMode::sumChannels()); }), refused);
    EXPECT_EQ(errorOf([&] { AudioProcessor::loadAudioAsync(path).get(); }), refused);
    EXPECT_EQ(AudioProcessor::loadAudio(path, ChannelMode::sumChannels(), 3600.0, 3610.0).frameLength(), 160000u);
    EXPECT_EQ(AudioProcessor::loadAudioAsFloatArray(path, ChannelMode::sumChannels(), 7200.0, 7201.0).size(), 16000u);
}

TEST_F(AudioFileLoading, SeveralFilesComeBackInPathOrder) {
    const std::string first = folder_.file("a.wav");
    const std::string third = folder_.file("c.wav");
    testing_support::writeWav(first, 16000, {std::vector<float>(1600, 0.1f)});
    testing_support::writeWav(third, 16000, {std::vector<float>(3200, 0.2f)});
    const std::string missing = folder_.file("b.wav");

    auto results = AudioProcessor::loadAudio({first, missing, third}, ChannelMode::sumChannels());
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].samples.size(), 1600u);
    EXPECT_EQ(results[2].samples.size(), 3200u);
    ASSERT_FALSE(results[1].succeeded());
    try {
        std::rethrow_exception(results[1].error);
    } catch (const WhisperError& error) {
        EXPECT_EQ(std::string(error.what()), "Resource path does not exist " + missing);
    }
    EXPECT_EQ(AudioProcessor::loadAudioAsync(third).get().frameLength(), 3200u);
}

TEST_F(AudioFileLoading, MoreFilesThanProcessorsShareThePoolAndKeepTheirOrder) {
    const int count = 3 * tarvenic::ConcurrencyUtilities::activeProcessorCount() + 1;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder_.file("f" + std::to_string(i) + ".wav"));
        if (i % 5 != 4) testing_support::writeWav(paths.back(), 16000, {std::vector<float>(160 * (i + 1), 0.1f)});
    }
    const auto results = AudioProcessor::loadAudio(paths, ChannelMode::sumChannels());
    ASSERT_EQ(results.size(), paths.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(results[i].succeeded(), i % 5 != 4) << i;
        if (results[i].succeeded()) {
            EXPECT_EQ(results[i].samples.size(), 160u * (i + 1)) << i;
        }
    }
}

struct MixCase {
    const char* name;
    ChannelMode mode;
    std::vector<float> expected;
};

class MixToMono : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixToMono, FollowsTheChannelMode) {
    // Left 0.5, right 0.25, in two frames.
    PcmBuffer stereo = testing_support::buffer(16000, {{0.5f, -0.5f}, {0.25f, 0.25f}});
    PcmBuffer mono = AudioProcessor::convertToMono(stereo, GetParam().mode);
    ASSERT_EQ(mono.format().channelCount, 1u);
    ASSERT_EQ(mono.frameLength(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(mono.channel(0)[i], GetParam().expected[i]) << GetParam().name;
}

// Sums are rescaled to the loudest selected channel's peak: the mix peak is 0.75, the channel
// peak 0.5, so the scale is 2/3.
INSTANTIATE_TEST_SUITE_P(
    Modes, MixToMono,
    ::testing::Values(MixCase{"all", ChannelMode::sumChannels(), {0.5f, -0.25f / 0.75f * 0.5f}},
                      MixCase{"empty list", ChannelMode::sumChannels(std::vector<std::int64_t>{}), {0.5f, -1.0f / 6}},
                      MixCase{"right", ChannelMode::specificChannel(1), {0.25f, 0.25f}},
                      MixCase{"missing channel", ChannelMode::specificChannel(5), {0.5f, -0.5f}},
                      MixCase{"no valid index", ChannelMode::sumChannels(std::vector<std::int64_t>{7, 9}), {0.5f, -0.5f}},
                      MixCase{"left twice", ChannelMode::sumChannels(std::vector<std::int64_t>{0, 0}), {0.5f, -0.5f}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(MixToMonoEdges, OppositeChannelsStayNearSilentAndMonoPassesThrough) {
    PcmBuffer opposite = testing_support::buffer(16000, {{0.5f, 0.5f}, {-0.5f, -0.49999f}});
    PcmBuffer mixed = AudioProcessor::convertToMono(opposite, ChannelMode::sumChannels());
    // The tiny residue is scaled by peak / 0.0001.
    EXPECT_FLOAT_EQ(mixed.channel(0)[0], 0.0f);
    EXPECT_NEAR(mixed.channel(0)[1], 0.00001f * 0.5f / 0.0001f, 1e-4);

    PcmBuffer mono = testing_support::buffer(16000, {{0.1f, 0.2f, 0.3f}});
    PcmBuffer same = AudioProcessor::convertToMono(mono, ChannelMode::specificChannel(3));
    EXPECT_EQ(std::vector<float>(same.channel(0), same.channel(0) + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST(ResampleBuffer, RoundsTheOutputLengthHalfToEven) {
    struct Case { std::uint32_t frames; double from; double to; std::uint32_t capacity; };
    // 362.8 → 363; 160 exactly; 0.36 and 0.5 → at least 1; 1.5 → 2 (half to even).
    for (Case c : {Case{1000, 44100, 16000, 363}, Case{441, 44100, 16000, 160}, Case{1, 44100, 16000, 1},
                   Case{3, 48000, 8000, 1}, Case{9, 48000, 8000, 2}}) {
        std::vector<float> input(c.frames, 0.1f);
        PcmBuffer in = testing_support::buffer(c.from, {input});
        platform::audio::Resampler converter(c.from, c.to, 1);
        PcmBuffer out = AudioProcessor::resampleBuffer(in, converter);
        EXPECT_EQ(out.frameCapacity(), c.capacity) << c.frames << " frames";
        EXPECT_EQ(out.frameLength(), c.capacity) << c.frames << " frames";
    }
}

TEST(ConvertBufferToArray, CopiesInStepsAndZeroesTheSource) {
    std::vector<float> samples(2500);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i + 1);
    PcmBuffer source = testing_support::buffer(16000, {samples});
    EXPECT_EQ(AudioProcessor::convertBufferToArray(source, 1024), samples);
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(source.channel(0)[i], 0.0f) << i;
}

TEST(AppendContents, KeepsWithinCapacityAndRefusesWhatIsNotThere) {
    PcmBuffer destination({16000, 1}, 4);
    PcmBuffer source = testing_support::buffer(16000, {{1, 2, 3}});
    EXPECT_TRUE(AudioProcessor::appendContents(destination, source, 0, 3));
    EXPECT_TRUE(AudioProcessor::appendContents(destination, source, 1, 2));  // one fits
    EXPECT_EQ(destination.frameLength(), 4u);
    EXPECT_EQ(destination.channel(0)[3], 2.0f);
    EXPECT_FALSE(AudioProcessor::appendContents(destination, source, 2, 2));
    EXPECT_FALSE(AudioProcessor::appendContents(destination, source, -1, 1));
    PcmBuffer other = testing_support::buffer(8000, {{1}});
    EXPECT_FALSE(AudioProcessor::appendContents(destination, other, 0, 1));
}

TEST(WaveformImage, NeedsASampleForEveryPixel) {
    std::vector<float> samples(12, 1.0f);
    auto image = AudioProcessor::createWaveformImage(samples, 4.9, 3.2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->pixels.size(), 48u);
    EXPECT_FALSE(AudioProcessor::createWaveformImage(samples, 5, 3));
}

}  // namespace
}  // namespace osmilune
