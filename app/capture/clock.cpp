#include "app/capture/clock.hpp"

#include "app/capture/host_time.hpp"

#include <chrono>
#include <thread>

namespace quorvane::capture {
namespace {

class HostClock : public Clock {
public:
    uint64_t now() const noexcept override { return HostTime::now(); }
    void sleep(double seconds) override {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
};

}  // namespace

Clock& Clock::host() {
    static HostClock clock;
    return clock;
}

}  // namespace quorvane::capture
