#pragma once

#include "app/capture/clock.hpp"
#include "app/capture/pulse_connection.hpp"
#include "app/capture/serial_queue.hpp"
#include "app/capture/stall_watchdog.hpp"
#include "app/capture/track_stats.hpp"
#include "app/capture/write_failure.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::capture {

// What the microphone and the system-audio tracks share: their control queue, the
// sound-server connection, the track's counters, the write-failure latch and the
// restart loop. A stall, a device change or failing writes open a new segment,
// retried every second up to 30 times; a disk that takes no more stops the track
// instead. Everything below the public calls runs on the control queue.
class CaptureTrack {
public:
    CaptureTrack(const CaptureTrack&) = delete;
    CaptureTrack& operator=(const CaptureTrack&) = delete;

    void stop();

    // Called once, on the capture's queue, when the track stops because its file can
    // no longer be written. Set before start().
    void setWriteFailureHandler(std::function<void(const WriteFailure&)> handler);
    std::optional<WriteFailure> writeFailure();
    TrackStats& stats() { return stats_; }

protected:
    // `trackName` names the track in its write failure ("mic"); `restartName` opens the
    // restart loop's log lines ("mic restart: stalled").
    CaptureTrack(Clock& clock, std::string queueLabel, const char* trackName, const char* restartName);
    ~CaptureTrack() = default;

    // Connects once; the server's events for `facilities` reach onServerEvent on the queue.
    void connectIfNeeded(pa_subscription_mask_t facilities);
    // Restarts the track when `lastHostTime` stalls or the segment's writes fail
    // (`writeError`); a failure that every new file would repeat goes to failWrites.
    void watchForStalls(std::function<uint64_t()> lastHostTime, std::function<int32_t()> writeError);
    // Nothing once the disk refused the last file: a new one would fail too.
    void triggerRestart(const std::string& reason);

    virtual void onServerEvent(pa_subscription_event_type_t type, uint32_t index) = 0;
    // A restart closes the current segment, then opens the next (which throws when it
    // cannot, and is tried again a second later).
    virtual void closeForRestart() = 0;
    virtual void openNextSegment() = 0;
    // The current segment's file stopped the track: latched once, nothing restarts after it.
    void failWrites(int32_t status);

    virtual void stopLocked() = 0;
    // The current segment's file; nullopt before the first.
    virtual std::optional<std::string> currentFile() const = 0;
    // Stops what watches and closes the segment, after the stall watchdog was cancelled.
    virtual void closeForFailure() = 0;

    TrackStats stats_;
    Clock& clock_;
    SerialQueue queue_;
    std::optional<std::filesystem::path> folder_;
    bool running_ = false;
    int generation_ = 0;  // a restart scheduled under an older one does not run
    WriteFailureLatch writeFailure_;
    std::unique_ptr<PulseConnection> connection_;
    std::unique_ptr<StallWatchdog> watchdog_;

private:
    void restart(int attempt, int generation);

    // Failed attempts since the track last opened a segment, over every trigger; only the
    // first loggedFailures are logged.
    static constexpr int loggedFailures = 30;
    int failedAttempts_ = 0;
    const char* trackName_;
    const char* restartName_;
};

// What every segment of a track keeps: its file, its own counters and when it began.
struct TrackSegment {
    std::string file;
    std::shared_ptr<TrackStats> stats;
    uint64_t startHostTime = 0;
};

// A track's segments in the order they were opened; the last is the one being written.
template <class Segment>
class SegmentedTrack : public CaptureTrack {
public:
    std::vector<Segment> segments() {
        return queue_.sync([this] { return segmentList_; });
    }

protected:
    using CaptureTrack::CaptureTrack;
    ~SegmentedTrack() = default;

    std::optional<std::string> currentFile() const override {
        if (segmentList_.empty()) return std::nullopt;
        return segmentList_.back().file;
    }
    // The first failed write of the current segment; 0 before the first segment.
    int32_t currentWriteError() const {
        return segmentList_.empty() ? 0 : segmentList_.back().stats->snapshot().firstWriteError;
    }

    std::vector<Segment> segmentList_;
};

}  // namespace quorvane::capture
