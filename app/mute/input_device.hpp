#pragma once

#include <optional>
#include <string>

namespace quorvane::mute {

// One input device of the machine as the mute back end sees it now.
struct InputDevice {
    enum class Control { mute, volume, none };

    std::string uid;   // persistent across runs: restore records are keyed by it
    std::string name;  // shown to people; "Unknown" when the device has none
    Control control = Control::none;
    bool muted = false;
    std::optional<float> volume;  // 0 to 1, only for a `volume` device

    friend bool operator==(const InputDevice&, const InputDevice&) = default;
};

}  // namespace quorvane::mute
