#include "app/ui/transcript/talk_time_geometry.hpp"

#include <algorithm>

namespace quorvane::ui {

std::optional<double> TalkTimeGeometry::shareWidth(double barWidth, double share) {
    if (!(share > 0)) return std::nullopt;
    return std::max(barWidth * share, minimumShareWidth);
}

std::optional<QRectF> TalkTimeGeometry::intervalRect(const storage::TalkTime::Interval& interval, double length,
                                                     QSizeF row) {
    if (!(length > 0)) return std::nullopt;
    const double x = row.width() * interval.lower / length;
    const double width = row.width() * (interval.upper - interval.lower) / length;
    return QRectF(x, 0, std::max(width, minimumIntervalWidth), row.height());
}

std::optional<double> TalkTimeGeometry::seekTime(double x, double rowWidth, double length) {
    if (!(length > 0) || !(rowWidth > 0)) return std::nullopt;
    return std::clamp(x / rowWidth, 0.0, 1.0) * length;
}

std::optional<double> TalkTimeGeometry::playheadX(bool hasStarted, double position, double length, double rowWidth) {
    if (!hasStarted || !(length > 0)) return std::nullopt;
    return rowWidth * std::min(position / length, 1.0);
}

}  // namespace quorvane::ui
