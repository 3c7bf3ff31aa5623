#pragma once

#include "app/capture/capture_track.hpp"
#include "app/capture/record_stream.hpp"
#include "app/capture/segment_writer.hpp"
#include "platform/audio/pcm_buffer.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::capture {

// Records the default input device at its own rate and channel count into
// mic.caf, mic-002.caf, ... A stall, a configuration change (another default input,
// a new format, the device gone) or failing writes restart it on a new segment,
// retried every second up to 30 times. A disk that takes no more (full, read-only)
// stops the track instead, since a new segment on that disk fails the same way.
// A monitor of an output, or no input at all,
// is "No microphone is available.": a machine without a microphone must not
// silently record its speakers instead.
struct MicSegment : TrackSegment {
    std::shared_ptr<SegmentWriter> writer;
    platform::audio::AudioFormat expectedFormat;
};

class MicCapture : public SegmentedTrack<MicSegment> {
public:
    using Segment = MicSegment;

    explicit MicCapture(Clock& clock = Clock::host());
    // Stops the capture if it still runs: no callback outlives the object.
    ~MicCapture();

    // Throws CaptureError::noInputDevice or CoreAudioError after one retry 0.5 s later.
    void start(const std::filesystem::path& folder);

    std::optional<platform::audio::AudioFormat> format();

private:
    struct Engine {
        std::unique_ptr<RecordStream> stream;
        std::string source;
        uint32_t sourceIndex = 0;
        platform::audio::AudioFormat format;
    };

    void replaceEngine();
    void startSegment();
    void closeSegment();
    void stopLocked() override;
    void onServerEvent(pa_subscription_event_type_t type, uint32_t index) override;
    void closeForRestart() override;
    void openNextSegment() override;
    void closeForFailure() override;

    std::unique_ptr<Engine> engine_;
    std::vector<std::unique_ptr<Engine>> retiredEngines_;
    bool observer_ = false;  // configuration changes of the current engine are acted on
};

}  // namespace quorvane::capture
