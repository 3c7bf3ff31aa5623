// The Parakeet Unified building blocks: configuration and feature providers, the normalized mel
// window, the streaming windower, and the Nemotron chunk sizes and mel layout.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_chunk_size.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_mel_extractor.hpp"
#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "kestrune/asr/parakeet/unified/unified_mel_extractor.hpp"
#include "kestrune/asr/parakeet/unified/unified_streaming_windower.hpp"
#include "kestrune/asr/shared/transducer_mel_front_end.hpp"
#include "kestrune/shared/model_names.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

std::vector<float> sineTone(std::size_t count, double hz, double amplitude = 0.3) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 16000.0));
    return samples;
}

TEST(UnifiedConfigTest, PublishedVariants) {
    struct Row {
        std::int64_t chunk, right, latencyMs, windowSamples;
        const char* suffix;
    };
    for (const auto& row : {Row{13, 13, 2080, 122880, "70_13_13"}, Row{7, 7, 1120, 107520, "70_7_7"},
                            Row{2, 2, 320, 94720, "70_2_2"}, Row{7, 1, 640, 99840, "70_7_1"}}) {
        const auto config = UnifiedConfig::published(row.chunk, row.right);
        EXPECT_EQ(config.latencyMs(), row.latencyMs) << row.suffix;
        EXPECT_EQ(config.windowSamples(), row.windowSamples) << row.suffix;
        EXPECT_EQ(config.contextSuffix(), row.suffix);
        EXPECT_EQ(config.chunkSamples(), row.chunk * 1280);
    }
    EXPECT_EQ(ModelNames::ParakeetUnified::streamingEncoderFile(UnifiedEncoderPrecision::fp16,
                                                                UnifiedConfig::published(13, 13).contextSuffix()),
              "parakeet_unified_encoder_streaming_70_13_13.mlmodelc");
    EXPECT_EQ(unifiedEncoderPrecision("fp16"), UnifiedEncoderPrecision::fp16);
    EXPECT_EQ(unifiedEncoderPrecision("int8"), UnifiedEncoderPrecision::int8);
    EXPECT_EQ(unifiedEncoderPrecision("FP16"), std::nullopt);
}

TEST(UnifiedConfigTest, ProvidersHandOutTheirValuesByName) {
    const auto array = [](double v) {
        MultiArray a({1}, MultiArrayDataType::Float32);
        a.fill(v);
        return a;
    };
    const UnifiedEncoderFeatureProvider encoder(array(1), array(2));
    EXPECT_EQ(encoder.featureNames(), (std::set<std::string>{"mel", "mel_length"}));
    EXPECT_EQ(encoder.featureValue("mel")->multiArrayValue()->value(0), 1);
    EXPECT_EQ(encoder.featureValue("mel_length")->multiArrayValue()->value(0), 2);
    const UnifiedDecoderFeatureProvider decoder(array(1), array(2), array(3), array(4));
    for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
             {"targets", 1}, {"target_length", 2}, {"h_in", 3}, {"c_in", 4}})
        EXPECT_EQ(decoder.featureValue(name)->multiArrayValue()->value(0), value) << name;
    const UnifiedJointDecisionFeatureProvider joint(array(5), array(6));
    EXPECT_EQ(joint.featureValue("encoder_step")->multiArrayValue()->value(0), 5);
    EXPECT_EQ(joint.featureValue("decoder_step")->multiArrayValue()->value(0), 6);
}

class UnifiedMelExtractorTest : public ::testing::Test {
protected:
    UnifiedMelExtractor extractor{makeTransducerMelFrontEnd(128), 107520};
    std::vector<float> window = sineTone(107520, 1000.0);

    std::vector<float> values(const MultiArray& mel) const { return mel.toFloats(); }
};

TEST_F(UnifiedMelExtractorTest, ValidFramesAndZeros) {
    EXPECT_EQ(extractor.totalFrames, 673);
    struct Row {
        std::int64_t validCount, validFrames;
    };
    for (const auto& row : {Row{0, 0}, Row{159, 0}, Row{161, 1}, Row{17920, 112}, Row{107520, 672}}) {
        const auto features = extractor.features(window, row.validCount);
        ASSERT_EQ(features.mel.shape(), (std::vector<std::int64_t>{1, 128, 673}));
        EXPECT_EQ(features.length.dataType(), MultiArrayDataType::Int32);
        EXPECT_EQ(features.length.value(0), double(row.validFrames)) << row.validCount;
        const auto mel = values(features.mel);
        for (std::int64_t m = 0; m < 128; ++m) {
            for (std::int64_t t = row.validFrames; t < 673; ++t)
                ASSERT_EQ(mel[size_t(m * 673 + t)], 0.0f) << "bin " << m << " frame " << t;
            // A single valid frame normalizes to zero (its own mean).
            if (row.validFrames == 1) {
                ASSERT_EQ(mel[size_t(m * 673)], 0.0f);
            }
        }
    }
}

TEST_F(UnifiedMelExtractorTest, EachBinIsNormalizedOverTheValidFramesOnly) {
    // Loud audio that no valid frame's analysis window reaches must not change anything.
    auto noisy = window;
    for (std::size_t i = 17920 + 256; i < noisy.size(); ++i) noisy[i] = (i % 7 == 0) ? 0.9f : -0.4f;
    const auto a = values(extractor.features(window, 17920).mel);
    const auto b = values(extractor.features(noisy, 17920).mel);
    EXPECT_EQ(a, b);
    for (std::int64_t m = 0; m < 128; ++m) {
        double sum = 0, squares = 0;
        for (std::int64_t t = 0; t < 112; ++t) {
            sum += a[size_t(m * 673 + t)];
            squares += a[size_t(m * 673 + t)] * a[size_t(m * 673 + t)];
        }
        EXPECT_NEAR(sum / 112, 0.0, 1e-3) << m;
        const double variance = squares / 111;
        // Unit variance, or zero for a bin that does not change.
        EXPECT_TRUE(std::abs(variance - 1.0) < 1e-2 || variance < 1e-2) << m << " " << variance;
    }
}

