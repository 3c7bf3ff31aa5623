#include "platform/audio/sample_buffer.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace platform::audio {
namespace {

template <class T>
std::string bytesOf(std::initializer_list<T> values) {
    std::string bytes(values.size() * sizeof(T), '\0');
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

struct LayoutCase {
    const char* name;
    StreamDescription description;
    std::string bytes;
    std::vector<std::vector<float>> channels;  // expected, per channel
};
class SampleBufferLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(SampleBufferLayouts, DecodeToPlanarFloat) {
    const LayoutCase& c = GetParam();
    const SampleBuffer buffer(c.description, c.bytes);
    ASSERT_EQ(buffer.numSamples(), std::int64_t(c.channels[0].size())) << c.name;
    PcmBuffer pcm(*c.description.format(), std::uint32_t(buffer.numSamples()));
    ASSERT_EQ(buffer.copyPcmData(0, buffer.numSamples(), pcm), 0) << c.name;
    for (std::size_t ch = 0; ch < c.channels.size(); ++ch)
        EXPECT_EQ(std::vector<float>(pcm.channel(std::uint32_t(ch)), pcm.channel(std::uint32_t(ch)) + pcm.frameLength()),
                  c.channels[ch])
            << c.name << " channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SampleBufferLayouts,
    testing::Values(
        LayoutCase{"interleaved int16", {16000, 2, SampleLayout::int16, true},
                   bytesOf<std::int16_t>({16384, -32768, 0, 8192}), {{0.5f, 0.0f}, {-1.0f, 0.25f}}},
        LayoutCase{"planar float", {48000, 2, SampleLayout::float32, false},
                   bytesOf<float>({0.1f, 0.2f, 0.3f, -0.1f, -0.2f, -0.3f}), {{0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}}},
        LayoutCase{"int32 with a partial frame", {8000, 1, SampleLayout::int32, true},
                   bytesOf<std::int32_t>({1073741824, -2147483647 - 1}) + "xy", {{0.5f, -1.0f}}}));

TEST(SampleBuffer, RefusesRangesAndDestinationsThatDoNotFit) {
    const SampleBuffer buffer(StreamDescription{16000, 1, SampleLayout::float32, true}, bytesOf<float>({1, 2, 3}));
    PcmBuffer mono({16000, 1}, 8);
    PcmBuffer stereo({16000, 2}, 8);
    EXPECT_EQ(buffer.copyPcmData(2, 2, mono), SampleBuffer::invalidRangeStatus);
    EXPECT_EQ(buffer.copyPcmData(0, 3, stereo), SampleBuffer::formatMismatchStatus);
    EXPECT_EQ(mono.frameLength(), 0u);
    EXPECT_EQ(buffer.copyPcmData(1, 2, mono), 0);
    EXPECT_EQ(mono.channel(0)[0], 2.0f);
    const SampleBuffer undescribed(std::nullopt, "abcd");
    EXPECT_EQ(undescribed.numSamples(), 0);
    EXPECT_EQ(undescribed.copyPcmData(0, 0, mono), SampleBuffer::formatMissingStatus);
    EXPECT_FALSE((StreamDescription{0, 1, SampleLayout::float32, true}.format()));
}

}  // namespace
}  // namespace platform::audio
