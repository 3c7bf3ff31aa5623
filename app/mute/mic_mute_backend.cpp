#include "app/mute/mic_mute_backend.hpp"

namespace quorvane::mute {

capture::CoreAudioError inputDeviceNotFound(const std::string& uid) {
    return capture::CoreAudioError("input device " + uid + " not found", badDeviceStatus);
}

}  // namespace quorvane::mute
