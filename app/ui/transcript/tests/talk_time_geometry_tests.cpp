#include <gtest/gtest.h>

#include "app/ui/transcript/talk_time_geometry.hpp"

namespace quorvane::ui {
namespace {

TEST(TalkTimeGeometry, ATinyShareStillShowsAndNoShareShowsNothing) {
    EXPECT_EQ(TalkTimeGeometry::shareWidth(200, 0.5), 100);
    EXPECT_EQ(TalkTimeGeometry::shareWidth(200, 0.001), 4);
    EXPECT_EQ(TalkTimeGeometry::shareWidth(200, 0), std::nullopt);
    EXPECT_EQ(TalkTimeGeometry::shareWidth(200, -0.1), std::nullopt);
}

TEST(TalkTimeGeometry, IntervalsScaleToTheRowAndNeverVanish) {
    const QSizeF row(300, 14);
    EXPECT_EQ(TalkTimeGeometry::intervalRect({10, 40}, 100, row), QRectF(30, 0, 90, 14));
    EXPECT_EQ(TalkTimeGeometry::intervalRect({50, 50.01}, 100, row), QRectF(150, 0, 1, 14)) << "a short interval";
    EXPECT_EQ(TalkTimeGeometry::intervalRect({10, 40}, 0, row), std::nullopt) << "no length, no intervals";
}

TEST(TalkTimeGeometry, AClickSeeksWithinTheRecording) {
    struct Case { double x; std::optional<double> seconds; };
    for (const Case c : {Case{0, 0.0}, Case{50, 30.0}, Case{200, 120.0}, Case{-5, 0.0}, Case{260, 120.0}})
        EXPECT_EQ(TalkTimeGeometry::seekTime(c.x, 200, 120), c.seconds) << "x " << c.x;
    EXPECT_EQ(TalkTimeGeometry::seekTime(50, 200, 0), std::nullopt);
}

TEST(TalkTimeGeometry, ThePlayheadWaitsForPlaybackAndStopsAtTheEnd) {
    EXPECT_EQ(TalkTimeGeometry::playheadX(false, 30, 120, 200), std::nullopt);
    EXPECT_EQ(TalkTimeGeometry::playheadX(true, 30, 120, 200), 50);
    EXPECT_EQ(TalkTimeGeometry::playheadX(true, 500, 120, 200), 200);
    EXPECT_EQ(TalkTimeGeometry::playheadX(true, 30, 0, 200), std::nullopt);
}

}  // namespace
}  // namespace quorvane::ui
