#include "app/mute/mic_mute.hpp"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/diagnostics/app_log.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"

namespace quorvane::mute {
namespace {

using diagnostics::publicValue;

const diagnostics::AppLog& log() {
    static const diagnostics::AppLog value(diagnostics::logCategory::mute);
    return value;
}

std::map<std::string, MicMute::Restore> decodeRestoreMap(std::string_view data) {
    std::map<std::string, MicMute::Restore> records;
    const platform::JsonValue json = platform::parseJson(data);
    for (const auto& [uid, record] : json.asObject()) {
        const auto& members = record.asObject();
        if (members.size() != 1) throw platform::JsonError("a restore record has exactly one case");
        const auto& [name, payload] = members.front();
        if (name == "unmute") {
            payload.asObject();
            records[uid] = MicMute::Restore::unmute();
        } else if (name == "volume") {
            // A record holds a volume we read from the device, clamped to full; anything
            // beyond (another program's write, a damaged file) would give the microphone
            // back at many times full gain.
            records[uid] = MicMute::Restore::volumeOf(std::clamp(payload.member("_0").asFloat(), 0.0f, 1.0f));
        } else {
            throw platform::JsonError("unknown restore record " + name);
        }
    }
    return records;
}

std::string encodeRestoreMap(const std::map<std::string, MicMute::Restore>& records) {
    platform::JsonValue json = platform::JsonValue::object();
    for (const auto& [uid, record] : records) {
        platform::JsonValue payload = platform::JsonValue::object();
        if (record.kind == MicMute::Restore::Case::volume) payload.set("_0", record.volume);
        platform::JsonValue value = platform::JsonValue::object();
        value.set(record.kind == MicMute::Restore::Case::unmute ? "unmute" : "volume", std::move(payload));
        json.set(uid, std::move(value));
    }
    return platform::writeJson(json);
}

// The volume to give back: the device's own, or full volume when it reports
// none or a value that is no volume (it could never be stored or restored).
float restorableVolume(const InputDevice& device) {
    if (!device.volume || !std::isfinite(*device.volume)) return 1.0f;
    return std::clamp(*device.volume, 0.0f, 1.0f);
}

}  // namespace

const char* caseName(MicMute::Status status) {
    switch (status) {
    case MicMute::Status::off: return "off";
    case MicMute::Status::on: return "on";
    case MicMute::Status::partial: return "partial";
    }
    return "off";
}

MicMute::MicMute(std::shared_ptr<MicMuteBackend> backend, std::shared_ptr<platform::Preferences> defaults,
                 diagnostics::Clock& clock, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), defaults_(std::move(defaults)), clock_(clock) {
    isEnabled_ = defaults_->boolean(enabledKey).value_or(true);
}

MicMute::~MicMute() = default;

void MicMute::start() {
    backend_->observe([service = QPointer<MicMute>(this)] {
        if (service) service->scheduleReconcile();
    });
    reconcile();
}

void MicMute::scheduleReconcile() {
    if (reconcileScheduled_) return;
    reconcileScheduled_ = true;
    // Owned by the service: its destruction cancels the pending reconcile.
    pendingReconcile_ = clock_.after(reconcileDelay, std::chrono::milliseconds(50), [this] { reconcile(); });
}

void MicMute::reconcile() {
    reconcileScheduled_ = false;
    if (!isEnabled_) {
        unmuteOurs();
        return;
    }
    const auto devices = backend_->inputDevices();
    for (const auto& device : devices) {
        if (known_.contains(device.uid)) continue;
        if (isMuted_) {
            log().notice({"new input device while muted: ", publicValue(device.name)});
            mute(device);
        } else if (mutedByUs().contains(device.uid)) {
            log().notice({"unmuting ", publicValue(device.name), ", left muted by an earlier run"});
            unmute(device);
        }
    }
    known_.clear();
    for (const auto& device : devices) known_.insert(device.uid);
    updateStatus(true);
}

void MicMute::setMuted(bool muted) {
    if (!isEnabled_) return;
    setIsMuted(muted);
    const auto devices = backend_->inputDevices();
    const auto count = static_cast<std::int64_t>(devices.size());
    log().notice({muted ? "mic mute: " : "mic unmute: ", publicValue(count), " input devices"});
    for (const auto& device : devices) {
        if (muted) {
            mute(device);
        } else {
            unmute(device);
        }
    }
    known_.clear();
    for (const auto& device : devices) known_.insert(device.uid);
    updateStatus(false);
}

void MicMute::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    defaults_->set(enabledKey, enabled);
    log().notice({enabled ? "mic mute enabled" : "mic mute disabled"});
    emit isEnabledChanged(enabled);
    if (enabled) {
        reconcile();
        return;
    }
    unmuteOurs();
    setIsMuted(false);
    setStatus(Status::off);
    setUnmutableDevices({});
    setUnsupportedWarning({});
}

