#include "app/capture/capture_session.hpp"

#include "app/capture/capture_log.hpp"
#include "app/capture/host_time.hpp"

#include <algorithm>

namespace quorvane::capture {

using diagnostics::privateValue;
using diagnostics::publicValue;

using Track = storage::RecordingMeta::Track;

CaptureSession::CaptureSession(std::filesystem::path folder, std::unique_ptr<SystemAudioCapture> system,
                               std::unique_ptr<MicCapture> mic, Clock& clock)
    : folder_(std::move(folder)), system_(std::move(system)), mic_(std::move(mic)), clock_(clock) {}

CaptureSession::Started CaptureSession::start() {
    std::lock_guard lock(mutex_);
    anchorHostTime_ = clock_.now();
    system_->start(folder_);
    try {
        mic_->start(folder_);
    } catch (...) {
        system_->stop();
        throw;
    }
    const auto format = system_->format();
    const auto uid = system_->outputDeviceUID();
    captureLog().notice({"started: system ", privateValue(format.sampleRate), " Hz \u00D7 ",
                         publicValue(format.channelsPerFrame), " ch, ", publicValue(format.bytesPerFrame),
                         " B/frame, flags ", publicValue(format.formatFlags), ", output ", publicValue(uid)});

    Started started;
    started.system.sampleRate = format.sampleRate;
    started.system.channels = format.channelsPerFrame;
    started.system.segments = {"system.caf"};
    const auto micFormat = mic_->format();
    started.mic.sampleRate = micFormat ? micFormat->sampleRate : 0;
    started.mic.channels = micFormat ? micFormat->channelCount : 0;
    started.mic.segments = {"mic.caf"};
    started.outputDeviceUID = uid;
    return started;
}

void CaptureSession::setWriteFailureHandler(std::function<void(const WriteFailure&)> handler) {
    // No lock: the handler runs on a capture's queue, which stop() may be waiting for.
    system_->setWriteFailureHandler(handler);
    mic_->setWriteFailureHandler(std::move(handler));
}

CaptureSession::Finished CaptureSession::stop() {
    std::lock_guard lock(mutex_);
    mic_->stop();
    system_->stop();
    auto finished = snapshotLocked(true);
    const auto system = system_->stats().snapshot();
    const auto mic = mic_->stats().snapshot();
    const auto& s = system;
    const auto& m = mic;
    captureLog().notice({"stopped: system callbacks ", publicValue(s.callbacks), " frames ", publicValue(s.frames),
                         " written ", publicValue(s.writtenFrames), " failed writes ", publicValue(s.failedWrites),
                         " (first ", publicValue(s.firstWriteError), ") peak ", privateValue(s.peak), " segments ",
                         publicValue(finished.system.segments.size()), "; mic callbacks ", publicValue(m.callbacks),
                         " frames ", publicValue(m.frames), " written ", publicValue(m.writtenFrames),
                         " failed writes ", publicValue(m.failedWrites), " (first ", publicValue(m.firstWriteError),
                         ") peak ", privateValue(m.peak), " segments ", publicValue(finished.mic.segments.size())});
    return finished;
}

CaptureSession::Finished CaptureSession::snapshot(bool removeEmptySegments) {
    std::lock_guard lock(mutex_);
    return snapshotLocked(removeEmptySegments);
}

// A track's failure as its capture reported it, or else as its last segment's
// writes show it: the first track's failure stops the recording at once, and
// the other one's writes may have failed for good before its own check came.
std::optional<WriteFailure> CaptureSession::writeFailureOf(std::optional<WriteFailure> reported,
                                                           const std::string& track,
                                                           const std::vector<SegmentRecord>& segments) {
    if (reported || segments.empty()) return reported;
    const auto& last = segments.back();
    if (last.stats.failedWrites == 0 || !failsEveryNewFile(last.stats.firstWriteError)) return std::nullopt;
    return WriteFailure{track, last.file, last.stats.firstWriteError};
}

CaptureSession::Finished CaptureSession::snapshotLocked(bool removeEmptySegments) {
    const auto systemTrack = system_->stats().snapshot();
    const uint64_t micFirst = mic_->stats().snapshot().firstHostTime;

    std::vector<SegmentRecord> systemRecords;
    for (const auto& segment : system_->segments()) {
        systemRecords.push_back({segment.file, segment.stats->snapshot(), segment.format.sampleRate,
                                 segment.format.channelsPerFrame});
    }
    std::vector<SegmentRecord> micRecords;
    for (const auto& segment : mic_->segments()) {
        const auto format = segment.writer->format().value_or(segment.expectedFormat);
        micRecords.push_back({segment.file, segment.stats->snapshot(), format.sampleRate, format.channelCount});
    }

    Finished finished;
    finished.system = track(folder_, anchorHostTime_, "system", systemRecords, removeEmptySegments);
    finished.mic = track(folder_, anchorHostTime_, "mic", micRecords, removeEmptySegments);
    finished.systemWriteFailure = writeFailureOf(system_->writeFailure(), "system", systemRecords);
    finished.micWriteFailure = writeFailureOf(mic_->writeFailure(), "mic", micRecords);
    for (const auto* t : {&finished.system, &finished.mic}) {
        for (const auto& segment : *t->segmentInfo) {
            finished.durationSec = std::max(finished.durationSec, segment.startSec + segment.durationSec);
        }
    }
    if (systemTrack.firstHostTime != 0 && micFirst != 0) {
        finished.micOffsetSeconds = HostTime::delta(micFirst, systemTrack.firstHostTime);
    }
    finished.systemPeak = systemTrack.peak;
    finished.systemSilentRebuilds = system_->silentRebuilds();
    finished.systemLostSec = lostSeconds(systemRecords);
    finished.micLostSec = lostSeconds(micRecords);
    return finished;
}

Track CaptureSession::track(const std::filesystem::path& folder, uint64_t anchorHostTime, const std::string& base,
                            const std::vector<SegmentRecord>& segments, bool removeEmpty) {
    Track result;
    if (segments.empty()) {
        result.segments = {base + ".caf"};
        result.segmentInfo.emplace();
        return result;
    }
    std::vector<storage::RecordingMeta::Segment> usable;
    for (const auto& record : segments) {
        if (record.stats.firstHostTime == 0 || record.stats.writtenFrames <= 0 || !(record.sampleRate > 0)) continue;
        usable.push_back({record.file, HostTime::delta(record.stats.firstHostTime, anchorHostTime),
                          static_cast<double>(record.stats.writtenFrames) / record.sampleRate, record.sampleRate,
                          record.channels});
    }
    if (removeEmpty && segments.size() >= 2) {
        for (size_t i = 1; i < segments.size(); ++i) {
            const bool kept = std::any_of(usable.begin(), usable.end(),
                                          [&](const auto& segment) { return segment.file == segments[i].file; });
            if (kept) continue;
            std::error_code ignored;
            std::filesystem::remove(folder / segments[i].file, ignored);
        }
    }
    result.sampleRate = segments.front().sampleRate;
    result.channels = segments.front().channels;
    for (const auto& segment : usable) result.segments.push_back(segment.file);
    if (result.segments.empty()) result.segments = {base + ".caf"};
    result.segmentInfo = std::move(usable);
    return result;
}

double CaptureSession::lostSeconds(const std::vector<SegmentRecord>& segments) {
    double lost = 0;
    for (const auto& record : segments) {
        if (!(record.sampleRate > 0)) continue;
        lost += static_cast<double>(std::max<int64_t>(0, record.stats.frames - record.stats.writtenFrames)) /
                record.sampleRate;
    }
    return lost;
}

}  // namespace quorvane::capture
