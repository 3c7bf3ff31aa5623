#include "app/capture/record_stream.hpp"

#include "app/capture/core_audio_error.hpp"

#include <pulse/error.h>

namespace quorvane::capture {

RecordStream::RecordStream(PulseConnection& connection, Options options, ReadHandler onRead)
    : connection_(connection), options_(std::move(options)), onRead_(std::move(onRead)) {}

RecordStream::~RecordStream() { stop(); }

void RecordStream::start() {
    PulseLock lock(connection_.mainloop());
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = options_.rate;
    spec.channels = static_cast<uint8_t>(options_.channels);
    if (!pa_sample_spec_valid(&spec)) throw CoreAudioError("pa_stream_new", PA_ERR_INVALID);
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream_ = pa_stream_new(connection_.context(), options_.name.c_str(), &spec, &map);
    if (!stream_) throw CoreAudioError("pa_stream_new", connection_.lastError());

    pa_stream_set_state_callback(
        stream_,
        [](pa_stream*, void* user) {
            pa_threaded_mainloop_signal(static_cast<RecordStream*>(user)->connection_.mainloop(), 0);
        },
        this);
    pa_stream_set_read_callback(stream_, &RecordStream::onReadable, this);

    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = options_.fragmentFrames > 0
                              ? options_.fragmentFrames * options_.channels * sizeof(float)
                              : static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, options_.source.c_str(), &attributes, flags) < 0) {
        const int error = connection_.lastError();
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        throw CoreAudioError("pa_stream_connect_record", error);
    }
    for (;;) {
        const auto state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) return;
        if (!PA_STREAM_IS_GOOD(state)) {
            const int error = connection_.lastError();
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_unref(stream_);
            stream_ = nullptr;
            throw CoreAudioError("pa_stream_connect_record", error != 0 ? error : PA_ERR_UNKNOWN);
        }
        pa_threaded_mainloop_wait(connection_.mainloop());
    }
}

void RecordStream::onReadable(pa_stream* stream, size_t, void* user) {
    auto* self = static_cast<RecordStream*>(user);
    const size_t frameBytes = sizeof(float) * self->options_.channels;
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        if (data) self->onRead_(static_cast<const float*>(data), static_cast<int64_t>(bytes / frameBytes));
        pa_stream_drop(stream);
    }
}

void RecordStream::stop() noexcept {
    if (!stream_) return;
    PulseLock lock(connection_.mainloop());
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

}  // namespace quorvane::capture
