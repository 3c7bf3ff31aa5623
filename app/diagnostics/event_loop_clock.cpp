#include "app/diagnostics/event_loop_clock.hpp"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>

namespace quorvane::diagnostics {
namespace {

// One timer: a timerfd watched by the event loop.
class TimerWork : public Clock::Scheduled {
public:
    TimerWork(std::chrono::milliseconds delay, std::function<void()> work) : work_(std::move(work)) {
        fd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) return;
        // A zero expiry would disarm the timer: wait at least a nanosecond.
        const auto nanoseconds = std::max<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count(), 1);
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        ::timerfd_settime(fd_, 0, &spec, nullptr);
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { fire(); });
    }

    ~TimerWork() override {
        if (notifier_ != nullptr) {
            notifier_->setEnabled(false);
            notifier_->deleteLater();  // we may be inside its own signal
        }
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void fire() {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(fd_, &expirations, sizeof expirations);
        notifier_->setEnabled(false);
        auto work = std::move(work_);
        work_ = nullptr;
        if (work) work();  // may destroy this object: nothing after it
    }

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> work_;
};

}  // namespace

platform::Date EventLoopClock::now() const { return std::chrono::system_clock::now(); }

std::chrono::nanoseconds EventLoopClock::uptime() const {
    timespec time{};
    ::clock_gettime(CLOCK_BOOTTIME, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::unique_ptr<Clock::Scheduled> EventLoopClock::after(std::chrono::milliseconds delay, std::chrono::milliseconds,
                                                        std::function<void()> work) {
    // The tolerance needs no timer slack here: a few waits per run cost nothing.
    return std::make_unique<TimerWork>(delay, std::move(work));
}

}  // namespace quorvane::diagnostics
