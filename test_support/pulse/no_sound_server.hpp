#pragma once

// Points PULSE_SERVER of this process at a socket nothing listens on while the object lives,
// so that every libpulse client fails to connect as it does when no sound server runs; puts
// back what was there before.
//
// Example:
//   test_support::pulse::NoSoundServer none;
//   EXPECT_THROW(capture.start(folder), CoreAudioError);

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support::pulse {

class NoSoundServer {
public:
    NoSoundServer() {
        if (const char* previous = std::getenv("PULSE_SERVER")) previous_ = previous;
        ::setenv("PULSE_SERVER", "unix:/nonexistent/quorvane-test-socket", 1);
    }
    ~NoSoundServer() {
        if (previous_) {
            ::setenv("PULSE_SERVER", previous_->c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
    }
    NoSoundServer(const NoSoundServer&) = delete;
    NoSoundServer& operator=(const NoSoundServer&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace test_support::pulse
