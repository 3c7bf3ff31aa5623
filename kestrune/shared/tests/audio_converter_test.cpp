#include "kestrune/shared/audio_converter.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/audio/cut_on_first_read.hpp"
#include "test_support/audio/hostile_audio_files.hpp"

namespace kestrune {
namespace {

using platform::audio::PcmBuffer;

PcmBuffer filledBuffer(double rate, std::uint32_t channels, std::uint32_t frames) {
    PcmBuffer buffer({rate, channels}, frames);
    for (std::uint32_t c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < frames; ++i) buffer.channel(c)[i] = float((i * 7 + c * 13) % 101) / 100.0f;
    buffer.setFrameLength(frames);
    return buffer;
}

float channelMean(const PcmBuffer& buffer, std::uint32_t frame) {
    float sum = 0;
    for (std::uint32_t c = 0; c < buffer.format().channelCount; ++c) sum += buffer.channel(c)[frame];
    return sum * (1.0f / float(buffer.format().channelCount));
}

// Signal-to-noise ratio in dB of `actual` against a 1 kHz sine at `rate`, away from the ends.
double sineSnr(const std::vector<float>& actual, double rate, double amplitude) {
    double signal = 0, noise = 0;
    for (std::size_t i = 200; i + 200 < actual.size(); ++i) {
        const double expected = amplitude * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate);
        signal += expected * expected;
        noise += (actual[i] - expected) * (actual[i] - expected);
    }
    return 10 * std::log10(signal / noise);
}

TEST(AudioConverter, PassesSamplesAtTheTargetRateAndEmptyInputThroughUnchanged) {
    const AudioConverter converter;
    const std::vector<float> samples{0.1f, -0.2f, 0.3f};
    EXPECT_EQ(converter.resample(samples, 16000), samples);
    EXPECT_TRUE(converter.resample({}, 44100).empty());
    const PcmBuffer mono = filledBuffer(16000, 1, 300);
    EXPECT_EQ(converter.resampleBuffer(mono), std::vector<float>(mono.channel(0), mono.channel(0) + 300));
}

TEST(AudioConverter, AveragesThreeOrMoreChannelsAndResamplesLinearly) {
    testing::CapturedLog captured;
    AppLogger::setMinimumLevel(AppLogger::Level::debug);
    const AudioConverter converter(std::nullopt, true);
    const PcmBuffer six = filledBuffer(48000, 6, 480);
    const std::vector<float> result = converter.resampleBuffer(six);
    ASSERT_EQ(result.size(), 160u);
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i], channelMean(six, std::uint32_t(3 * i))) << i;
    EXPECT_EQ(captured.log().messages().back(), "Manual resampling: 6 channels → mono, 48000.0Hz → 16000.0Hz");

    const PcmBuffer sixAtTarget = filledBuffer(16000, 6, 480);
    const std::vector<float> averaged = converter.resampleBuffer(sixAtTarget);
    ASSERT_EQ(averaged.size(), 480u);
    EXPECT_EQ(averaged[17], channelMean(sixAtTarget, 17));

    const PcmBuffer three = filledBuffer(16000, 3, 50);
    const std::vector<float> up = AudioConverter(48000.0).resampleBuffer(three);
    ASSERT_EQ(up.size(), 150u);
    EXPECT_EQ(up[148], channelMean(three, 49));
    EXPECT_EQ(up[149], channelMean(three, 49));
    // Between frames: the linear mix at a third of the way.
    const float third = float(1.0 / 3.0);
    EXPECT_FLOAT_EQ(up[1], channelMean(three, 0) * (1 - third) + channelMean(three, 1) * third);
}

TEST(AudioConverter, ResamplesAStereoFileWithTheSineIntact) {
    platform::TemporaryFolder folder;
    const std::uint32_t frames = 44100 * 2 + 17;
    PcmBuffer stereo({44100, 2}, frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float s = 0.5f * float(std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
        stereo.channel(0)[i] = s;
        stereo.channel(1)[i] = s;
    }
    stereo.setFrameLength(frames);
    const auto path = folder.path() / "tone.wav";
    platform::audio::writeWavFile(path.string(), stereo, platform::audio::WavSampleType::float32);

    testing::CapturedLog captured;
    AppLogger::setMinimumLevel(AppLogger::Level::debug);
    const std::vector<float> result = AudioConverter(std::nullopt, true).resampleAudioFile(path);
    EXPECT_NEAR(double(result.size()), frames * 16000.0 / 44100.0, 32);
    EXPECT_GT(sineSnr(result, 16000, 0.5), 60);
    EXPECT_EQ(captured.log().messages().back().rfind("Audio conversion: " + std::to_string(frames) + " samples → ", 0),
              0u);
}

TEST(AudioConverter, ResamplesMonoSamplesFromAnotherRate) {
    std::vector<float> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * float(std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000));
    const std::vector<float> result = AudioConverter().resample(samples, 48000);
    EXPECT_NEAR(double(result.size()), 16000, 32);
    EXPECT_GT(sineSnr(result, 16000, 0.25), 60);
}