void MicMute::unmuteOurs() {
    const auto records = mutedByUs();
    if (records.empty()) return;
    const auto count = static_cast<std::int64_t>(records.size());
    log().notice({"unmuting ", publicValue(count), " devices muted by us"});
    for (const auto& device : backend_->inputDevices()) {
        if (records.contains(device.uid)) unmute(device);
    }
}

void MicMute::mute(const InputDevice& device) {
    if (device.muted) return;  // not ours to give back later
    try {
        switch (device.control) {
        case InputDevice::Control::mute:
            remember(Restore::unmute(), device.uid);
            backend_->setMuted(true, device.uid);
            break;
        case InputDevice::Control::volume:
            remember(Restore::volumeOf(restorableVolume(device)), device.uid);
            backend_->setVolume(0, device.uid);
            break;
        case InputDevice::Control::none:
            warnUnsupported(device);
            break;
        }
    } catch (const std::exception& error) {
        remember(std::nullopt, device.uid);
        log().error({"couldn't mute ", publicValue(device.name), ": ", publicValue(error)});
    }
}

void MicMute::unmute(const InputDevice& device) {
    const auto records = mutedByUs();
    const auto found = records.find(device.uid);
    const Restore* record = found == records.end() ? nullptr : &found->second;
    // The record goes only once the device is given back: a failed unmute keeps
    // it for the next reconcile or quit.
    try {
        if (device.muted) {
            if (device.control == InputDevice::Control::mute) {
                backend_->setMuted(false, device.uid);
            } else if (device.control == InputDevice::Control::volume && record &&
                       record->kind == Restore::Case::volume) {
                backend_->setVolume(record->volume, device.uid);
            }
        }
        remember(std::nullopt, device.uid);
    } catch (const std::exception& error) {
        log().error({"couldn't unmute ", publicValue(device.name), ": ", publicValue(error)});
    }
}

void MicMute::updateStatus(bool adopt) {
    const auto devices = backend_->inputDevices();
    std::vector<std::string> unmutable;
    int controllable = 0;
    int muted = 0;
    for (const auto& device : devices) {
        if (device.control == InputDevice::Control::none) {
            unmutable.push_back(device.name);
            continue;
        }
        ++controllable;
        if (device.muted) ++muted;
    }
    setUnmutableDevices(std::move(unmutable));
    const Status status = muted == 0 ? Status::off : muted == controllable ? Status::on : Status::partial;
    setStatus(status);
    if (!adopt || status == Status::partial) return;
    const bool adopted = status == Status::on;
    if (adopted == isMuted_) return;
    setIsMuted(adopted);
    log().notice({adopted ? "mic mute changed from outside: muted" : "mic mute changed from outside: unmuted"});
}

std::map<std::string, MicMute::Restore> MicMute::mutedByUs() const {
    const auto data = defaults_->data(mutedByUsKey);
    if (!data) return {};
    try {
        return decodeRestoreMap(*data);
    } catch (const platform::JsonError&) {
        return {};
    }
}

void MicMute::remember(std::optional<Restore> record, const std::string& uid) {
    auto records = mutedByUs();
    const auto found = records.find(uid);
    if (!record && found == records.end()) return;
    if (record && found != records.end() && found->second == *record) return;
    if (record) {
        records[uid] = *record;
    } else {
        records.erase(found);
    }
    try {
        defaults_->set(mutedByUsKey, platform::PreferenceData{encodeRestoreMap(records)});
    } catch (const platform::JsonError&) {
        defaults_->remove(mutedByUsKey);
    }
}

void MicMute::warnUnsupported(const InputDevice& device) {
    auto warned = defaults_->stringArray(warnedDevicesKey).value_or(std::vector<std::string>{});
    log().notice({"can't mute ", publicValue(device.name), ": no mute or volume control"});
    if (std::find(warned.begin(), warned.end(), device.name) != warned.end()) return;
    warned.push_back(device.name);
    defaults_->set(warnedDevicesKey, warned);
    auto warning = unsupportedWarning_;
    warning.push_back(device.name);
    setUnsupportedWarning(std::move(warning));
}

void MicMute::setIsMuted(bool muted) {
    if (muted == isMuted_) return;
    isMuted_ = muted;
    emit isMutedChanged(muted);
}

void MicMute::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    emit statusChanged(status);
}

void MicMute::setUnmutableDevices(std::vector<std::string> names) {
    if (names == unmutableDevices_) return;
    unmutableDevices_ = std::move(names);
    emit unmutableDevicesChanged();
}

void MicMute::setUnsupportedWarning(std::vector<std::string> names) {
    if (names == unsupportedWarning_) return;
    unsupportedWarning_ = std::move(names);
    emit unsupportedWarningChanged();
}

}  // namespace quorvane::mute
