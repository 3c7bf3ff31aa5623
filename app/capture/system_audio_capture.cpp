#include "app/capture/system_audio_capture.hpp"

#include "app/capture/capture_log.hpp"
#include "app/capture/core_audio_error.hpp"
#include "app/capture/tap_counters.hpp"
#include "app/storage/segment_file_name.hpp"

#include <pulse/error.h>

namespace quorvane::capture {

using diagnostics::publicValue;

SystemAudioCapture::SystemAudioCapture(Clock& clock)
    : SegmentedTrack(clock, "app.quorvane.capture.system.control", "system", "system tap rebuild") {}

SystemAudioCapture::~SystemAudioCapture() {
    stop();
    queue_.shutdown();
    connection_.reset();
}

void SystemAudioCapture::setSomeonePlaying(std::function<bool()> someonePlaying) {
    queue_.sync([&] { someonePlaying_ = std::move(someonePlaying); });
}

StreamDescription SystemAudioCapture::format() {
    return queue_.sync([this] {
        return segmentList_.empty() ? StreamDescription{} : segmentList_.front().format;
    });
}

std::string SystemAudioCapture::outputDeviceUID() {
    return queue_.sync([this] {
        return segmentList_.empty() ? std::string() : segmentList_.front().outputDeviceUID;
    });
}

int SystemAudioCapture::silentRebuilds() {
    return queue_.sync([this] { return silentRebuildCount_; });
}

void SystemAudioCapture::start(const std::filesystem::path& folder) {
    queue_.sync([&] {
        folder_ = folder;
        running_ = true;
        writeFailure_.reset();
        try {
            startSegment();
        } catch (...) {
            stopLocked();
            throw;
        }
        listener_ = true;
        lastDefaultSink_ = segmentList_.empty() ? std::string() : segmentList_.back().outputDeviceUID;

        watchForStalls(
            [this] { return segmentList_.empty() ? 0 : segmentList_.back().stats->snapshot().lastHostTime; },
            [this] { return currentWriteError(); });
        silenceWatchdog_ = std::make_unique<SilenceWatchdog>(
            queue_,
            [this]() -> std::optional<SilenceWatchdog::Segment> {
                if (segmentList_.empty()) return std::nullopt;
                return SilenceWatchdog::Segment{segmentList_.back().startHostTime,
                                                segmentList_.back().stats->snapshot()};
            },
            [this] {
                if (someonePlaying_) return someonePlaying_();
                return connection_ && otherProcessIsRunningOutput(*connection_);
            },
            [this](int strikes) {
                silentRebuildCount_ = strikes;
                triggerRestart("only zeros while another app plays (" + std::to_string(strikes) +
                               " in a row)");
            });
    });
}

void SystemAudioCapture::closeForFailure() {
    if (silenceWatchdog_) silenceWatchdog_->cancel();  // it may run this call: cancelled, not destroyed
    listener_ = false;
    teardown();
}

void SystemAudioCapture::stopLocked() {
    running_ = false;
    if (watchdog_) watchdog_->cancel();
    watchdog_.reset();
    if (silenceWatchdog_) silenceWatchdog_->cancel();
    silenceWatchdog_.reset();
    listener_ = false;
    teardown();
}

void SystemAudioCapture::startSegment() {
    if (!folder_) return;
    const std::string name = storage::segmentFileName("system", static_cast<int>(segmentList_.size()));
    const uint64_t startTime = clock_.now();
    const auto path = *folder_ / name;
    try {
        connectIfNeeded(static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK));
        PulseConnection::DeviceInfo sink;
        const std::string outputUID = createAggregateDevice(sink);
        // The monitor is requested as one channel at the device's own rate (the server
        // mixes it down), so the file always runs at the device rate.
        const auto format = StreamDescription::float32(sink.rate, 1);
        addRateListener(sink);
        openFile(path, format);
        auto segmentStats = std::make_shared<TrackStats>();
        startIOProc(format, segmentStats, sink.monitorSourceName);
        segmentList_.push_back(Segment{{name, segmentStats, startTime}, format, outputUID});
    } catch (...) {
        teardown();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw;
    }
}

std::string SystemAudioCapture::createAggregateDevice(PulseConnection::DeviceInfo& sink) {
    const auto server = connection_->serverInfo();
    if (server.defaultSinkName.empty()) {
        throw CoreAudioError("pa_context_get_server_info", PA_ERR_NOENTITY);
    }
    sink = connection_->sinkInfo(server.defaultSinkName);
    if (sink.monitorSourceName.empty()) {
        throw CoreAudioError("pa_context_get_sink_info_by_name", PA_ERR_NOENTITY);
    }
    return sink.name;
}

void SystemAudioCapture::openFile(const std::filesystem::path& path, const StreamDescription& format) {
    file_ = AsyncSegmentFile::open(path, format.sampleRate, static_cast<int>(format.channelsPerFrame));
}

void SystemAudioCapture::startIOProc(const StreamDescription& format,
                                     const std::shared_ptr<TrackStats>& segmentStats,
                                     const std::string& monitorSource) {
    if (!file_) return;
    const uint32_t channels = std::max<uint32_t>(format.channelsPerFrame, 1);
    RecordStream::Options options;
    options.name = "Quorvane Tap";
    options.source = monitorSource;
    options.rate = static_cast<uint32_t>(format.sampleRate);
    options.channels = channels;
    options.fragmentFrames = static_cast<uint32_t>(format.sampleRate / 50);  // 20 ms buffers
    auto* file = file_.get();
    const TapCounters counters{segmentStats.get(), &stats_, &clock_};
    const double rate = format.sampleRate;
    tap_ = std::make_unique<RecordStream>(
        *connection_, options, [file, counters, channels, rate](const float* samples, int64_t frames) {
            counters.countCallback();
            if (frames < 1) return;
            counters.record(samples, frames, channels, rate);
            counters.recordWrite(frames, file->write(samples, frames));
        });
    tap_->start();
}

void SystemAudioCapture::addRateListener(const PulseConnection::DeviceInfo& sink) {
    rateListener_ = sink.index;
    watchedSink_ = sink.name;
    watchedRate_ = sink.rate;
}

void SystemAudioCapture::teardown() {
    rateListener_.reset();
    if (tap_) tap_->stop();  // no callback runs after this, so the file can go
    tap_.reset();
    if (file_) file_->dispose();
    file_.reset();
}

void SystemAudioCapture::onServerEvent(pa_subscription_event_type_t type, uint32_t index) {
    if (!running_ || !connection_) return;
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER && listener_) {
        std::string defaultSink;
        try {
            defaultSink = connection_->serverInfo().defaultSinkName;
        } catch (const CoreAudioError&) {
            return;
        }
        if (defaultSink != lastDefaultSink_) {
            lastDefaultSink_ = defaultSink;
            triggerRestart("output device changed");
        }
        return;
    }
    if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_CHANGE &&
        rateListener_ && *rateListener_ == index) {
        uint32_t rate = 0;
        try {
            rate = connection_->sinkInfo(watchedSink_).rate;
        } catch (const CoreAudioError&) {
            return;
        }
        if (rate != watchedRate_) {
            watchedRate_ = rate;
            triggerRestart("device sample rate changed");
        }
    }
}

void SystemAudioCapture::closeForRestart() { teardown(); }

void SystemAudioCapture::openNextSegment() {
    startSegment();
    captureLog().notice({"system tap rebuilt: segment ", publicValue(segmentList_.size()), ", output ",
                         publicValue(segmentList_.back().outputDeviceUID)});
}

}  // namespace quorvane::capture
