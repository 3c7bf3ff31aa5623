#include "app/capture/pulse_connection.hpp"

#include "app/capture/core_audio_error.hpp"

#include <cstdlib>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/volume.h>
#include <unistd.h>

namespace quorvane::capture {
namespace {

struct Query {
    explicit Query(pa_threaded_mainloop* loop) : mainloop(loop) {}
    pa_threaded_mainloop* mainloop;
    bool found = false;
    PulseConnection::ServerInfo server;
    PulseConnection::DeviceInfo device;
    bool succeeded = false;
};

void signal(Query* query) { pa_threaded_mainloop_signal(query->mainloop, 0); }

// What a sink and a source report alike.
template <typename Info>
PulseConnection::DeviceInfo deviceDetails(const Info& info) {
    PulseConnection::DeviceInfo device;
    device.index = info.index;
    device.name = info.name ? info.name : "";
    device.rate = info.sample_spec.rate;
    device.channels = info.sample_spec.channels;
    return device;
}

PulseConnection::DeviceInfo sourceDetails(const pa_source_info& info) {
    auto device = deviceDetails(info);
    device.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    device.description = info.description ? info.description : "";
    device.muted = info.mute != 0;
    return device;
}

PulseConnection::DeviceInfo sinkDetails(const pa_sink_info& info) {
    auto device = deviceDetails(info);
    device.monitorSourceName = info.monitor_source_name ? info.monitor_source_name : "";
    return device;
}

PulseConnection::SinkInput sinkInputDetails(const pa_sink_input_info& info) {
    PulseConnection::SinkInput input;
    input.index = info.index;
    input.corked = info.corked != 0;
    if (const char* pid = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID)) {
        char* end = nullptr;
        const long value = std::strtol(pid, &end, 10);
        if (end != pid && *end == '\0') input.processId = static_cast<pid_t>(value);
    }
    return input;
}

// A time limit for a wait under the event-thread lock: the event thread marks the
// time as up and wakes the waiter. The timer goes with the object.
class Deadline {
public:
    Deadline(pa_context* context, pa_threaded_mainloop* mainloop, std::optional<std::chrono::milliseconds> timeout)
        : mainloop_(mainloop) {
        if (!timeout) return;
        const auto microseconds = static_cast<pa_usec_t>(std::chrono::microseconds(*timeout).count());
        timer_ = pa_context_rttime_new(
            context, pa_rtclock_now() + microseconds,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
                auto* reached = static_cast<Deadline*>(user);
                reached->passed_ = true;
                pa_threaded_mainloop_signal(reached->mainloop_, 0);
            },
            this);
    }
    ~Deadline() {
        if (timer_) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    bool passed() const { return passed_; }

private:
    pa_threaded_mainloop* mainloop_;
    pa_time_event* timer_ = nullptr;
    bool passed_ = false;
};

}  // namespace

PulseConnection::PulseConnection() {
    mainloop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Quorvane");
    pa_context_set_state_callback(context_, stateChanged, this);
    pa_threaded_mainloop_start(mainloop_);
}

void PulseConnection::stateChanged(pa_context* context, void* user) {
    auto* self = static_cast<PulseConnection*>(user);
    pa_threaded_mainloop_signal(self->mainloop_, 0);
    const auto state = pa_context_get_state(context);
    const bool settled = state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    if (settled && self->stateHandler_) self->stateHandler_();
}

PulseConnection::~PulseConnection() {
    {
        PulseLock lock(mainloop_);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_set_state_callback(context_, nullptr, nullptr);
        stateHandler_ = nullptr;
        pa_context_disconnect(context_);
    }
    pa_threaded_mainloop_stop(mainloop_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(mainloop_);
}

int PulseConnection::lastError() const { return pa_context_errno(context_); }

void PulseConnection::connect(std::optional<std::chrono::milliseconds> timeout) {
    startConnecting();
    if (awaitConnection(timeout)) return;
    {
        PulseLock lock(mainloop_);
        pa_context_disconnect(context_);
    }
    throw CoreAudioError("pa_context_connect", PA_ERR_TIMEOUT);
}

void PulseConnection::startConnecting() {
    PulseLock lock(mainloop_);
    if (pa_context_get_state(context_) != PA_CONTEXT_UNCONNECTED) return;
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw CoreAudioError("pa_context_connect", pa_context_errno(context_));
    }
}

