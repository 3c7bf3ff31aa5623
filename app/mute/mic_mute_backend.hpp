#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/capture/core_audio_error.hpp"
#include "app/mute/input_device.hpp"

namespace quorvane::mute {

// What the mute service needs of the machine's input devices. Everything runs
// on the main thread, the change callback included.
class MicMuteBackend {
public:
    virtual ~MicMuteBackend() = default;

    // In the system's order; a failed listing gives what could be read (maybe nothing).
    virtual std::vector<InputDevice> inputDevices() = 0;
    // Both throw when the device is unknown or refuses the change.
    virtual void setMuted(bool muted, const std::string& uid) = 0;
    virtual void setVolume(float volume, const std::string& uid) = 0;
    // `onChange` (replacing an earlier one) runs after any change of the device
    // list or of a device's mute or volume.
    virtual void observe(std::function<void()> onChange) = 0;
};

// The status of an unknown device, "!dev".
inline constexpr int32_t badDeviceStatus = 560227702;

// The error of a write to a device that no listed device has as its uid or name.
capture::CoreAudioError inputDeviceNotFound(const std::string& uid);

}  // namespace quorvane::mute