TEST(UnifiedStreamingWindowerTest, WindowsOfThe1120msVariant) {
    using Plan = UnifiedStreamingWindower::Plan;
    UnifiedStreamingWindower windower(UnifiedConfig::published(7, 7));
    EXPECT_EQ(windower.nextWindow(17919, false), std::nullopt);
    EXPECT_EQ(windower.nextWindow(17920, false), (Plan{0, 17920, 0, 7}));
    EXPECT_EQ(windower.nextWindow(26879, false), std::nullopt);
    EXPECT_EQ(windower.nextWindow(26880, false), (Plan{0, 26880, 0, 7}));
    // Far into the stream the window holds 107,520 samples, its start a whole frame.
    UnifiedStreamingWindower late(UnifiedConfig::published(7, 7));
    std::optional<Plan> plan;
    while (auto next = late.nextWindow(200000, false)) plan = next;
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->endSample, 17920 + 20 * 8960);
    EXPECT_EQ(plan->startSample, plan->endSample - 107520);
    EXPECT_EQ(plan->startFrame, plan->startSample / 1280);
}

TEST(UnifiedStreamingWindowerTest, FinalWindows) {
    using Plan = UnifiedStreamingWindower::Plan;
    const auto config = UnifiedConfig::published(7, 7);
    {
        UnifiedStreamingWindower windower(config);
        EXPECT_EQ(windower.nextWindow(0, true), std::nullopt);
        EXPECT_FALSE(windower.finalFlushEmitted);
    }
    {
        // A final call at the last end: one flush window without look-ahead, then none.
        UnifiedStreamingWindower windower(config);
        ASSERT_TRUE(windower.nextWindow(26880, false));
        ASSERT_TRUE(windower.nextWindow(26880, false));
        EXPECT_EQ(windower.nextWindow(26880, true), (Plan{0, 26880, 0, 0}));
        EXPECT_EQ(windower.nextWindow(26880, true), std::nullopt);
        EXPECT_EQ(windower.nextWindow(500000, true), std::nullopt);
    }
    {
        // Regular windows still due come first, with their look-ahead.
        UnifiedStreamingWindower windower(config);
        EXPECT_EQ(windower.nextWindow(40000, true), (Plan{0, 17920, 0, 7}));
        EXPECT_EQ(windower.nextWindow(40000, true), (Plan{0, 26880, 0, 7}));
        EXPECT_EQ(windower.nextWindow(40000, true), (Plan{0, 35840, 0, 7}));
        EXPECT_EQ(windower.nextWindow(40000, true), (Plan{0, 40000, 0, 0}));
        EXPECT_EQ(windower.nextWindow(40000, true), std::nullopt);
    }
    {
        // A final end off the frame grid still starts on it.
        UnifiedStreamingWindower windower(config);
        while (windower.nextWindow(200000, false)) {
        }
        const auto last = windower.nextWindow(200700, true);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->endSample, 200700);
        EXPECT_EQ(last->startSample % 1280, 0);
        EXPECT_LT(last->endSample - last->startSample, 107520);
        EXPECT_EQ(last->rightContextFrames, 0);
    }
}

TEST(NemotronChunkSizeTest, SizesRepositoriesAndFolders) {
    EXPECT_EQ(nemotronChunkSize(1000), std::nullopt);
    EXPECT_EQ(nemotronChunkSize(560), NemotronChunkSize::ms560);
    EXPECT_EQ(subdirectory(NemotronChunkSize::ms560), "nemotron_coreml_560ms");
    EXPECT_EQ(repo(NemotronChunkSize::ms560), Repo::nemotronStreaming560);
    EXPECT_EQ(repo(NemotronChunkSize::ms2240), Repo::nemotronStreaming2240);
    EXPECT_EQ(allNemotronChunkSizes.front(), NemotronChunkSize::ms2240);
}

TEST(NemotronMelExtractorTest, BandMajorLayoutOfTheFrontEnd) {
    NemotronMelExtractor extractor(128);
    struct Row {
        std::size_t samples;
        std::int64_t frames;
    };
    for (const auto& row : {Row{35840, 225}, Row{17920, 113}, Row{8960, 57}})
        EXPECT_EQ(extractor.melSpectrogram(sineTone(row.samples, 700)).shape(), (std::vector<std::int64_t>{1, 128, row.frames}));
    const auto samples = sineTone(8960, 700);
    const auto mel = extractor.melSpectrogram(samples);
    AudioMelSpectrogram reference(16000, 128);
    const auto flat = reference.computeFlatTransposed(samples, 0, AudioMelSpectrogram::PaddingMode::center).mel;
    const auto values = mel.toFloats();
    for (std::int64_t t = 0; t < 57; ++t)
        for (std::int64_t m = 0; m < 128; ++m) ASSERT_EQ(values[size_t(m * 57 + t)], flat[size_t(t * 128 + m)]);
    // No state between calls: the same chunk gives the same values.
    EXPECT_EQ(extractor.melSpectrogram(samples).toFloats(), values);
}

}  // namespace
}  // namespace kestrune::asr
