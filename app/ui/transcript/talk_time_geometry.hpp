#pragma once

#include <QRectF>

#include <optional>

#include "app/storage/talk_time.hpp"

namespace quorvane::ui {

// Where the talk-time view draws its bars, intervals and playhead, and which
// second a click on a timeline means. Widths in points.
struct TalkTimeGeometry {
    static constexpr double minimumShareWidth = 4;
    static constexpr double minimumIntervalWidth = 1;

    // The coloured part of a share bar: at least 4 wide for any share above
    // 0; none for a share of 0 or less.
    static std::optional<double> shareWidth(double barWidth, double share);
    // An interval's rectangle in a timeline of the given size, at least 1
    // wide; none while the length is not above 0.
    static std::optional<QRectF> intervalRect(const storage::TalkTime::Interval& interval, double length,
                                              QSizeF row);
    // The second a click at `x` asks for, clamped to the row; none when the
    // length is not above 0.
    static std::optional<double> seekTime(double x, double rowWidth, double length);
    // The playhead's distance from the leading edge; none before the first
    // playback or seek, or while the length is not above 0. Never past the end.
    static std::optional<double> playheadX(bool hasStarted, double position, double length, double rowWidth);
};

}  // namespace quorvane::ui
