#include "platform/audio/live_input.hpp"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace platform::audio {

// One client connection with its own event thread; every call below blocks until the
// server answered. Not file-local: LiveInput::Impl holds one.
class PulseConnection {
public:
    PulseConnection() {
        mainloop_ = pa_threaded_mainloop_new();
        if (!mainloop_) throw AudioInputError("Cannot create the sound server event loop");
        context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Quorvane");
        if (!context_) {
            pa_threaded_mainloop_free(mainloop_);
            throw AudioInputError("Cannot create the sound server connection");
        }
        pa_context_set_state_callback(
            context_, [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
            mainloop_);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(mainloop_) < 0) {
            std::string message = pa_strerror(pa_context_errno(context_));
            release();
            throw AudioInputError(message);
        }
        Lock lock(*this);
        for (;;) {
            pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                std::string message = pa_strerror(pa_context_errno(context_));
                lock.release();
                release();
                throw AudioInputError(message);
            }
            wait();
        }
    }
    ~PulseConnection() { release(); }
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    class Lock {
    public:
        explicit Lock(PulseConnection& owner) : owner_(&owner) { pa_threaded_mainloop_lock(owner.mainloop_); }
        ~Lock() { release(); }
        void release() {
            if (owner_) pa_threaded_mainloop_unlock(owner_->mainloop_);
            owner_ = nullptr;
        }

    private:
        PulseConnection* owner_;
    };

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    void wait() { pa_threaded_mainloop_wait(mainloop_); }
    void signal() { pa_threaded_mainloop_signal(mainloop_, 0); }
    std::string lastError() const { return pa_strerror(pa_context_errno(context_)); }

    // Runs an operation to its end; call with the lock held.
    void finish(pa_operation* operation) {
        if (!operation) throw AudioInputError(lastError());
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) wait();
        pa_operation_unref(operation);
    }

private:
    void release() {
        if (!mainloop_) return;
        pa_threaded_mainloop_lock(mainloop_);
        pa_context_disconnect(context_);
        pa_threaded_mainloop_unlock(mainloop_);
        pa_threaded_mainloop_stop(mainloop_);
        pa_context_unref(context_);
        pa_threaded_mainloop_free(mainloop_);
        mainloop_ = nullptr;
        context_ = nullptr;
    }

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
};

namespace {

struct SourceQuery {
    PulseConnection* connection;
    std::vector<InputDevice> devices;  // monitors left out
    std::optional<pa_sample_spec> spec;  // of the last source seen, monitors included
};

void collectSource(pa_context*, const pa_source_info* info, int eol, void* user) {
    auto* query = static_cast<SourceQuery*>(user);
    if (eol != 0 || !info) {
        query->connection->signal();
        return;
    }
    query->spec = info->sample_spec;
    if (info->monitor_of_sink != PA_INVALID_INDEX || info->sample_spec.channels == 0) return;
    const char* name = info->description && *info->description ? info->description : info->name;
    query->devices.push_back({info->index, name ? name : "", info->sample_spec.channels,
                              static_cast<double>(info->sample_spec.rate)});
}

}  // namespace

std::vector<InputDevice> listInputDevices() {
    PulseConnection connection;
    SourceQuery query{&connection, {}, std::nullopt};
    PulseConnection::Lock lock(connection);
    connection.finish(pa_context_get_source_info_list(connection.context(), collectSource, &query));
    return query.devices;
}

struct LiveInput::Impl {
    PulseConnection connection;
    Handler handler;
    pa_stream* stream = nullptr;
    AudioFormat format;
    std::vector<float> scratch;

    static void onRead(pa_stream* stream, size_t, void* user) {
        auto* self = static_cast<Impl*>(user);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
            // A hole (no data) is skipped.
            if (data) self->deliver(static_cast<const float*>(data), bytes);
            pa_stream_drop(stream);
        }
    }

    void deliver(const float* interleaved, size_t bytes) {
        const std::uint32_t channels = format.channelCount;
        const auto frames = static_cast<std::uint32_t>(bytes / (sizeof(float) * channels));
        if (frames == 0) return;
        PcmBuffer buffer(format, frames);
        for (std::uint32_t c = 0; c < channels; ++c) {
            float* out = buffer.channel(c);
            for (std::uint32_t i = 0; i < frames; ++i) out[i] = interleaved[i * channels + c];
        }
        buffer.setFrameLength(frames);
        if (handler) handler(buffer);
    }

    void cork(int corked) {
        PulseConnection::Lock lock(connection);
        connection.finish(pa_stream_cork(
            stream, corked, [](pa_stream*, int, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
            connection.mainloop()));
    }
};

LiveInput::LiveInput(std::optional<std::uint32_t> sourceId, std::uint32_t bufferFrames, Handler handler)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.handler = std::move(handler);
    PulseConnection::Lock lock(d.connection);

    // The source's own format, so the server converts nothing.
    SourceQuery query{&d.connection, {}, std::nullopt};
    pa_operation* lookup =
        sourceId ? pa_context_get_source_info_by_index(d.connection.context(), *sourceId, collectSource, &query)
                 : pa_context_get_source_info_by_name(d.connection.context(), "@DEFAULT_SOURCE@", collectSource, &query);
    d.connection.finish(lookup);
    if (!query.spec) throw AudioInputError(sourceId ? "No such entity" : "No default source");
    pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, query.spec->rate, query.spec->channels};
    d.format = {static_cast<double>(spec.rate), spec.channels};

    d.stream = pa_stream_new(d.connection.context(), "Quorvane microphone", &spec, nullptr);
    if (!d.stream) throw AudioInputError(d.connection.lastError());
    pa_stream_set_state_callback(
        d.stream, [](pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        d.connection.mainloop());
    pa_stream_set_read_callback(d.stream, Impl::onRead, &d);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = bufferFrames > 0 ? static_cast<std::uint32_t>(pa_frame_size(&spec) * bufferFrames)
                                           : static_cast<std::uint32_t>(-1);
    std::string device = sourceId ? std::to_string(*sourceId) : std::string();
    auto fail = [&](std::string message) {
        pa_stream_disconnect(d.stream);
        pa_stream_unref(d.stream);
        d.stream = nullptr;
        throw AudioInputError(message);
    };
    if (pa_stream_connect_record(d.stream, sourceId ? device.c_str() : nullptr, &attributes,
                                 static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0)
        fail(d.connection.lastError());
    for (;;) {
        pa_stream_state_t state = pa_stream_get_state(d.stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) fail(d.connection.lastError());
        d.connection.wait();
    }
}

LiveInput::~LiveInput() {
    Impl& d = *impl_;
    if (!d.stream) return;
    PulseConnection::Lock lock(d.connection);
    pa_stream_set_read_callback(d.stream, nullptr, nullptr);
    pa_stream_set_state_callback(d.stream, nullptr, nullptr);
    pa_stream_disconnect(d.stream);
    pa_stream_unref(d.stream);
    d.stream = nullptr;
}

AudioFormat LiveInput::format() const { return impl_->format; }
void LiveInput::pause() { impl_->cork(1); }
void LiveInput::resume() { impl_->cork(0); }

}  // namespace platform::audio
