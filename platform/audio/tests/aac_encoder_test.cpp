#include "platform/audio/aac_encoder.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/tests/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::audio {
namespace {

class AacEncoderTest : public testing::Test {
protected:
    std::string path(const char* name) const { return folder_.file(name); }
    tests::ScratchFolder folder_;
};

TEST_F(AacEncoderTest, WritesAPrivateM4aThatDecodesToTheSameLengthAndTone) {
    // Noise keeps the encoder at its full bit rate; a tone on top is what we listen for.
    const std::uint32_t frames = 3 * 48000 + 123;  // not a whole number of encoder frames
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    AacEncoder encoder(path("out.m4a"), {48000, 1}, 64000);
    PcmBuffer block({48000, 1}, 5000);
    for (std::uint32_t start = 0; start < frames; start += 5000) {
        const std::uint32_t n = std::min<std::uint32_t>(5000, frames - start);
        for (std::uint32_t i = 0; i < n; ++i)
            block.channel(0)[i] =
                noise(random) + 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * (start + i) / 48000.0));
        block.setFrameLength(n);
        encoder.write(block);
    }
    encoder.close();

    struct stat info{};
    ASSERT_EQ(::stat(path("out.m4a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    AVFormatContext* container = nullptr;
    ASSERT_EQ(avformat_open_input(&container, path("out.m4a").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(container, nullptr), 0);
    const AVCodecParameters* codec = container->streams[0]->codecpar;
    EXPECT_EQ(codec->codec_id, AV_CODEC_ID_AAC);
    EXPECT_EQ(codec->sample_rate, 48000);
    EXPECT_EQ(codec->ch_layout.nb_channels, 1);
    EXPECT_NEAR(static_cast<double>(codec->bit_rate), 64000, 6400);
    EXPECT_NE(std::string(container->iformat->name).find("m4a"), std::string::npos);
    avformat_close_input(&container);

    AudioFile file(path("out.m4a"));
    EXPECT_EQ(file.length(), frames) << "the stated length hides priming and padding exactly";
    PcmBuffer decoded(file.format(), frames + 4096);
    const std::uint32_t got = file.read(decoded);
    EXPECT_NEAR(got, frames, 1024);
    // The tone is there at its level (the noise adds about 0.013 to the mean square).
    double power = 0;
    for (std::uint32_t i = 0; i < got; ++i) power += decoded.channel(0)[i] * decoded.channel(0)[i];
    EXPECT_NEAR(power / got, 0.125 + 0.0133, 0.01);
}

TEST_F(AacEncoderTest, FailuresCarryTheReason) {
    EXPECT_THROW(AacEncoder(path("missing/out.m4a"), {48000, 1}, 64000), AudioFileError);
    AacEncoder encoder(path("out.m4a"), {48000, 1}, 64000);
    PcmBuffer stereo({48000, 2}, 10);
    stereo.setFrameLength(10);
    EXPECT_THROW(encoder.write(stereo), AudioFileError);
}

// A stale partial file and a planted link are both replaced; the link's target keeps
// its bytes and the new file is private.
TEST_F(AacEncoderTest, ReplacesWhatIsAtThePathWithoutFollowingALink) {
    const std::string target = path("target.txt");
    {
        std::FILE* file = std::fopen(target.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("precious", file);
        std::fclose(file);
    }
    struct Case {
        const char* name;
        void (*plant)(const std::string& at, const std::string& target);
    };
    const Case cases[] = {
        {"link to a file", [](const std::string& at, const std::string& to) { ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0); }},
        {"dangling link", [](const std::string& at, const std::string& to) {
             ASSERT_EQ(::symlink((to + ".missing").c_str(), at.c_str()), 0);
         }},
        {"stale file", [](const std::string& at, const std::string&) {
             std::FILE* file = std::fopen(at.c_str(), "w");
             ASSERT_NE(file, nullptr);
             std::fputs("left by a crash", file);
             std::fclose(file);
             ASSERT_EQ(::chmod(at.c_str(), 0644), 0);
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string partial = path("partial-mix.m4a");
        testCase.plant(partial, target);

        AacEncoder encoder(partial, {48000, 1}, 64000);
        PcmBuffer block({48000, 1}, 4800);
        block.setFrameLength(4800);
        encoder.write(block);
        encoder.close();

        struct stat info{};
        ASSERT_EQ(::lstat(partial.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(AudioFile(partial).length(), 4800);
        EXPECT_EQ(std::filesystem::file_size(target), 8u) << "the link's target was written";
        EXPECT_FALSE(std::filesystem::exists(target + ".missing"));
        std::filesystem::remove(partial);
    }
}

}  // namespace
}  // namespace platform::audio
