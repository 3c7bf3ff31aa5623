#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/app/transcript_focus.hpp"
#include "app/storage/transcript.hpp"

namespace quorvane::ui {

// Which phrase of the list is under the playhead, which one is highlighted,
// and when the list scrolls: following playback while the player plays, and
// bringing a requested phrase (a focus) into view. Widget-free; the phrase
// list feeds it and carries out the scrolls it asks for.
class SegmentFollow {
public:
    using Segments = std::vector<storage::Transcript::Segment>;

    // The last phrase that starts no later than 50 ms after the playhead, by
    // binary search over phrases in ascending start order; the phrase's end
    // plays no part. None before the player first played or sought.
    static std::optional<std::size_t> current(const Segments& segments, bool hasStarted, double position);
    // The first phrase starting within 1 ms of `startSec`.
    static std::optional<std::size_t> focusTarget(const Segments& segments, double startSec);

    // The phrase under the playhead when there is one, else the last focused one.
    std::optional<std::size_t> highlighted(std::optional<std::size_t> current) const {
        return current ? current : focused_;
    }
    std::optional<std::size_t> focused() const { return focused_; }

    // The first call only records where playback is. After that, a change of
    // the current phrase while following returns the row to centre (animated).
    std::optional<std::size_t> currentChanged(std::optional<std::size_t> current, bool isFollowing);
    // The first call (the rows being shown) and every changed focus, a new
    // token included, return the row to centre after the update (not
    // animated) when the focus names a phrase.
    std::optional<std::size_t> focusChanged(const std::optional<app::TranscriptFocus>& focus, const Segments& segments);

private:
    std::optional<std::size_t> focused_;
    bool seenCurrent_ = false;
    std::optional<std::size_t> lastCurrent_;
    bool seenFocus_ = false;
    std::optional<app::TranscriptFocus> lastFocus_;
};

}  // namespace quorvane::ui
