#include "platform/audio/wav_header.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/tests/scratch_folder.hpp"
#include "platform/audio/wav_file.hpp"

namespace platform::audio {
namespace {

std::uint32_t field32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

struct SizeCase {
    std::uint64_t dataBytes;
    bool fits;
};

class WavHeaderSize : public ::testing::TestWithParam<SizeCase> {};

// The RIFF size is the data size and the 36 header bytes after it, both 32-bit.
TEST_P(WavHeaderSize, StatesTheSizesOrRefusesBeforeTheyWrap) {
    const SizeCase& c = GetParam();
    std::vector<std::uint8_t> bytes;
    const WavLayout layout{.formatCode = 3, .channels = 2, .sampleRate = 48000, .bitsPerSample = 32};
    if (c.fits) {
        appendWavHeader(bytes, layout, c.dataBytes);
        ASSERT_EQ(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(field32(bytes, 4), c.dataBytes + 36);
        EXPECT_EQ(field32(bytes, 28), 48000u * 8);  // byte rate
        EXPECT_EQ(field32(bytes, 40), c.dataBytes);
    } else {
        try {
            appendWavHeader(bytes, layout, c.dataBytes);
            FAIL() << "stated " << c.dataBytes << " bytes as " << field32(bytes, 40);
        } catch (const WavSizeError& error) {
            EXPECT_EQ(std::string(error.what()), std::to_string(c.dataBytes) +
                                                     " bytes of samples are more than a WAV file holds (4294967259 "
                                                     "bytes: its sizes are 32-bit)");
        }
        EXPECT_TRUE(bytes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WavHeaderSize,
                         ::testing::Values(SizeCase{0, true}, SizeCase{4000, true}, SizeCase{maxWavDataBytes, true},
                                           SizeCase{maxWavDataBytes + 1, false}, SizeCase{0xFFFFFFFFull, false},
                                           SizeCase{0x100000000ull, false}, SizeCase{0x100000000ull + 4000, false},
                                           // 40 h of 64 channels of 48 kHz float
                                           SizeCase{40ull * 3600 * 48000 * 64 * 4, false}));

// The writer's file: the same header, then the samples interleaved.
TEST(WavFile, WritesTheHeaderThenInterleavedSamples) {
    const tests::ScratchFolder folder;
    PcmBuffer buffer(AudioFormat{16000, 2}, 3);
    buffer.setFrameLength(3);
    for (std::uint32_t f = 0; f < 3; ++f) {
        buffer.channel(0)[f] = 0.5f;
        buffer.channel(1)[f] = -1.0f;
    }
    const std::string path = folder.file("two.wav");
    writeWavFile(path, buffer, WavSampleType::int16);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> expected;
    appendWavHeader(expected, {.formatCode = 1, .channels = 2, .sampleRate = 16000, .bitsPerSample = 16}, 12);
    for (int f = 0; f < 3; ++f) {
        appendLittleEndian16(expected, 16384);
        appendLittleEndian16(expected, std::uint16_t(-32767));
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(field32(bytes, 4), 48u);
    EXPECT_EQ(field32(bytes, 28), 64000u);
}

}  // namespace
}  // namespace platform::audio
