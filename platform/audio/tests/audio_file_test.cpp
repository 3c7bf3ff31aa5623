#include "platform/audio/audio_file.hpp"
#include "platform/audio/ffmpeg_log.hpp"
#include "platform/audio/wav_file.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::audio {
namespace {

class AudioFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/audio_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A buffer whose every sample tells its own frame and channel apart.
    static PcmBuffer ramp(AudioFormat format, std::uint32_t frames) {
        PcmBuffer buffer(format, frames);
        for (std::uint32_t c = 0; c < format.channelCount; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                buffer.channel(c)[i] = static_cast<float>(i % 1000) / 1000.0f * (c == 0 ? 1.0f : -0.5f);
        buffer.setFrameLength(frames);
        return buffer;
    }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    // Interleaved stereo samples written through libsndfile in `format` (container and coding).
    template <typename Sample>
    void writeStereo(const char* name, int rate, int format, const std::vector<Sample>& interleaved) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = format;
        SNDFILE* out = sf_open(path(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        const auto frames = static_cast<sf_count_t>(interleaved.size() / 2);
        sf_count_t written;
        if constexpr (std::is_same_v<Sample, short>) {
            written = sf_writef_short(out, interleaved.data(), frames);
        } else {
            written = sf_writef_float(out, interleaved.data(), frames);
        }
        sf_close(out);
        ASSERT_EQ(written, frames);
    }

    std::filesystem::path folder_;
};

TEST_F(AudioFileTest, ReadsFloatWavExactlyInPiecesAndAfterSeeks) {
    PcmBuffer source = ramp({48000, 2}, 100000);
    writeWavFile(path("ramp.wav"), source, WavSampleType::float32);

    AudioFile file(path("ramp.wav"));
    EXPECT_EQ(file.format(), (AudioFormat{48000, 2}));
    EXPECT_EQ(file.length(), 100000);

    PcmBuffer piece(file.format(), 30000);
    std::uint32_t total = 0;
    std::uint32_t got;
    while ((got = file.read(piece)) > 0) {
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < got; i += 997)
                ASSERT_EQ(piece.channel(c)[i], source.channel(c)[total + i]) << "frame " << total + i;
        total += got;
    }
    EXPECT_EQ(total, 100000u);
    EXPECT_EQ(file.framePosition(), 100000);

    // Backward and long forward jumps land on the exact frame.
    for (std::int64_t start : {70001, 5, 99990, 0}) {
        file.setFramePosition(start);
        got = file.read(piece, 20);
        ASSERT_EQ(got, std::min<std::uint32_t>(20, static_cast<std::uint32_t>(100000 - start)));
        for (std::uint32_t i = 0; i < got; ++i)
            ASSERT_EQ(piece.channel(1)[i], source.channel(1)[start + i]) << "start " << start;
    }
    file.setFramePosition(200000);
    EXPECT_EQ(file.read(piece), 0u);
    EXPECT_EQ(piece.frameLength(), 0u);
}

TEST_F(AudioFileTest, DecodesCompressedFlacLikeTheIntegerSource) {
    const int rate = 44100;
    const int frames = 44100;
    std::vector<short> interleaved(frames * 2);
    for (int i = 0; i < frames; ++i) {
        interleaved[2 * i] = static_cast<short>(10000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        interleaved[2 * i + 1] = static_cast<short>(-3000);
    }
    ASSERT_NO_FATAL_FAILURE(writeStereo("tone.flac", rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, interleaved));

    AudioFile file(path("tone.flac"));
    EXPECT_EQ(file.format(), (AudioFormat{44100, 2}));
    EXPECT_EQ(file.length(), frames);
    file.setFramePosition(30000);
    PcmBuffer piece(file.format(), 100);
    ASSERT_EQ(file.read(piece), 100u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_NEAR(piece.channel(0)[i], interleaved[2 * (30000 + i)] / 32768.0f, 1e-6);
        ASSERT_NEAR(piece.channel(1)[i], -3000 / 32768.0f, 1e-6);
    }
}

TEST_F(AudioFileTest, SeeksInALossyStreamToTheSameFramesAsReadingThrough) {
    const int rate = 48000;
    const int frames = 3 * rate;
    std::vector<float> interleaved(frames * 2);
    for (int i = 0; i < frames; ++i) {
        interleaved[2 * i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        interleaved[2 * i + 1] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 660 * i / rate));
    }
    ASSERT_NO_FATAL_FAILURE(writeStereo("tone.ogg", rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS, interleaved));

    AudioFile file(path("tone.ogg"));
    EXPECT_EQ(file.format(), (AudioFormat{48000, 2}));
    EXPECT_NEAR(static_cast<double>(file.length()), frames, 2048);
    PcmBuffer whole(file.format(), frames + 4096);
    std::uint32_t total = file.read(whole);
    EXPECT_NEAR(static_cast<double>(total), frames, 2048);

    for (std::int64_t start : {100000, 20000, 130000}) {
        file.setFramePosition(start);
        PcmBuffer piece(file.format(), 256);
        ASSERT_EQ(file.read(piece), 256u);
        for (std::uint32_t i = 0; i < 256; ++i)
            ASSERT_NEAR(piece.channel(0)[i], whole.channel(0)[start + i], 2e-3) << "start " << start << " + " << i;
    }
}

TEST_F(AudioFileTest, ReportsFfmpegsOwnErrorText) {
    std::ofstream(path("notes.wav")) << "these are not audio frames, only words in a file\n";
    struct Case { std::string file; std::string message; };
    for (const Case& c : {Case{path("notes.wav"), "Invalid data found when processing input"},
                          Case{path("missing.wav"), "No such file or directory"}}) {
        try {
            AudioFile file(c.file);
            ADD_FAILURE() << c.file << " opened";
        } catch (const AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.file;
        }
    }
}

// A CAF that its writer never closed (killed, or the machine went down) still states the audio
// size of a new file. It reads to its last whole frame, silent or not, as the closed file does,
// and FFmpeg says no more of it than of the closed file (silence would otherwise read as one
// chunk per 12 bytes, each with a warning).
TEST_F(AudioFileTest, ACafItsWriterNeverClosedReadsToItsLastWholeFrameWithoutAWord) {
    struct Case {
        const char* name;
        AudioFormat format;
        std::uint32_t frames;
        float amplitude;
        std::size_t cutShort;  // bytes of a frame the writer had begun
    };
    const Case cases[] = {
        {"a muted microphone", {48000, 1}, 96000, 0.0f, 0},
        {"speech with a frame cut short", {44100, 2}, 44100, 0.5f, 3},
        {"one frame", {48000, 1}, 1, 0.25f, 1},
    };
    std::vector<std::string> warnings;
    routeFfmpegLog([&](bool warning, std::string_view line) {
        if (warning) warnings.emplace_back(line);
    });
    struct Unroute {
        ~Unroute() { routeFfmpegLog({}); }
    } unroute;
    for (const auto& c : cases) {
        std::vector<float> interleaved(std::size_t{c.frames} * c.format.channelCount);
        for (std::size_t i = 0; i < interleaved.size(); ++i) {
            interleaved[i] = c.amplitude * std::sin(static_cast<float>(i) * 0.01f);
        }
        SF_INFO info{};
        info.samplerate = static_cast<int>(c.format.sampleRate);
        info.channels = static_cast<int>(c.format.channelCount);
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
        SNDFILE* writer = sf_open(path("closed.caf").c_str(), SFM_WRITE, &info);
        ASSERT_NE(writer, nullptr) << c.name;
        ASSERT_EQ(sf_writef_float(writer, interleaved.data(), c.frames), c.frames) << c.name;
        // What a writer that never closes leaves: the file as it stands now, maybe with part of a frame.
        std::filesystem::copy_file(path("closed.caf"), path("left-open.caf"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(path("left-open.caf"), std::ios::binary | std::ios::app) << std::string(c.cutShort, '\x7f');
        sf_close(writer);

        const auto readAll = [&](const std::string& file) {
            AudioFile audio(file);
            EXPECT_EQ(audio.format(), c.format) << c.name;
            PcmBuffer whole(audio.format(), c.frames + 1024);
            EXPECT_EQ(audio.read(whole), c.frames) << c.name << " " << file;
            return std::vector<float>(whole.channel(c.format.channelCount - 1),
                                      whole.channel(c.format.channelCount - 1) + whole.frameLength());
        };
        warnings.clear();
        const auto closed = readAll(path("closed.caf"));
        const auto closedWarnings = warnings;
        warnings.clear();
        EXPECT_EQ(readAll(path("left-open.caf")), closed) << c.name;
        EXPECT_EQ(warnings.size(), closedWarnings.size()) << c.name << ", the first: " << (warnings.empty() ? std::string() : warnings.front());
    }
}

}  // namespace
}  // namespace platform::audio
