#include "app/postprocess/player/pulse_player.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>

#include "platform/audio/audio_file.hpp"

namespace quorvane::postprocess {

namespace {

constexpr std::uint32_t chunkFrames = 2048;
constexpr double bufferSeconds = 0.1;  // what the server holds ahead: the delay of a pause

struct StreamCloser {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using Stream = std::unique_ptr<pa_simple, StreamCloser>;

}  // namespace

struct PulsePlayer::Shared {
    MainQueue mainQueue;

    // Main thread only.
    std::map<ObserverToken, TimeObserver> observers;
    ObserverToken nextToken = 1;

    // Between the main thread and the worker.
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    bool wantPlaying = false;
    std::optional<double> seekTarget;
    std::vector<DurationCompletion> durationRequests;
    std::atomic<bool> playing = false;
    std::atomic<double> interval = 0.25;

    // From the worker: hands the time to every observer on the main thread.
    static void report(const std::shared_ptr<Shared>& shared, double seconds) {
        std::weak_ptr<Shared> weak = shared;
        shared->mainQueue([weak, seconds] {
            auto self = weak.lock();
            if (!self) return;
            std::vector<TimeObserver> current;
            for (const auto& [token, observer] : self->observers) current.push_back(observer);
            for (const auto& observer : current) observer(seconds);
        });
    }
};

PulsePlayer::PulsePlayer(std::filesystem::path file, MainQueue mainQueue) : shared_(std::make_shared<Shared>()) {
    shared_->mainQueue = std::move(mainQueue);
    worker_ = std::thread([this, file = std::move(file)] { run(file); });
}

PulsePlayer::~PulsePlayer() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->quit = true;
    }
    shared_->wake.notify_all();
    worker_.join();
    shared_->observers.clear();
}

void PulsePlayer::play() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->wantPlaying = true;
        shared_->playing = true;
    }
    shared_->wake.notify_all();
}

void PulsePlayer::pause() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->wantPlaying = false;
        shared_->playing = false;
    }
    shared_->wake.notify_all();
}

Player::TimeControlStatus PulsePlayer::timeControlStatus() const {
    return shared_->playing ? TimeControlStatus::playing : TimeControlStatus::paused;
}

void PulsePlayer::seek(double seconds) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->seekTarget = seconds;
    }
    shared_->wake.notify_all();
}

Player::ObserverToken PulsePlayer::addPeriodicTimeObserver(double interval, TimeObserver observer) {
    if (interval > 0) shared_->interval = std::min(interval, shared_->interval.load());
    shared_->observers.emplace(shared_->nextToken, std::move(observer));
    return shared_->nextToken++;
}

void PulsePlayer::removeTimeObserver(ObserverToken token) { shared_->observers.erase(token); }

void PulsePlayer::loadDuration(DurationCompletion completion) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->durationRequests.push_back(std::move(completion));
    }
    shared_->wake.notify_all();
}

