#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/capture/pulse_connection.hpp"
#include "app/mute/mic_mute_backend.hpp"

namespace quorvane::mute {

// The mute back end over the sound server: every source that is not the monitor
// of a sink is an input device, with its name as uid (restore records outlive
// the process, source indexes do not) and its description as name. Every source
// has a mute switch, so devices always have the `mute` control here.
//
// Main thread only, and it never keeps that thread waiting long on the server: a
// call that finds no connection starts one and waits for it `connectWait` at
// most; one that takes longer goes on in the background (calls meanwhile fail at
// once, as without a server) and the observer hears of it once it is up. Each
// query waits `replyWait` at most; a server that did not answer in time is
// dropped. Server events arrive on the connection's thread and are posted to the
// main thread's event loop. A lost server connection is made again on the next call.
class PulseMicBackend : public MicMuteBackend {
public:
    static constexpr std::chrono::milliseconds connectWait{500};
    static constexpr std::chrono::milliseconds replyWait{2000};

    PulseMicBackend();
    ~PulseMicBackend() override;
    PulseMicBackend(const PulseMicBackend&) = delete;
    PulseMicBackend& operator=(const PulseMicBackend&) = delete;

    std::vector<InputDevice> inputDevices() override;
    void setMuted(bool muted, const std::string& uid) override;
    void setVolume(float volume, const std::string& uid) override;
    void observe(std::function<void()> onChange) override;

private:
    // The live connection, made (again) when there is none; throws CoreAudioError,
    // "pa_context_connect" while an attempt is still under way.
    capture::PulseConnection& connection();
    // The connection that is up, after connected().
    capture::PulseConnection& ready();
    // A connection that came up: subscribes the observer once, and tells it when it
    // found none before.
    void connected();
    // A query the server let time out: the connection is given up for a new one.
    void forgetIfStalled(const capture::CoreAudioError& error);
    // The non-monitor sources; a failed read gives none.
    std::vector<capture::PulseConnection::DeviceInfo> inputSources();
    capture::PulseConnection::DeviceInfo device(const std::string& uid);
    void subscribe();
    void syncDeviceListeners();
    void deliver(unsigned facility, unsigned kind, uint32_t index);

    std::function<void()> onChange_;
    std::set<uint32_t> registered_;  // the input sources whose changes are reported
    bool subscribed_ = false;        // of the current connection
    bool announce_ = false;          // the observer hears of the connection once it is up
    // Receives the posted server events; destroyed after the connection, which
    // drops events still queued for it.
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<capture::PulseConnection> connection_;
};

}  // namespace quorvane::mute
