#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_voice_cloner.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_error_text.hpp"
#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Cloner = PocketTtsVoiceCloner;
using test_support::ml::TempDir;

using testing::failure;

std::vector<float> ramp(size_t count) {
    std::vector<float> samples(count);
    for (size_t k = 0; k < count; ++k) samples[k] = float(k % 1000) / 1000.f;
    return samples;
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

class PocketTtsVoiceClonerTest : public ::testing::Test {
protected:
    TempDir dir;
    std::shared_ptr<platform::ml::Model> encoder = platform::ml::Model::load(tiny_pocket_tts::writeMimiEncoder(dir.path()));
    kestrune::testing::CapturedLog captured;
};

TEST_F(PocketTtsVoiceClonerTest, KeepsOneFramePerStartedEightiethOfASecond) {
    EXPECT_EQ(failure([&] { Cloner::cloneVoice(ramp(23999), *encoder, std::nullopt); }),
              "Processing failed: Audio too short for voice cloning: 1.0s (minimum 1.0s required)");
    EXPECT_EQ(encoder->predictionCount(), 0);

    struct Case {
        size_t samples;
        int64_t frames;
    };
    for (auto c : {Case{24000, 13}, Case{48000, 25}, Case{360000, 125}}) {
        const auto samples = ramp(c.samples);
        const auto voice = Cloner::cloneVoice(samples, *encoder, std::nullopt);
        EXPECT_EQ(voice.promptLength, c.frames) << c.samples;
        ASSERT_EQ(voice.audioPrompt.size(), size_t(c.frames) * 1024) << c.samples;
        EXPECT_FALSE(voice.cacheSnapshot);
        // The tiny encoder hands the samples through: frame f, value d is sample f * 1024 + d,
        // and the silence it was padded with.
        for (size_t k = 0; k < voice.audioPrompt.size(); k += 997) {
            EXPECT_EQ(voice.audioPrompt[k], k < samples.size() ? samples[k] : 0.f) << c.samples << " " << k;
        }
    }
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Encoding 48000 samples (2.0s) padded/truncated to 240000"),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Encoded to 125 frames, using 25"), messages.end());
}

TEST_F(PocketTtsVoiceClonerTest, ReprojectsEveryFrameThroughBothMatrices) {
    Cloner::SpeakerProjection projection{std::vector<float>(32768), std::vector<float>(32768)};
    for (size_t k = 0; k < 32768; ++k) {
        projection.encoderRecoverPinv[k] = float(int(k % 7) - 3) / 64.f;
        projection.targetProj[k] = float(int(k % 5) - 2) / 32.f;
    }
    const auto samples = ramp(30000);
    const auto plain = Cloner::cloneVoice(samples, *encoder, std::nullopt);
    const auto voice = Cloner::cloneVoice(samples, *encoder, projection);
    ASSERT_EQ(voice.promptLength, 16);
    ASSERT_EQ(voice.audioPrompt.size(), plain.audioPrompt.size());
    for (int64_t f : {0, 7, 15}) {
        std::vector<double> latent(32, 0.0);
        for (int j = 0; j < 32; ++j) {
            for (int d = 0; d < 1024; ++d) {
                latent[size_t(j)] += double(plain.audioPrompt[size_t(f * 1024 + d)]) * projection.encoderRecoverPinv[size_t(d * 32 + j)];
            }
        }
        for (int d : {0, 1, 511, 1023}) {
            double expected = 0;
            for (int j = 0; j < 32; ++j) expected += latent[size_t(j)] * projection.targetProj[size_t(d * 32 + j)];
            EXPECT_NEAR(voice.audioPrompt[size_t(f * 1024 + d)], expected, 1e-3) << f << " " << d;
        }
    }
}

TEST_F(PocketTtsVoiceClonerTest, SavesAndLoadsVoiceFiles) {
    PocketTtsVoiceData voice;
    voice.audioPrompt = ramp(125 * 1024);
    voice.promptLength = 7;  // the file keeps the values only
    const fs::path file = dir.path() / "mine.voice";
    Cloner::saveVoice(voice, file);
    EXPECT_EQ(fs::file_size(file), 512000u);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Saved voice to mine.voice (500 KB)"), messages.end());
    const auto loaded = Cloner::loadVoice(file);
    EXPECT_EQ(loaded.promptLength, 125);
    EXPECT_EQ(loaded.audioPrompt, voice.audioPrompt);
    EXPECT_FALSE(loaded.cacheSnapshot);

    writeBytes(file, std::string(4097, '\0'));
    EXPECT_EQ(Cloner::loadVoice(file).promptLength, 1);
    struct Case {
        size_t bytes;
        std::string error;
    };
    for (const auto& c : {Case{4100, "Processing failed: Invalid voice file size: 4100 bytes (not divisible by embedding dim 1024)"},
                          Case{0, "Processing failed: Invalid voice file size: 0 bytes (not divisible by embedding dim 1024)"},
                          Case{516096, "Processing failed: Voice file too large: 126 frames (max 125)"}}) {
        writeBytes(file, std::string(c.bytes, '\0'));
        EXPECT_EQ(failure([&] { Cloner::loadVoice(file); }), c.error);
    }
    EXPECT_THROW(Cloner::loadVoice(dir.path() / "absent.voice"), std::exception);
}

TEST_F(PocketTtsVoiceClonerTest, ReadsAudioFilesAsMono24kHz) {
    const fs::path empty = dir.path() / "empty.wav";
    const auto header = AudioWAV::data({}, 24000, false);
    writeBytes(empty, std::string(header.begin(), header.end()));
    EXPECT_EQ(failure([&] { Cloner::loadAudio(empty); }),
              "Processing failed: Failed to load audio file: Processing failed: Audio file contains no samples");
    EXPECT_EQ(failure([&] { Cloner::loadAudio(dir.path() / "absent.wav"); }).rfind(
                  "Processing failed: Failed to load audio file: ", 0),
              0u);

    const fs::path wide = dir.path() / "48k.wav";
    const auto bytes = AudioWAV::data(std::vector<float>(60000, 0.25f), 48000, false);
    writeBytes(wide, std::string(bytes.begin(), bytes.end()));
    const auto samples = Cloner::loadAudio(wide);
    EXPECT_NEAR(double(samples.size()), 30000.0, 2.0);
    EXPECT_NEAR(samples[12000], 0.25f, 1e-3);
    const auto voice = Cloner::cloneVoice(wide, *encoder, std::nullopt);
    EXPECT_EQ(voice.promptLength, 16);
}

}  // namespace
}  // namespace kestrune::tts
