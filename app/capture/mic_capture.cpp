#include "app/capture/mic_capture.hpp"

#include "app/capture/capture_error.hpp"
#include "app/capture/capture_log.hpp"
#include "app/capture/core_audio_error.hpp"
#include "app/capture/tap_counters.hpp"
#include "app/storage/segment_file_name.hpp"

#include <algorithm>

namespace quorvane::capture {

using diagnostics::privateValue;
using diagnostics::publicValue;

namespace {

constexpr uint32_t tapFrames = 4096;

}  // namespace

MicCapture::MicCapture(Clock& clock)
    : SegmentedTrack(clock, "app.quorvane.capture.mic", "mic", "mic restart"), engine_(std::make_unique<Engine>()) {}

MicCapture::~MicCapture() {
    stop();
    queue_.shutdown();
    connection_.reset();
}

std::optional<platform::audio::AudioFormat> MicCapture::format() {
    return queue_.sync([this]() -> std::optional<platform::audio::AudioFormat> {
        if (segmentList_.empty()) return std::nullopt;
        const auto& first = segmentList_.front();
        return first.writer->format().value_or(first.expectedFormat);
    });
}

void MicCapture::start(const std::filesystem::path& folder) {
    queue_.sync([&] {
        folder_ = folder;
        running_ = true;
        writeFailure_.reset();
        replaceEngine();
        try {
            startSegment();
        } catch (const std::exception& first) {
            captureLog().error({"mic start failed, retrying once: ", publicValue(std::string(first.what()))});
            closeSegment();
            clock_.sleep(0.5);
            try {
                startSegment();
            } catch (...) {
                stopLocked();
                throw;
            }
        }
        watchForStalls(
            [this]() -> uint64_t {
                if (segmentList_.empty()) return 0;
                const auto& last = segmentList_.back();
                return std::max(last.startHostTime, last.stats->snapshot().lastHostTime);
            },
            [this] { return currentWriteError(); });
    });
}

void MicCapture::closeForFailure() {
    observer_ = false;
    closeSegment();
}

void MicCapture::replaceEngine() {
    observer_ = false;
    retiredEngines_.push_back(std::move(engine_));
    engine_ = std::make_unique<Engine>();
    observer_ = true;
}

void MicCapture::startSegment() {
    if (!folder_) return;
    connectIfNeeded(static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE));
    PulseConnection::DeviceInfo source;
    try {
        const auto server = connection_->serverInfo();
        if (server.defaultSourceName.empty()) throw CaptureError::noInputDevice();
        source = connection_->sourceInfo(server.defaultSourceName);
    } catch (const CoreAudioError&) {
        throw CaptureError::noInputDevice();
    }
    if (source.isMonitor || source.rate == 0 || source.channels == 0) throw CaptureError::noInputDevice();
    const platform::audio::AudioFormat format{static_cast<double>(source.rate), source.channels};

    const std::string name = storage::segmentFileName("mic", static_cast<int>(segmentList_.size()));
    auto writer = std::make_shared<SegmentWriter>(*folder_ / name);
    auto segmentStats = std::make_shared<TrackStats>();

    RecordStream::Options options;
    options.name = "Quorvane Microphone";
    options.source = source.name;
    options.rate = source.rate;
    options.channels = source.channels;
    options.fragmentFrames = tapFrames;
    const TapCounters counters{segmentStats.get(), &stats_, &clock_};
    auto* output = writer.get();
    engine_->stream = std::make_unique<RecordStream>(
        *connection_, options, [counters, output, format](const float* samples, int64_t frames) {
            counters.countCallback();
            counters.record(samples, frames, format.channelCount, format.sampleRate);
            if (const auto status = output->write(samples, frames, format)) counters.recordWrite(frames, *status);
        });
    try {
        engine_->stream->start();
    } catch (...) {
        engine_->stream.reset();
        writer->close();
        std::error_code ignored;
        std::filesystem::remove(writer->url(), ignored);
        throw;
    }
    engine_->source = source.name;
    engine_->sourceIndex = source.index;
    engine_->format = format;
    segmentList_.push_back(Segment{{name, segmentStats, clock_.now()}, writer, format});
}

void MicCapture::closeSegment() {
    if (engine_ && engine_->stream) engine_->stream->stop();  // no tap callback after this
    if (!segmentList_.empty()) segmentList_.back().writer->close();
}

void MicCapture::stopLocked() {
    running_ = false;
    if (watchdog_) watchdog_->cancel();
    watchdog_.reset();
    observer_ = false;
    closeSegment();
    retiredEngines_.clear();
}

void MicCapture::onServerEvent(pa_subscription_event_type_t type, uint32_t index) {
    if (!running_ || !observer_ || !connection_ || !engine_ || engine_->source.empty()) return;
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    bool changed = false;
    try {
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            changed = connection_->serverInfo().defaultSourceName != engine_->source;
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && index == engine_->sourceIndex) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
                changed = true;
            } else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
                const auto info = connection_->sourceInfo(engine_->source);
                changed = info.rate != engine_->format.sampleRate || info.channels != engine_->format.channelCount;
            }
        }
    } catch (const CoreAudioError&) {
        changed = true;  // our device can no longer be read: it is gone
    }
    if (changed) triggerRestart("configuration change");
}

void MicCapture::closeForRestart() {
    closeSegment();
    replaceEngine();
}

void MicCapture::openNextSegment() {
    startSegment();
    const auto& last = segmentList_.back();
    const double rate = last.writer->format().value_or(last.expectedFormat).sampleRate;
    captureLog().notice(
        {"mic restarted: segment ", publicValue(segmentList_.size()), " at ", privateValue(rate), " Hz"});
}

}  // namespace quorvane::capture