void PulsePlayer::run(std::filesystem::path path) {
    const std::shared_ptr<Shared> shared = shared_;
    std::optional<platform::audio::AudioFile> file;
    try {
        file.emplace(path.string());
    } catch (const platform::audio::AudioFileError&) {
        // No item: no length, and play ends at once.
    }
    const double rate = file ? file->format().sampleRate : 48000;
    const std::uint32_t channels = file ? file->format().channelCount : 1;
    std::optional<platform::audio::PcmBuffer> chunk;
    if (file) chunk.emplace(file->format(), chunkFrames);
    std::vector<float> interleaved(static_cast<std::size_t>(chunkFrames) * channels);

    Stream stream;
    bool streaming = false;    // writing to the server since the last start
    std::int64_t base = 0;     // file frame at which `written` started counting
    std::int64_t written = 0;  // frames handed to the server since then
    double lastReport = -1;

    // The decoder may deliver the encoder's padding past the stated length; the time shown
    // never goes beyond the length.
    const std::int64_t length = file ? file->length() : 0;
    auto withinLength = [&](std::int64_t frame) { return length > 0 ? std::min(frame, length) : frame; };
    auto heardFrame = [&] {
        pa_usec_t latency = 0;
        int error = 0;
        if (stream) latency = pa_simple_get_latency(stream.get(), &error);
        const auto delay = static_cast<std::int64_t>(static_cast<double>(latency) * rate / 1e6);
        return withinLength(base + std::max<std::int64_t>(0, written - delay));
    };
    auto restartAt = [&](std::int64_t frame) {
        if (stream) {
            int error = 0;
            pa_simple_flush(stream.get(), &error);
        }
        base = frame;
        written = 0;
        if (file) file->setFramePosition(frame);
    };
    auto stopPlaying = [&](double seconds) {
        {
            std::lock_guard lock(shared->mutex);
            shared->wantPlaying = false;
            shared->playing = false;
        }
        streaming = false;
        Shared::report(shared, seconds);
    };

    for (;;) {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait(lock, [&] {
            return shared->quit || shared->wantPlaying || shared->seekTarget || !shared->durationRequests.empty() ||
                   streaming;
        });
        if (shared->quit) break;
        auto requests = std::move(shared->durationRequests);
        shared->durationRequests.clear();
        std::optional<double> target = std::exchange(shared->seekTarget, std::nullopt);
        const bool wantPlaying = shared->wantPlaying;
        lock.unlock();

        for (auto& completion : requests) {
            std::optional<double> seconds;
            if (file) seconds = static_cast<double>(length) / rate;
            shared->mainQueue([weak = std::weak_ptr<Shared>(shared), completion = std::move(completion), seconds] {
                if (weak.lock()) completion(seconds);
            });
        }
        if (target) {
            const auto frame = std::clamp<std::int64_t>(std::llround(std::max(*target, 0.0) * rate), 0, length);
            restartAt(frame);
            lastReport = static_cast<double>(frame) / rate;
            Shared::report(shared, lastReport);
            continue;
        }
        if (!wantPlaying) {
            if (streaming) {  // paused: keep the place that was heard
                const std::int64_t frame = heardFrame();
                restartAt(frame);
                stopPlaying(static_cast<double>(frame) / rate);
            }
            continue;
        }
        if (!file) {
            stopPlaying(0);
            continue;
        }
        if (!stream) {
            pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate), static_cast<std::uint8_t>(channels)};
            pa_buffer_attr attributes{};
            attributes.maxlength = static_cast<std::uint32_t>(-1);
            attributes.tlength = static_cast<std::uint32_t>(bufferSeconds * rate) * channels * sizeof(float);
            attributes.prebuf = static_cast<std::uint32_t>(-1);
            attributes.minreq = static_cast<std::uint32_t>(-1);
            attributes.fragsize = static_cast<std::uint32_t>(-1);
            int error = 0;
            stream.reset(pa_simple_new(nullptr, "Quorvane", PA_STREAM_PLAYBACK, nullptr, "Recording mix", &spec,
                                       nullptr, &attributes, &error));
            if (!stream) {
                stopPlaying(static_cast<double>(withinLength(base + written)) / rate);
                continue;
            }
        }
        if (!streaming) {
            streaming = true;
            lastReport = static_cast<double>(heardFrame()) / rate;
            Shared::report(shared, lastReport);
        }

        std::uint32_t frames = 0;
        try {
            frames = file->read(*chunk, chunkFrames);
        } catch (const platform::audio::AudioFileError&) {
            frames = 0;  // a damaged stream ends playback here
        }
        int error = 0;
        if (frames == 0) {
            pa_simple_drain(stream.get(), &error);
            stopPlaying(static_cast<double>(withinLength(base + written)) / rate);
            continue;
        }
        for (std::uint32_t i = 0; i < frames; ++i)
            for (std::uint32_t c = 0; c < channels; ++c) interleaved[i * channels + c] = chunk->channel(c)[i];
        if (pa_simple_write(stream.get(), interleaved.data(), static_cast<std::size_t>(frames) * channels * sizeof(float),
                            &error) < 0) {
            stream.reset();
            stopPlaying(static_cast<double>(heardFrame()) / rate);
            continue;
        }
        written += frames;
        const double now = static_cast<double>(heardFrame()) / rate;
        if (now - lastReport >= shared->interval) {
            lastReport = now;
            Shared::report(shared, now);
        }
    }
}

}  // namespace quorvane::postprocess