bool PulseConnection::awaitConnection(std::optional<std::chrono::milliseconds> timeout) {
    PulseLock lock(mainloop_);
    const Deadline deadline(context_, mainloop_, timeout);
    for (;;) {
        const auto state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            const int error = pa_context_errno(context_);
            throw CoreAudioError("pa_context_connect", error != 0 ? error : PA_ERR_CONNECTIONREFUSED);
        }
        if (deadline.passed()) return false;
        pa_threaded_mainloop_wait(mainloop_);
    }
}

bool PulseConnection::isConnecting() const {
    PulseLock lock(mainloop_);
    const auto state = pa_context_get_state(context_);
    return PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY;
}

void PulseConnection::setStateHandler(std::function<void()> handler) {
    PulseLock lock(mainloop_);
    stateHandler_ = std::move(handler);
}

void PulseConnection::setReplyTimeout(std::optional<std::chrono::milliseconds> timeout) {
    PulseLock lock(mainloop_);
    replyTimeout_ = timeout;
}

// Called with the lock held.
void PulseConnection::waitFor(pa_operation* operation, const char* call) {
    if (!operation) throw CoreAudioError(call, pa_context_errno(context_));
    const Deadline deadline(context_, mainloop_, replyTimeout_);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        if (deadline.passed()) {
            // Its answer, should it still come, reaches no callback.
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
            throw CoreAudioError(call, PA_ERR_TIMEOUT);
        }
        pa_threaded_mainloop_wait(mainloop_);
    }
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    if (!done) throw CoreAudioError(call, pa_context_errno(context_));
}

PulseConnection::ServerInfo PulseConnection::serverInfo() {
    PulseLock lock(mainloop_);
    Query query(mainloop_);
    auto* operation = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* user) {
            auto* q = static_cast<Query*>(user);
            if (info) {
                q->found = true;
                q->server.defaultSinkName = info->default_sink_name ? info->default_sink_name : "";
                q->server.defaultSourceName = info->default_source_name ? info->default_source_name : "";
            }
            signal(q);
        },
        &query);
    waitFor(operation, "pa_context_get_server_info");
    if (!query.found) throw CoreAudioError("pa_context_get_server_info", PA_ERR_NOENTITY);
    return query.server;
}

template <typename Info, PulseConnection::DeviceInfo (*details)(const Info&)>
PulseConnection::DeviceInfo PulseConnection::deviceNamed(const std::string& name, DeviceLookup<Info> lookup,
                                                         const char* call) {
    PulseLock lock(mainloop_);
    Query query(mainloop_);
    auto* operation = lookup(
        context_, name.c_str(),
        [](pa_context*, const Info* info, int eol, void* user) {
            auto* q = static_cast<Query*>(user);
            if (info && eol == 0) {
                q->found = true;
                q->device = details(*info);
            }
            if (eol != 0) signal(q);
        },
        &query);
    waitFor(operation, call);
    if (!query.found) throw CoreAudioError(call, PA_ERR_NOENTITY);
    return query.device;
}

PulseConnection::DeviceInfo PulseConnection::sinkInfo(const std::string& name) {
    return deviceNamed<pa_sink_info, sinkDetails>(name, pa_context_get_sink_info_by_name,
                                                  "pa_context_get_sink_info_by_name");
}

PulseConnection::DeviceInfo PulseConnection::sourceInfo(const std::string& name) {
    return deviceNamed<pa_source_info, sourceDetails>(name, pa_context_get_source_info_by_name,
                                                      "pa_context_get_source_info_by_name");
}