TEST(AudioConverter, AFileThatCannotBeOpenedFailsWithTheDecodersError) {
    platform::TemporaryFolder folder;
    EXPECT_THROW(AudioConverter().resampleAudioFile(folder.path() / "missing.wav"), platform::audio::AudioFileError);
}

// Files whose headers lie about their rate, channels or length, or whose float samples are no
// sound: each is refused naming the file, or read as the audio its bytes hold, never as room
// reserved for what the header states.
TEST(AudioConverter, AFileWhoseHeaderLiesIsRefusedOrReadAsWhatItHolds) {
    namespace hostile = test_support::audio;
    platform::TemporaryFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;          // empty: read
        std::size_t samples = 0;    // then about this many samples at 16 kHz
        std::size_t tolerance = 0;
        std::string warning = {};   // and this said of it, after the file's path
    };
    const Case cases[] = {
        {"a WAV at 1 Hz", hostile::wav({.rate = 1, .payload = std::string(4000, '\0')}),
         "its sample rate of 1 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV of 65535 channels", hostile::wav({.channels = 65535, .payload = std::string(4000, '\0')}),
         "its 65535 channels are more than the 64 a reader takes"},
        {"a FLAC of 17 seconds that states 2^36 frames", hostile::flac(48000, 2, 4096, 200, (std::uint64_t{1} << 36) - 1),
         "", 273067, 64},
        {"an MP3 of 8 frames that states 2^32 - 1", hostile::mp3(0xffffffffu), "", 8 * 1152 * 16000 / 44100, 420},
        // 18 KB of silence for a day and 106 seconds (at 16 kHz, 5.5 GB of samples).
        {"a FLAC of a day of 1 kHz", hostile::flac(1000, 1, 65535, 1320), "its 24.03 hours of audio are more than the 24 hours a file is loaded whole for"},
        {"a FLAC of a day of 1 kHz that states no length", hostile::flac(1000, 1, 65535, 1320, 0), "its 24.03 hours of audio are more than the 24 hours a file is loaded whole for"},
        {"a float WAV of NaN", hostile::wav({.formatTag = 3, .bitsPerSample = 32, .payload = hostile::floats(16000, nan)}),
         "holds a sample that is not a number (NaN or infinity) at frame 0"},
        {"a float WAV of 40000 samples, then NaN",
         hostile::wav({.formatTag = 3, .bitsPerSample = 32,
                       .payload = hostile::floats(40000, 0.125f) + hostile::floats(500, nan) + hostile::floats(9500, 0.125f)}),
         "", 39000, 1000, " failed after "},
        // Near the largest finite float: what is made of them is finite, or refused.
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
        // MP3 frames stated in a WAV, none of them there: a damaged file, not a recording of nothing.
        {"a WAV of MP3 frames that holds none", hostile::wav({.formatTag = 0x55, .payload = std::string(4000, '\x01')}),
         "none of the 2000 frames it states could be decoded"},
    };
    for (const auto& c : cases) {
        const auto file = folder.path() / "hostile.audio";
        platform::writeFileAtomically(file, c.bytes);
        testing::CapturedLog captured;
        try {
            const std::vector<float> samples = AudioConverter().resampleAudioFile(file);
            EXPECT_TRUE(c.error.empty()) << c.name << " read";
            EXPECT_NEAR(double(samples.size()), double(c.samples), double(c.tolerance)) << c.name;
            EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); })) << c.name;
            const auto messages = captured.log().messages();
            const bool warned = std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
                return m.rfind("Reading " + file.string() + c.warning, 0) == 0;
            });
            EXPECT_EQ(warned, !c.warning.empty()) << c.name;
        } catch (const platform::audio::AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), file.string() + ": " + c.error) << c.name;
        }
    }
}

// Another program cutting the file while it is read: the samples read before the cut are no
// shorter recording, unlike those before a damaged packet, and are refused naming the file.
TEST(AudioConverter, AFileCutShortWhileReadIsRefusedNamingIt) {
    platform::TemporaryFolder folder;
    const auto file = folder.path() / "mic.wav";
    platform::writeFileAtomically(file, test_support::audio::wav({.rate = 48000, .payload = std::string(2 * 48000 * 60, '\x01')}));
    const test_support::audio::CutOnFirstRead cut(file, 2044);
    try {
        const std::vector<float> samples = AudioConverter().resampleAudioFile(file);
        ADD_FAILURE() << "read " << samples.size() << " samples of a file cut while it was read";
    } catch (const platform::audio::AudioFileError& error) {
        EXPECT_EQ(std::string(error.what()), file.string() + ": it was cut short while it was read, from 5760044 to 2044 bytes");
    }
}

