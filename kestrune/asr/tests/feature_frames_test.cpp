// Encoder inputs of the preprocessor-fed recognizers: scaled waveform and bucketed feature frames.
#include <gtest/gtest.h>

#include "kestrune/asr/shared/feature_frames.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

TEST(FeatureFramesTest, ValidFramesThenZerosUpToTheBucket) {
    for (const auto type : {DataType::Float32, DataType::Float16}) {
        MultiArray features({1, 130, 4}, type);
        for (std::int64_t i = 0; i < features.count(); ++i) features.setValue(i, double(i % 7) + 1.0);
        const auto speech = paddedFeatures(features, 100, 128, 4);
        EXPECT_EQ(speech.shape(), (std::vector<std::int64_t>{1, 128, 4}));
        EXPECT_EQ(speech.dataType(), DataType::Float32);
        const auto values = speech.toFloats();
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i], i < 400 ? float(i % 7) + 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(scaledWaveform(std::vector<float>{0.5f, -1.0f}, 32768.0f).toFloats(), (std::vector<float>{16384.0f, -32768.0f}));
    EXPECT_EQ(int32Scalar(1800).data<std::int32_t>()[0], 1800);
}

}  // namespace
}  // namespace kestrune::asr
