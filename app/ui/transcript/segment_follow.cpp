#include "app/ui/transcript/segment_follow.hpp"

#include <cmath>

namespace quorvane::ui {

namespace {
// A phrase becomes current this much before the playhead reaches it, so the
// highlight does not trail the voice by one position report.
constexpr double lead = 0.05;
constexpr double focusTolerance = 0.001;
}  // namespace

std::optional<std::size_t> SegmentFollow::current(const Segments& segments, bool hasStarted, double position) {
    if (!hasStarted) return std::nullopt;
    const double p = position + lead;
    std::size_t lo = 0, hi = segments.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (segments[mid].start > p)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0) return std::nullopt;
    return lo - 1;
}

std::optional<std::size_t> SegmentFollow::focusTarget(const Segments& segments, double startSec) {
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (std::abs(segments[i].start - startSec) < focusTolerance) return i;
    return std::nullopt;
}

std::optional<std::size_t> SegmentFollow::currentChanged(std::optional<std::size_t> current, bool isFollowing) {
    const bool first = !seenCurrent_;
    const bool changed = current != lastCurrent_;
    seenCurrent_ = true;
    lastCurrent_ = current;
    if (first || !changed || !isFollowing) return std::nullopt;
    return current;
}

std::optional<std::size_t> SegmentFollow::focusChanged(const std::optional<app::TranscriptFocus>& focus,
                                                       const Segments& segments) {
    const bool first = !seenFocus_;
    const bool changed = focus != lastFocus_;
    seenFocus_ = true;
    lastFocus_ = focus;
    if ((!first && !changed) || !focus) return std::nullopt;
    const std::optional<std::size_t> target = focusTarget(segments, focus->startSec);
    if (target) focused_ = target;
    return target;
}

}  // namespace quorvane::ui