TEST(AudioConverter, ConvertsCapturedSampleBuffers) {
    const AudioConverter converter;
    try {
        converter.resampleSampleBuffer(platform::audio::SampleBuffer(std::nullopt, std::string(8, '\0')));
        FAIL() << "expected an error";
    } catch (const AudioConverterError& error) {
        EXPECT_EQ(error.kind(), AudioConverterError::Kind::sampleBufferFormatMissing);
        EXPECT_STREQ(error.what(), "Sample buffer is missing a valid audio format description.");
    }
    EXPECT_THROW(converter.extractAVAudioPCMBuffer(platform::audio::SampleBuffer(
                     platform::audio::StreamDescription{0, 1, platform::audio::SampleLayout::float32, true}, "")),
                 AudioConverterError);

    // Interleaved 16-bit stereo at the target rate: averaged, no resampling.
    const std::int16_t frames[] = {16384, 0, -32768, -32768, 8192, 8192};
    const platform::audio::SampleBuffer captured(
        platform::audio::StreamDescription{16000, 2, platform::audio::SampleLayout::int16, true},
        std::string(reinterpret_cast<const char*>(frames), sizeof frames));
    const PcmBuffer buffer = converter.extractAVAudioPCMBuffer(captured);
    EXPECT_EQ(buffer.format(), (platform::audio::AudioFormat{16000, 2}));
    EXPECT_EQ(buffer.frameLength(), 3u);
    EXPECT_EQ(converter.resampleSampleBuffer(captured), (std::vector<float>{0.25f, -1.0f, 0.25f}));
}

TEST(AudioConverterError, DescribesEachCase) {
    EXPECT_STREQ(AudioConverterError::conversionFailed(std::nullopt).what(), "Audio conversion failed: Unknown error");
    EXPECT_STREQ(AudioConverterError::conversionFailed("bad rate").what(), "Audio conversion failed: bad rate");
    EXPECT_STREQ(AudioConverterError::sampleBufferCopyFailed(-12731).what(),
                 "Failed to copy samples from CMSampleBuffer (status: -12731)");
    EXPECT_STREQ(AudioConverterError::failedToCreateSourceFormat().what(),
                 "Failed to create a source audio format description for CMSampleBuffer.");
}

std::vector<std::uint8_t> header(std::uint32_t riff, std::uint32_t data) {
    std::vector<std::uint8_t> bytes;
    auto text = [&](std::string_view s) {
        for (char c : s) bytes.push_back(std::uint8_t(c));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) { bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    text("RIFF"), u32(riff), text("WAVE"), text("fmt "), u32(16), u16(1), u16(1), u32(16000), u32(32000), u16(2),
        u16(16), text("data"), u32(data);
    return bytes;
}

std::vector<std::int16_t> values(const std::vector<std::uint8_t>& wav) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) out.push_back(std::int16_t(wav[i] | (wav[i + 1] << 8)));
    return out;
}

struct WavCase {
    std::vector<float> samples;
    bool normalize;
    std::vector<std::int16_t> expected;
};
class AudioWAVData : public ::testing::TestWithParam<WavCase> {};

TEST_P(AudioWAVData, WritesTheHeaderAndClampedValues) {
    const WavCase& c = GetParam();
    const std::vector<std::uint8_t> wav = AudioWAV::data(c.samples, 16000, c.normalize);
    const auto d = std::uint32_t(2 * c.samples.size());
    ASSERT_EQ(wav.size(), 44 + d);
    EXPECT_EQ(std::vector<std::uint8_t>(wav.begin(), wav.begin() + 44), header(36 + d, d));
    EXPECT_EQ(values(wav), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, AudioWAVData,
    ::testing::Values(WavCase{{0.5f, -0.25f}, true, {32767, -16383}}, WavCase{{0.5f, -0.25f}, false, {16383, -8191}},
                      WavCase{{}, true, {}}, WavCase{{1.5f, -1.0f, -3.0f, NAN, 0.0f}, false, {32767, -32767, -32767, 32767, 0}},
                      WavCase{{0.0f, 0.0f}, true, {0, 0}}));

// Samples past what the header's 32-bit sizes state, in memory that is reserved and never
// touched (reads of it are the shared zero page): refused before any is read, not written
// with sizes that wrap (at 2147483630 samples the RIFF size, at 2^31 the data size too).
TEST(AudioWAVData, RefusesMoreSamplesThanItsSizesState) {
    for (const std::size_t count : {std::size_t(2147483630), std::size_t(1) << 31}) {
        const std::size_t bytes = count * sizeof(float);
        void* memory = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        const std::span<const float> samples(static_cast<const float*>(memory), count);
        try {
            const auto wav = AudioWAV::data(samples, 24000, true);
            ADD_FAILURE() << count << " samples made " << wav.size() << " bytes";
        } catch (const AudioConverterError& error) {
            EXPECT_EQ(std::string(error.what()), "Audio conversion failed: " + std::to_string(count) +
                                                     " samples of 16-bit audio: " + std::to_string(2 * count) +
                                                     " bytes of samples are more than a WAV file holds (4294967259 "
                                                     "bytes: its sizes are 32-bit)");
        }
        munmap(memory, bytes);
    }
}

}  // namespace
}  // namespace kestrune
