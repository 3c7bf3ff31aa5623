#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kestrune/tts/shared/reflect_pad.hpp"
#include "kestrune/tts/style_tts2/pipeline/preprocess/style_tts2_mel_extractor.hpp"

namespace kestrune::tts {
namespace {

const float silentValue = (std::log(1e-5f) + 4.0f) / 4.0f;  // about -1.878

TEST(StyleTTS2MelExtractor, FrameCountsFollowTheHop) {
    StyleTTS2MelExtractor mel;
    const std::pair<std::size_t, std::int64_t> cases[] = {{24000, 81}, {299, 1}, {300, 2}, {0, 1}, {1, 1}};
    for (const auto& [samples, frames] : cases) {
        const auto [values, count] = mel.compute(std::vector<float>(samples, 0.0f));
        EXPECT_EQ(count, frames) << samples;
        ASSERT_EQ(values.size(), static_cast<std::size_t>(80 * frames)) << samples;
        for (const float value : values) ASSERT_NEAR(value, silentValue, 1e-5f) << samples;
    }
}

TEST(StyleTTS2MelExtractor, CentresTheWindowAndScalesBandsTo16kHz) {
    StyleTTS2MelExtractor mel;
    const auto& window = mel.window();
    ASSERT_EQ(window.size(), 2048u);
    EXPECT_EQ(window[423], 0.0f);
    EXPECT_EQ(window[424], 0.0f);
    EXPECT_NEAR(window[424 + 600], 1.0f, 1e-6f);
    EXPECT_GT(window[1623], 0.0f);
    EXPECT_EQ(window[1624], 0.0f);
    EXPECT_EQ(mel.nFreqBins(), 1025);
    // The last band ends at the top bin, which counts as 8000 Hz.
    const auto& bank = mel.melFilterbankFlat();
    EXPECT_NEAR(bank[79 * 1025 + 1024], 0.0f, 1e-4f);
    EXPECT_GT(*std::max_element(bank.begin() + 79 * 1025, bank.end()), 0.5f);
}

TEST(StyleTTS2MelExtractor, ToneLandsInItsBandBandMajor) {
    // 1000 Hz at 24 kHz sits in bin 85.3, which the 16 kHz scale reads as 666.7 Hz.
    std::vector<float> tone(24000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * i / 24000.0);
    StyleTTS2MelExtractor mel;
    const auto [values, frames] = mel.compute(tone);
    ASSERT_EQ(frames, 81);
    const std::int64_t t = 40;
    std::int64_t loudest = 0;
    for (std::int64_t b = 1; b < 80; ++b)
        if (values[b * frames + t] > values[loudest * frames + t]) loudest = b;
    const double melMax = 2595.0 * std::log10(1.0 + 8000.0 / 700.0);
    const double toneMel = 2595.0 * std::log10(1.0 + (1000.0 * 2 / 3) / 700.0);
    EXPECT_NEAR(loudest, toneMel / melMax * 81.0 - 1.0, 1.0);
    // Neighbouring frames of the steady tone agree; neighbouring bands (the next index) do not.
    EXPECT_NEAR(values[loudest * frames + t], values[loudest * frames + t + 1], 0.05f);
    EXPECT_GT(values[loudest * frames + t], silentValue + 1.0f);
}

TEST(ReflectPad, MirrorsWithoutTheEdgeSampleAndClampsShortInputs) {
    const std::vector<float> x = {1, 2, 3, 4};
    EXPECT_EQ(reflectPad(x, 2), (std::vector<float>{3, 2, 1, 2, 3, 4, 3, 2}));
    EXPECT_EQ(reflectPad(x, 0), x);
    EXPECT_EQ(reflectPad(std::vector<float>{5}, 2), (std::vector<float>{5, 5, 5, 5, 5}));
    EXPECT_EQ(reflectPad({}, 2), (std::vector<float>(4, 0.0f)));
}

}  // namespace
}  // namespace kestrune::tts
