#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/mute/mic_mute_backend.hpp"

namespace quorvane::mute {

// A back end over a list of devices held in memory, for the cases the sound
// server never shows: devices with only a volume control, with no control at
// all, with an unreadable volume, or that refuse a write.
class FakeMicBackend : public MicMuteBackend {
public:
    // Edited freely by the user of the fake; `change()` tells the observer.
    std::vector<InputDevice> devices;
    // Writes to these uids throw as a refusing device would.
    std::set<std::string> refusing;
    // Every write that reached a device, in order: "mute <uid> on|off", "volume <uid> <value>".
    std::vector<std::string> writes;

    std::vector<InputDevice> inputDevices() override { return devices; }
    void setMuted(bool muted, const std::string& uid) override;
    void setVolume(float volume, const std::string& uid) override;
    void observe(std::function<void()> onChange) override { onChange_ = std::move(onChange); }

    // Calls the observer, as the system does after any change.
    void change();
    bool isObserved() const { return static_cast<bool>(onChange_); }
    InputDevice& device(const std::string& uid);

private:
    InputDevice& writable(const std::string& uid);

    std::function<void()> onChange_;
};

}  // namespace quorvane::mute
