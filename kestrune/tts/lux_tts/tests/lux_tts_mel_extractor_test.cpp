#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "kestrune/tts/lux_tts/lux_tts_constants.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_mel_extractor.hpp"

namespace kestrune::tts {
namespace {

TEST(LuxTtsMelExtractor, YieldsOneFramePerHopOfCentredAudio) {
    LuxTtsMelExtractor mel;
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {127, 0}, {128, 1}, {24000, 94}, {120000, 469}};
    for (const auto& [samples, frames] : cases) {
        const auto result = mel.extract(std::vector<float>(samples, 0.01f));
        EXPECT_EQ(result.size(), frames) << samples;
        if (samples >= 128) {
            EXPECT_EQ(LuxTtsMelExtractor::frameCount(static_cast<std::int64_t>(samples)), frames);
        }
        for (const auto& frame : result) EXPECT_EQ(frame.size(), 100u);
    }
    EXPECT_EQ(LuxTtsMelExtractor::frameCount(0), 0);
    EXPECT_EQ(LuxTtsMelExtractor::frameCount(383), 1);
    EXPECT_EQ(LuxTtsMelExtractor::frameCount(384), 2);
}

TEST(LuxTtsMelExtractor, SilenceSitsOnTheLogFloor) {
    LuxTtsMelExtractor mel;
    for (const auto& frame : mel.extract(std::vector<float>(1000, 0.0f)))
        for (const float value : frame) EXPECT_NEAR(value, -16.118095f, 1e-5f);
}

TEST(LuxTtsMelExtractor, BuildsAPeriodicWindowAndUnnormalisedHtkBands) {
    LuxTtsMelExtractor mel;
    const auto& window = mel.hannWindow();
    ASSERT_EQ(window.size(), 1024u);
    EXPECT_EQ(window[0], 0.0f);
    EXPECT_NEAR(window[512], 1.0f, 1e-6f);
    EXPECT_NEAR(window[1023], window[1], 1e-6f);  // periodic: no second zero at the end
    const auto& bank = mel.melFilterbankFlat();
    ASSERT_EQ(bank.size(), 100u * 513u);
    for (int m = 0; m < 100; ++m) {
        const auto row = bank.begin() + m * 513;
        const float peak = *std::max_element(row, row + 513);
        EXPECT_GT(peak, 0.0f) << m;
        EXPECT_LE(peak, 1.0f) << m;  // triangles reach at most 1: no area normalisation
    }
    EXPECT_EQ(bank[0], 0.0f);  // band 0 starts at 0 Hz
    EXPECT_NEAR(bank[99 * 513 + 512], 0.0f, 1e-6f);  // and the top band ends at 12 kHz
}

TEST(LuxTtsMelExtractor, ATonePeaksInTheBandOfItsFrequency) {
    // 1000 Hz on the HTK scale: mel 1000; the band whose centre is nearest holds the most energy.
    std::vector<float> tone(24000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * i / 24000.0);
    LuxTtsMelExtractor mel;
    const auto frames = mel.extract(tone);
    ASSERT_EQ(frames.size(), 94u);
    const auto& frame = frames[40];
    const auto loudest = std::max_element(frame.begin(), frame.end()) - frame.begin();
    const double melMax = 2595.0 * std::log10(1.0 + 12000.0 / 700.0);
    const auto expected = std::lround(1000.0 / melMax * 101.0) - 1;  // centre of band m is edge m + 1
    EXPECT_NEAR(loudest, expected, 1);
    // The magnitude (not power) of a 0.5 sine through a Hann window: about 0.5 × 1024 / 4 = 128 near the
    // tone's bin; a power spectrum would give thousands.
    EXPECT_GT(frame[loudest], std::log(40.0f));
    EXPECT_LT(frame[loudest], std::log(400.0f));
}

}  // namespace
}  // namespace kestrune::tts
