#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvane::capture {

// A failed sound-server call: `what` names the call, `status` is what it returned.
class CoreAudioError : public std::runtime_error {
public:
    CoreAudioError(std::string what, int32_t status);

    const std::string& call() const { return call_; }
    int32_t status() const { return status_; }
    const std::string& description() const { return description_; }

    // "<what> failed: OSStatus <status>" plus " '<four chars>'" when all four bytes
    // of the status are printable ASCII.
    static std::string describe(const std::string& what, int32_t status);

private:
    std::string call_;
    int32_t status_;
    std::string description_;
};

}  // namespace quorvane::capture
