#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "kestrune/diarizer/diarization_der.hpp"

namespace kestrune::diarizer {
namespace {

using Segments = std::vector<DERSpeakerSegment>;

TEST(DiarizationDERTest, IdenticalDiarizationsScoreZero) {
    const auto result = DiarizationDER::compute({{"A", 0, 10}}, {{"X", 0, 10}}, 0.01);
    EXPECT_EQ(result.mapping, (std::map<std::string, std::string>{{"X", "A"}}));
    EXPECT_NEAR(result.totalRefSpeech, 10.0, 1e-9);
    EXPECT_EQ(result.miss, 0);
    EXPECT_EQ(result.falseAlarm, 0);
    EXPECT_EQ(result.confusion, 0);
    EXPECT_EQ(result.der, 0);
}

TEST(DiarizationDERTest, ASplitSpeakerCountsHalfAsConfusion) {
    const auto result = DiarizationDER::compute({{"A", 0, 10}}, {{"X", 0, 5}, {"Y", 5, 10}}, 0.01);
    EXPECT_EQ(result.mapping.size(), 1u);
    EXPECT_NEAR(result.confusion, 5.0, 1e-9);
    EXPECT_NEAR(result.der, 0.5, 1e-9);
}

TEST(DiarizationDERTest, MissFalseAlarmAndUnmappedSpeakers) {
    // Z overlaps no reference speaker: it stays unmapped although the assignment pairs it.
    const auto result =
        DiarizationDER::compute({{"A", 0, 4}, {"B", 4, 6}}, {{"X", 0, 4}, {"Z", 8, 10}}, 0.01);
    EXPECT_EQ(result.mapping, (std::map<std::string, std::string>{{"X", "A"}}));
    EXPECT_NEAR(result.miss, 2.0, 1e-9);
    EXPECT_NEAR(result.falseAlarm, 2.0, 1e-9);
    EXPECT_NEAR(result.der, 4.0 / 6.0, 1e-9);

    const auto empty = DiarizationDER::compute({}, {{"X", 1, 3}}, 0.01);
    EXPECT_NEAR(empty.falseAlarm, 2.0, 1e-9);
    EXPECT_EQ(empty.totalRefSpeech, 0);
    EXPECT_EQ(empty.der, 0);
    EXPECT_EQ(DiarizationDER::compute({}, {}, 0.01).der, 0);

    // An empty segment names a speaker without any active frame.
    const auto withEmpty = DiarizationDER::compute({{"A", 0, 1}, {"B", 2, 2}}, {{"X", 0, 1}}, 0.01);
    EXPECT_NEAR(withEmpty.totalRefSpeech, 1.0, 1e-9);
    EXPECT_EQ(withEmpty.der, 0);
}

TEST(DiarizationDERTest, CollarLeavesFramesAroundReferenceBoundariesUnscored) {
    // Reference frames 200..399, hypothesis 0..999; unscored 175..224 and 375..424.
    const auto result = DiarizationDER::compute({{"A", 2.0, 4.0}}, {{"X", 0, 10.0}}, 0.01, 0.5);
    EXPECT_NEAR(result.totalRefSpeech, 1.5, 1e-9);
    EXPECT_NEAR(result.falseAlarm, 7.5, 1e-9);
    EXPECT_EQ(result.miss, 0);

    // With the grid ending at 4.0 s (401 frames) the second zone stops at frame 400.
    const auto shortGrid = DiarizationDER::compute({{"A", 2.0, 4.0}}, {}, 0.01, 0.5);
    EXPECT_NEAR(shortGrid.miss, 1.5, 1e-9);
}

TEST(DiarizationDERTest, RefusesAnInvalidGridOrCollar) {
    const Segments ref{{"A", 0, 1}};
    EXPECT_THROW(DiarizationDER::compute(ref, ref, 0), std::invalid_argument);
    EXPECT_THROW(DiarizationDER::compute(ref, ref, -0.01), std::invalid_argument);
    EXPECT_THROW(DiarizationDER::compute(ref, ref, 0.01, -0.1), std::invalid_argument);
}

TEST(DiarizationDERTest, RefusesTimesThatNoGridCanHold) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const Segments fine{{"A", 0, 10}};
    struct Case {
        Segments ref, hyp;
        const char* error;
    };
    const char* notFinite = "The segments of a diarization error rate need finite times";
    const char* tooMany = "The segments of a diarization error rate span more frames than can be held";
    Segments manyLabels;  // a cost matrix of 60000 x 60000 pairs over a one-second grid
    for (int i = 0; i < 60000; ++i) manyLabels.push_back({std::to_string(i), 0, 1});
    for (const auto& c : {Case{{{"A", 0, inf}}, fine, notFinite}, Case{fine, {{"X", nan, 3}}, notFinite},
                          Case{fine, {{"X", -inf, 3}}, notFinite}, Case{{{"A", 5, nan}}, {}, notFinite},
                          // Finite, but 1e302 frames of 10 ms.
                          Case{fine, {{"X", 0, 1e300}}, tooMany},
                          // Finite and ordinary-looking, but 10^11 frames, a byte each.
                          Case{{{"A", 0, 1e9}}, fine, tooMany}, Case{fine, manyLabels, tooMany}}) {
        try {
            DiarizationDER::compute(c.ref, c.hyp, 0.01);
            ADD_FAILURE() << c.error;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // A long but ordinary recording still scores.
    EXPECT_DOUBLE_EQ(DiarizationDER::compute({{"A", 0, 36000}}, {{"X", 0, 36000}}, 0.01).der, 0.0);
}

}  // namespace
}  // namespace kestrune::diarizer
