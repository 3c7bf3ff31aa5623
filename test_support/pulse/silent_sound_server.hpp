#pragma once

// A sound server that accepts every client and never answers: the socket of a
// server that hangs. The constructor points PULSE_SERVER of this process at it
// (and the destructor puts back what was there); what clients send is read and
// dropped, and their connections stay open, unanswered, until they hang up or
// the object goes away. Made and destroyed on one thread.
//
//   test_support::pulse::SilentSoundServer silent;
//   connection.connect(std::chrono::milliseconds(200));   // times out

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace test_support::pulse {

class SilentSoundServer {
public:
    SilentSoundServer();
    ~SilentSoundServer();
    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;

    const std::filesystem::path& socket() const { return socket_; }
    // How many clients connected so far.
    int accepted() const { return accepted_; }
    // How many of them gave up waiting and hung up.
    int hungUp() const { return hungUp_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path socket_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<int> accepted_{0};
    std::atomic<int> hungUp_{0};
    std::optional<std::string> previousServer_;
    std::thread thread_;
};

}  // namespace test_support::pulse
