#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace quorvane::capture {

// One client connection to the sound server ("Quorvane"), with its own event
// thread. Every query blocks until the server answered, so the captures' control
// queues stay synchronous. Failures throw CoreAudioError naming the call.
class PulseConnection {
public:
    struct ServerInfo {
        std::string defaultSinkName;
        std::string defaultSourceName;
    };
    struct DeviceInfo {
        uint32_t index = 0;
        std::string name;
        uint32_t rate = 0;
        uint32_t channels = 0;
        std::string monitorSourceName;  // sinks only
        bool isMonitor = false;         // sources only: the monitor of a sink
        std::string description;        // sources only: the name shown to people
        bool muted = false;             // sources only
    };
    struct SinkInput {
        uint32_t index = 0;
        bool corked = false;
        std::optional<pid_t> processId;
    };
    // Runs on the connection's event thread; must not call back into the connection.
    using EventHandler = std::function<void(pa_subscription_event_type_t type, uint32_t index)>;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects to the server named by PULSE_SERVER or the default one; never spawns one.
    // With a time-out, a server that has not let the client in by then counts as
    // unreachable: CoreAudioError "pa_context_connect" with PA_ERR_TIMEOUT.
    void connect(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // The same in two steps, for a caller that must not wait: starts connecting
    // (nothing when connected or connecting already) and returns at once; throws
    // CoreAudioError when the attempt cannot even start.
    void startConnecting();
    // Waits up to `timeout` (none: without limit) for the attempt: true once
    // connected, false while it still goes on (it is not given up);
    // CoreAudioError "pa_context_connect" when it failed or none was started.
    bool awaitConnection(std::optional<std::chrono::milliseconds> timeout);
    // Whether an attempt is under way: neither connected nor failed yet.
    bool isConnecting() const;
    // Runs on the event thread each time the connection comes up or fails (an
    // attempt that ends, a server that goes away). Set before connecting; it must
    // not call back into the connection.
    void setStateHandler(std::function<void()> handler);
    // Every later query waits at most this long for the server's answer, then
    // throws CoreAudioError naming the query with PA_ERR_TIMEOUT (none: as long
    // as the sound library itself waits).
    void setReplyTimeout(std::optional<std::chrono::milliseconds> timeout);
    ServerInfo serverInfo();
    DeviceInfo sinkInfo(const std::string& name);
    DeviceInfo sourceInfo(const std::string& name);
    std::vector<SinkInput> sinkInputs();
    // Every source (monitors included) in the server's order.
    std::vector<DeviceInfo> sources();
    // Mute, or volume as a linear factor on every channel, of the source with this name.
    void setSourceMute(const std::string& name, bool muted);
    void setSourceVolume(const std::string& name, uint32_t channels, float linear);
    // Whether the connection is up (false before connect() and after the server went away).
    bool isConnected() const;
    // Starts delivering server events of the given facilities to the handler.
    void subscribe(pa_subscription_mask_t mask, EventHandler handler);
    // Stops event delivery; after it returns the handler is never called again.
    void unsubscribe();

    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    pa_context* context() const { return context_; }
    int lastError() const;

private:
    void waitFor(pa_operation* operation, const char* call);
    // A lookup by name, and the one device it reports (read by `details`), or CoreAudioError
    // `call` when it reports none.
    template <typename Info>
    using DeviceLookup = pa_operation* (*)(pa_context*, const char*, void (*)(pa_context*, const Info*, int, void*),
                                           void*);
    template <typename Info, DeviceInfo (*details)(const Info&)>
    DeviceInfo deviceNamed(const std::string& name, DeviceLookup<Info> lookup, const char* call);
    // A listing, each item it reports read by `details`.
    template <typename Info>
    using ListLookup = pa_operation* (*)(pa_context*, void (*)(pa_context*, const Info*, int, void*), void*);
    template <typename Info, typename Item, Item (*details)(const Info&)>
    std::vector<Item> listed(ListLookup<Info> lookup, const char* call);
    static void stateChanged(pa_context* context, void* user);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    EventHandler handler_;
    std::function<void()> stateHandler_;  // under the event-thread lock
    std::optional<std::chrono::milliseconds> replyTimeout_;
};

// Holds the connection's event-thread lock for a scope.
class PulseLock {
public:
    explicit PulseLock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) {
        pa_threaded_mainloop_lock(mainloop_);
    }
    ~PulseLock() { pa_threaded_mainloop_unlock(mainloop_); }
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

private:
    pa_threaded_mainloop* mainloop_;
};

// Keeps `connection` usable: a missing one, or one the server dropped (it
// restarted), is replaced by a new connection that delivers the events of
// `mask` to `handler`. Throws CoreAudioError when the server cannot be reached.
void connectIfNeeded(std::unique_ptr<PulseConnection>& connection, pa_subscription_mask_t mask,
                     PulseConnection::EventHandler handler);

// Whether a program other than this one is playing sound: an uncorked playback
// stream whose process id differs from ours (a stream without one counts as ours).
// Any failure counts as "no"; never throws.
bool otherProcessIsRunningOutput(PulseConnection& connection) noexcept;

}  // namespace quorvane::capture
