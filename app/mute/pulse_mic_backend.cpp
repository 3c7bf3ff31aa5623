#include "app/mute/pulse_mic_backend.hpp"

#include <QMetaObject>
#include <pulse/error.h>

namespace quorvane::mute {

PulseMicBackend::PulseMicBackend() : receiver_(std::make_unique<QObject>()) {}

PulseMicBackend::~PulseMicBackend() {
    connection_.reset();  // no event is delivered after this
}

capture::PulseConnection& PulseMicBackend::connection() {
    if (connection_ && connection_->isConnected()) return ready();
    // An attempt that outlasted its wait is not waited for again, nor started anew.
    if (connection_ && connection_->isConnecting()) throw capture::CoreAudioError("pa_context_connect", PA_ERR_TIMEOUT);
    // A server that came back may have other devices and states: let the observer look.
    announce_ = announce_ || connection_ != nullptr;
    connection_.reset();
    subscribed_ = false;
    auto fresh = std::make_unique<capture::PulseConnection>();
    fresh->setReplyTimeout(replyWait);
    fresh->setStateHandler([this, receiver = receiver_.get()] {
        QMetaObject::invokeMethod(
            receiver,
            [this] {
                if (connection_ && connection_->isConnected()) connected();
            },
            Qt::QueuedConnection);
    });
    fresh->startConnecting();
    connection_ = std::move(fresh);
    if (!connection_->awaitConnection(connectWait)) {
        announce_ = true;  // the caller goes without devices for now
        throw capture::CoreAudioError("pa_context_connect", PA_ERR_TIMEOUT);
    }
    return ready();
}

capture::PulseConnection& PulseMicBackend::ready() {
    connected();
    // The subscription may have found the server stalled and given it up.
    if (!connection_) throw capture::CoreAudioError("pa_context_subscribe", PA_ERR_TIMEOUT);
    return *connection_;
}

void PulseMicBackend::connected() {
    if (onChange_ && !subscribed_) {
        subscribed_ = true;
        subscribe();
    }
    if (announce_) {
        announce_ = false;
        QMetaObject::invokeMethod(receiver_.get(), [this] { if (onChange_) onChange_(); }, Qt::QueuedConnection);
    }
}

void PulseMicBackend::forgetIfStalled(const capture::CoreAudioError& error) {
    if (error.status() != PA_ERR_TIMEOUT || error.call() == "pa_context_connect") return;
    connection_.reset();
    announce_ = true;
}

std::vector<capture::PulseConnection::DeviceInfo> PulseMicBackend::inputSources() {
    std::vector<capture::PulseConnection::DeviceInfo> inputs;
    try {
        for (auto& source : connection().sources()) {
            if (!source.isMonitor) inputs.push_back(std::move(source));
        }
    } catch (const capture::CoreAudioError& error) {
        forgetIfStalled(error);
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
    try {
        connection().setSourceMute(source.name, muted);
    } catch (const capture::CoreAudioError& error) {
        forgetIfStalled(error);
        throw;
    }
}

void PulseMicBackend::setVolume(float volume, const std::string& uid) {
    const auto source = device(uid);
    try {
        connection().setSourceVolume(source.name, source.channels, volume);
    } catch (const capture::CoreAudioError& error) {
        forgetIfStalled(error);
        throw;
    }
}

void PulseMicBackend::observe(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    subscribed_ = false;  // the new observer's subscription
    try {
        connection();  // subscribes once connected
    } catch (const capture::CoreAudioError&) {
        // No server now: the connection, once up, or the next call subscribes.
    }
}

void PulseMicBackend::subscribe() {
    try {
        connection_->subscribe(PA_SUBSCRIPTION_MASK_SOURCE, [this](pa_subscription_event_type_t type, uint32_t index) {
            const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            QMetaObject::invokeMethod(
                receiver_.get(), [this, facility, kind, index] { deliver(facility, kind, index); },
                Qt::QueuedConnection);
        });
    } catch (const capture::CoreAudioError& error) {
        subscribed_ = false;
        forgetIfStalled(error);
        return;
    }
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
