#include "app/capture/core_audio_error.hpp"

namespace quorvane::capture {

CoreAudioError::CoreAudioError(std::string what, int32_t status)
    : std::runtime_error(describe(what, status)),
      call_(std::move(what)),
      status_(status),
      description_(std::runtime_error::what()) {}

std::string CoreAudioError::describe(const std::string& what, int32_t status) {
    std::string text = what + " failed: OSStatus " + std::to_string(status);
    const auto bits = static_cast<uint32_t>(status);
    char code[4];
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(bits >> (24 - 8 * i));
        if (byte < 0x20 || byte > 0x7E) return text;
        code[i] = static_cast<char>(byte);
    }
    return text + " '" + std::string(code, 4) + "'";
}

}  // namespace quorvane::capture
