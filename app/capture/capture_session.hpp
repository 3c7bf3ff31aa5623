#pragma once

#include "app/capture/clock.hpp"
#include "app/capture/mic_capture.hpp"
#include "app/capture/system_audio_capture.hpp"
#include "app/capture/track_stats.hpp"
#include "app/storage/recording_meta.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::capture {

// One recording: starts the system-audio capture and then the microphone, stops
// them microphone first, and turns their segments and statistics into the two
// track descriptions of meta.json (which it never writes itself). Its operations
// run one at a time.
class CaptureSession {
public:
    struct Started {
        storage::RecordingMeta::Track system;
        storage::RecordingMeta::Track mic;
        std::string outputDeviceUID;
    };

    struct Finished {
        double durationSec = 0;       // anchor to the end of the latest usable segment
        double micOffsetSeconds = 0;  // mic's first buffer minus system's, 0 until both have one
        storage::RecordingMeta::Track system;
        storage::RecordingMeta::Track mic;
        float systemPeak = 0;
        int systemSilentRebuilds = 0;
        double systemLostSec = 0;  // received but never written
        double micLostSec = 0;
        // The tracks that stopped because their file could not be written, also
        // one whose capture had not told it yet.
        std::optional<WriteFailure> systemWriteFailure;
        std::optional<WriteFailure> micWriteFailure;
        // The one to tell the user: the system track's when both failed.
        const std::optional<WriteFailure>& writeFailure() const {
            return systemWriteFailure ? systemWriteFailure : micWriteFailure;
        }
    };

    // One segment of a track as a snapshot sees it.
    struct SegmentRecord {
        std::string file;
        TrackStats::Snapshot stats;
        double sampleRate = 0;
        int64_t channels = 0;
    };

    CaptureSession(std::filesystem::path folder, std::unique_ptr<SystemAudioCapture> system,
                   std::unique_ptr<MicCapture> mic, Clock& clock = Clock::host());

    // Throws the system capture's error, or the microphone's after stopping the system
    // capture again: a failed start leaves nothing running.
    Started start();
    // Called on a capture's queue when one of the tracks stops because its file
    // could no longer be written; the other track goes on. Set before start().
    void setWriteFailureHandler(std::function<void(const WriteFailure&)> handler);
    Finished stop();
    Finished snapshot(bool removeEmptySegments);

    // A record is usable when a buffer arrived and frames were written at a known rate.
    // With removeEmpty, the files of unusable records after the first are deleted;
    // the first file always stays.
    static storage::RecordingMeta::Track track(const std::filesystem::path& folder, uint64_t anchorHostTime,
                                               const std::string& base,
                                               const std::vector<SegmentRecord>& segments, bool removeEmpty);
    static double lostSeconds(const std::vector<SegmentRecord>& segments);
    static std::optional<WriteFailure> writeFailureOf(std::optional<WriteFailure> reported, const std::string& track,
                                                      const std::vector<SegmentRecord>& segments);

private:
    Finished snapshotLocked(bool removeEmptySegments);

    std::mutex mutex_;
    std::filesystem::path folder_;
    std::unique_ptr<SystemAudioCapture> system_;
    std::unique_ptr<MicCapture> mic_;
    Clock& clock_;
    uint64_t anchorHostTime_ = 0;
};

}  // namespace quorvane::capture
