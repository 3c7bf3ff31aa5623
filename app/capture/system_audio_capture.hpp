#pragma once

#include "app/capture/async_segment_file.hpp"
#include "app/capture/capture_track.hpp"
#include "app/capture/record_stream.hpp"
#include "app/capture/silence_watchdog.hpp"
#include "app/capture/stream_description.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::capture {

// Records what the other programs play: a mono record stream on the monitor of
// the default output device, written into system.caf, system-002.caf, ... Device
// switches, rate changes, stalls, failing writes and suspicious silence each start
// a new segment (a rebuild), retried every second up to 30 times. A disk that takes no more
// (full, read-only) stops the track instead.
//
// A monitor source carries everything the device plays, our own playback included:
// unlike the tap this stands in for, it cannot leave out one process.
struct SystemAudioSegment : TrackSegment {
    StreamDescription format;
    std::string outputDeviceUID;  // the sink's name
};

class SystemAudioCapture : public SegmentedTrack<SystemAudioSegment> {
public:
    using Segment = SystemAudioSegment;

    explicit SystemAudioCapture(Clock& clock = Clock::host());
    // Stops the capture if it still runs: no callback outlives the object.
    ~SystemAudioCapture();

    // Throws CoreAudioError (or the file error) after undoing everything it built.
    void start(const std::filesystem::path& folder);

    StreamDescription format();
    std::string outputDeviceUID();
    int silentRebuilds();

    // Whether another program is playing; the silence watchdog's question. Tests may
    // replace it before start().
    void setSomeonePlaying(std::function<bool()> someonePlaying);

private:
    void startSegment();
    std::string createAggregateDevice(PulseConnection::DeviceInfo& sink);
    void openFile(const std::filesystem::path& path, const StreamDescription& format);
    void startIOProc(const StreamDescription& format, const std::shared_ptr<TrackStats>& segmentStats,
                     const std::string& monitorSource);
    void addRateListener(const PulseConnection::DeviceInfo& sink);
    void teardown();
    void stopLocked() override;
    void onServerEvent(pa_subscription_event_type_t type, uint32_t index) override;
    void closeForRestart() override;
    void openNextSegment() override;
    void closeForFailure() override;

    bool listener_ = false;  // default-output events are being acted on
    std::string lastDefaultSink_;
    std::unique_ptr<SilenceWatchdog> silenceWatchdog_;
    int silentRebuildCount_ = 0;
    std::optional<uint32_t> rateListener_;  // the watched sink's index
    uint32_t watchedRate_ = 0;
    std::string watchedSink_;
    std::unique_ptr<RecordStream> tap_;
    std::unique_ptr<AsyncSegmentFile> file_;
    std::function<bool()> someonePlaying_;
};

}  // namespace quorvane::capture
