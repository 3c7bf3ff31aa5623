#include "app/mute/pulse_mic_backend.hpp"

#include <QMetaObject>
#include <pulse/error.h>

namespace quorvane::mute {

PulseMicBackend::PulseMicBackend() : receiver_(std::make_unique<QObject>()) {}

PulseMicBackend::~PulseMicBackend() {
    connection_.reset();  // no event is delivered after this
}

capture::PulseConnection& PulseMicBackend::connection() {
    if (connection_ && connection_->isConnected()) return *connection_;
    const bool reconnecting = connection_ != nullptr;
    connection_.reset();
    auto fresh = std::make_unique<capture::PulseConnection>();
    fresh->connect();
    connection_ = std::move(fresh);
    if (onChange_) {
        subscribe();
        // A server that came back may have other devices and states: let the observer look.
        if (reconnecting) QMetaObject::invokeMethod(receiver_.get(), [this] { if (onChange_) onChange_(); }, Qt::QueuedConnection);
    }
    return *connection_;
}

std::vector<capture::PulseConnection::DeviceInfo> PulseMicBackend::inputSources() {
    std::vector<capture::PulseConnection::DeviceInfo> inputs;
    try {
        for (auto& source : connection().sources()) {
            if (!source.isMonitor) inputs.push_back(std::move(source));
        }
    } catch (const capture::CoreAudioError&) {
        return {};
    }
    return inputs;
}

std::vector<InputDevice> PulseMicBackend::inputDevices() {
    std::vector<InputDevice> devices;
    for (const auto& source : inputSources()) {
        devices.push_back(InputDevice{.uid = source.name,
                                      .name = source.description.empty() ? "Unknown" : source.description,
                                      .control = InputDevice::Control::mute,
                                      .muted = source.muted,
                                      .volume = std::nullopt});
    }
    return devices;
}

capture::PulseConnection::DeviceInfo PulseMicBackend::device(const std::string& uid) {
    connection();  // a server that cannot be reached is that error, not an unknown device
    const auto sources = inputSources();
    for (const auto& source : sources) {
        if (source.name == uid) return source;
    }
    for (const auto& source : sources) {
        if (source.description == uid) return source;
    }
    throw inputDeviceNotFound(uid);
}

void PulseMicBackend::setMuted(bool muted, const std::string& uid) {
    const auto source = device(uid);
    connection().setSourceMute(source.name, muted);
}

void PulseMicBackend::setVolume(float volume, const std::string& uid) {
    const auto source = device(uid);
    connection().setSourceVolume(source.name, source.channels, volume);
}

void PulseMicBackend::observe(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    try {
        if (connection_ && connection_->isConnected()) {
            subscribe();
        } else {
            connection();  // subscribes once connected
        }
    } catch (const capture::CoreAudioError&) {
        // No server now: the next call connects and subscribes.
    }
}

void PulseMicBackend::subscribe() {
    connection_->subscribe(PA_SUBSCRIPTION_MASK_SOURCE, [this](pa_subscription_event_type_t type, uint32_t index) {
        const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        QMetaObject::invokeMethod(
            receiver_.get(), [this, facility, kind, index] { deliver(facility, kind, index); },
            Qt::QueuedConnection);
    });
    syncDeviceListeners();
}

void PulseMicBackend::syncDeviceListeners() {
    registered_.clear();
    for (const auto& source : inputSources()) registered_.insert(source.index);
}

void PulseMicBackend::deliver(unsigned facility, unsigned kind, uint32_t index) {
    if (facility != PA_SUBSCRIPTION_EVENT_SOURCE) return;
    if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
        // Monitors of sinks change with every playback; they are not microphones.
        if (!registered_.contains(index)) return;
    } else {
        syncDeviceListeners();
    }
    if (onChange_) onChange_();
}

}  // namespace quorvane::mute
