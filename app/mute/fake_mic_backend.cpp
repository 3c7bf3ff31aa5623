#include "app/mute/fake_mic_backend.hpp"

#include "platform/base/number_description.hpp"

namespace quorvane::mute {

InputDevice& FakeMicBackend::device(const std::string& uid) {
    for (auto& device : devices) {
        if (device.uid == uid) return device;
    }
    for (auto& device : devices) {
        if (device.name == uid) return device;
    }
    throw inputDeviceNotFound(uid);
}

InputDevice& FakeMicBackend::writable(const std::string& uid) {
    auto& found = device(uid);
    if (refusing.contains(found.uid)) throw capture::CoreAudioError("write to " + found.uid, 1852797029);  // "nope"
    return found;
}

void FakeMicBackend::setMuted(bool muted, const std::string& uid) {
    auto& device = writable(uid);
    if (device.control != InputDevice::Control::mute) return;  // nothing to write to
    device.muted = muted;
    writes.push_back("mute " + device.uid + (muted ? " on" : " off"));
}

void FakeMicBackend::setVolume(float volume, const std::string& uid) {
    auto& device = writable(uid);
    if (device.control != InputDevice::Control::volume) return;
    device.volume = volume;
    device.muted = volume == 0;
    writes.push_back("volume " + device.uid + " " + platform::jsonNumberText(volume));
}

void FakeMicBackend::change() {
    if (onChange_) onChange_();
}

}  // namespace quorvane::mute