template <typename Info, typename Item, Item (*details)(const Info&)>
std::vector<Item> PulseConnection::listed(ListLookup<Info> lookup, const char* call) {
    struct Listing {
        pa_threaded_mainloop* mainloop;
        std::vector<Item> items;
    } listing{mainloop_, {}};
    PulseLock lock(mainloop_);
    auto* operation = lookup(
        context_,
        [](pa_context*, const Info* info, int eol, void* user) {
            auto* l = static_cast<Listing*>(user);
            if (info && eol == 0) l->items.push_back(details(*info));
            if (eol != 0) pa_threaded_mainloop_signal(l->mainloop, 0);
        },
        &listing);
    waitFor(operation, call);
    return std::move(listing.items);
}

std::vector<PulseConnection::SinkInput> PulseConnection::sinkInputs() {
    return listed<pa_sink_input_info, SinkInput, sinkInputDetails>(pa_context_get_sink_input_info_list,
                                                                   "pa_context_get_sink_input_info_list");
}

std::vector<PulseConnection::DeviceInfo> PulseConnection::sources() {
    return listed<pa_source_info, DeviceInfo, sourceDetails>(pa_context_get_source_info_list,
                                                             "pa_context_get_source_info_list");
}

namespace {

void signalSuccess(pa_context*, int success, void* user) {
    auto* q = static_cast<Query*>(user);
    q->succeeded = success != 0;
    signal(q);
}

}  // namespace

void PulseConnection::setSourceMute(const std::string& name, bool muted) {
    PulseLock lock(mainloop_);
    Query query(mainloop_);
    waitFor(pa_context_set_source_mute_by_name(context_, name.c_str(), muted ? 1 : 0, signalSuccess, &query),
            "pa_context_set_source_mute_by_name");
    if (!query.succeeded) throw CoreAudioError("pa_context_set_source_mute_by_name", pa_context_errno(context_));
}

void PulseConnection::setSourceVolume(const std::string& name, uint32_t channels, float linear) {
    if (channels == 0 || channels > PA_CHANNELS_MAX) {
        throw CoreAudioError("pa_context_set_source_volume_by_name", PA_ERR_INVALID);
    }
    pa_cvolume volume;
    pa_cvolume_set(&volume, channels, pa_sw_volume_from_linear(linear));
    PulseLock lock(mainloop_);
    Query query(mainloop_);
    waitFor(pa_context_set_source_volume_by_name(context_, name.c_str(), &volume, signalSuccess, &query),
            "pa_context_set_source_volume_by_name");
    if (!query.succeeded) throw CoreAudioError("pa_context_set_source_volume_by_name", pa_context_errno(context_));
}

bool PulseConnection::isConnected() const {
    PulseLock lock(mainloop_);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void PulseConnection::subscribe(pa_subscription_mask_t mask, EventHandler handler) {
    PulseLock lock(mainloop_);
    handler_ = std::move(handler);
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context*, pa_subscription_event_type_t type, uint32_t index, void* user) {
            auto* self = static_cast<PulseConnection*>(user);
            if (self->handler_) self->handler_(type, index);
        },
        this);
    Query query(mainloop_);
    auto* operation = pa_context_subscribe(
        context_, mask, [](pa_context*, int, void* user) { signal(static_cast<Query*>(user)); },
        &query);
    waitFor(operation, "pa_context_subscribe");
}

void PulseConnection::unsubscribe() {
    PulseLock lock(mainloop_);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    handler_ = nullptr;
}

void connectIfNeeded(std::unique_ptr<PulseConnection>& connection, pa_subscription_mask_t mask,
                     PulseConnection::EventHandler handler) {
    if (connection && pa_context_get_state(connection->context()) == PA_CONTEXT_READY) return;
    connection.reset();
    auto fresh = std::make_unique<PulseConnection>();
    fresh->connect();
    fresh->subscribe(mask, std::move(handler));
    connection = std::move(fresh);
}

bool otherProcessIsRunningOutput(PulseConnection& connection) noexcept {
    try {
        const pid_t own = getpid();
        for (const auto& input : connection.sinkInputs()) {
            if (input.corked) continue;
            if (input.processId.value_or(own) != own) return true;
        }
    } catch (...) {
        // A query that fails only means nobody is known to be playing.
    }
    return false;
}

}  // namespace quorvane::capture
