#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_span_pass.hpp"

namespace kestrune::tts {
namespace {

// 48 kHz audio with `pauses` silences of 0.2 s between 0.2 s bursts of a tone.
std::vector<float> audioWithPauses(int pauses) {
    std::vector<float> audio;
    for (int burst = 0; burst <= pauses; ++burst) {
        if (burst > 0) audio.insert(audio.end(), 9600, 0.0f);
        for (int i = 0; i < 9600; ++i) audio.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 48000.0)));
    }
    return audio;
}

// Passes whose audio holds pauses[attempt] pauses; each records its seed and marks its result
// with the attempt that made it.
struct ScriptedPauses {
    ScriptedPauses(std::vector<int> pausesPerPass, std::uint64_t firstSeed)
        : pauses(std::move(pausesPerPass)), base(firstSeed) {}

    std::vector<int> pauses;
    std::uint64_t base;
    std::vector<std::uint64_t> seeds;

    LuxTtsSynthesisResult operator()(std::uint64_t seed) {
        const auto attempt = static_cast<std::size_t>(seed - base);
        seeds.push_back(seed);
        LuxTtsSynthesisResult result;
        result.samples = audioWithPauses(pauses.at(attempt));
        result.generatedFrames = static_cast<int>(attempt);
        return result;
    }
};

TEST(LuxTtsSpanPass, RedrawsWhileUnexplainedPausesRemainAndKeepsTheCleanestEarliestPass) {
    struct Case {
        std::vector<int> pauses;  // per pass; the text explains one
        int maxRedraws;
        int keptAttempt, redraws, residual;
        std::vector<std::string> messages;
    } cases[] = {
        {{1}, 3, 0, 0, 0, {}},
        {{0}, 3, 0, 0, 0, {}},
        {{3}, 0, 0, 0, 2, {}},
        {{3, 1}, 3, 1, 1, 0,
         {"LuxTTS span 2/3: 2 spurious pause(s) beyond the 1 the text allows; re-drawing (attempt 1)"}},
        {{3, 3, 2, 2}, 3, 2, 3, 1,
         {"LuxTTS span 2/3: 2 spurious pause(s) beyond the 1 the text allows; re-drawing (attempt 1)",
          "LuxTTS span 2/3: 2 spurious pause(s) beyond the 1 the text allows; re-drawing (attempt 2)",
          "LuxTTS span 2/3: 1 spurious pause(s) beyond the 1 the text allows; re-drawing (attempt 3)",
          "LuxTTS span 2/3: 1 spurious pause(s) remain after 3 re-draws; keeping the cleanest pass"}},
        {{2, 2, 0}, 1, 0, 1, 1,
         {"LuxTTS span 2/3: 1 spurious pause(s) beyond the 1 the text allows; re-drawing (attempt 1)",
          "LuxTTS span 2/3: 1 spurious pause(s) remain after 1 re-draws; keeping the cleanest pass"}},
    };
    const AppLogger logger("LuxTtsManager");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pauses));
        kestrune::testing::CapturedLog log;
        ScriptedPauses passes(c.pauses, 1000 + 128);
        const auto kept = LuxTtsSpanPass::synthesize(std::ref(passes), 1000 + 128, 1, c.maxRedraws, "span 2/3", logger);
        EXPECT_EQ(kept.result.generatedFrames, c.keptAttempt);
        EXPECT_EQ(kept.redraws, c.redraws);
        EXPECT_EQ(kept.residualPauses, c.residual);
        EXPECT_EQ(kept.speech.windowSize, 480);
        EXPECT_EQ(kept.speech.runs.size(), static_cast<std::size_t>(c.pauses[c.keptAttempt] + 1));
        std::vector<std::uint64_t> seeds;
        for (int attempt = 0; attempt <= c.redraws; ++attempt) seeds.push_back(1128 + attempt);
        EXPECT_EQ(passes.seeds, seeds);
        EXPECT_EQ(log.log().messages(), c.messages);
    }
}

TEST(LuxTtsSpanPass, SeedsWrapAndAStopRequestEndsBeforeTheNextPass) {
    const AppLogger logger("LuxTtsManager");
    const std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
    ScriptedPauses wrapping({1, 1, 0}, last);
    LuxTtsSpanPass::synthesize(std::ref(wrapping), last, 0, 3, "span 1/1", logger);
    EXPECT_EQ(wrapping.seeds, (std::vector<std::uint64_t>{last, 0, 1}));

    std::stop_source stop;
    ScriptedPauses passes({2, 0}, 7);
    const auto stopAfterFirst = [&](std::uint64_t seed) {
        stop.request_stop();
        return passes(seed);
    };
    EXPECT_THROW(LuxTtsSpanPass::synthesize(stopAfterFirst, 7, 0, 3, "span 1/1", logger, stop.get_token()),
                 CancellationError);
    EXPECT_EQ(passes.seeds, (std::vector<std::uint64_t>{7}));
    EXPECT_THROW(LuxTtsSpanPass::synthesize(std::ref(passes), 7, 0, 3, "span 1/1", logger, stop.get_token()),
                 CancellationError);
    EXPECT_EQ(passes.seeds.size(), 1u);
}

}  // namespace
}  // namespace kestrune::tts
