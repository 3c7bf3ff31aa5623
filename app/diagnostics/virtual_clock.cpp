#include "app/diagnostics/virtual_clock.hpp"

namespace quorvane::diagnostics {

struct VirtualClock::Entry {
    std::function<void()> work;
    bool cancelled = false;
};

class VirtualClock::Token : public Clock::Scheduled {
public:
    explicit Token(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Token() override {
        if (auto entry = entry_.lock()) entry->cancelled = true;
    }

private:
    std::weak_ptr<Entry> entry_;
};

std::unique_ptr<Clock::Scheduled> VirtualClock::after(std::chrono::milliseconds delay, std::chrono::milliseconds,
                                                      std::function<void()> work) {
    auto entry = std::make_shared<Entry>(Entry{std::move(work)});
    scheduled_.emplace(now_ + delay, entry);
    return std::make_unique<Token>(entry);
}

void VirtualClock::advance(std::chrono::milliseconds duration) {
    const platform::Date target = now_ + duration;
    while (!scheduled_.empty() && scheduled_.begin()->first <= target) {
        const auto next = scheduled_.begin();
        now_ = next->first;
        const std::shared_ptr<Entry> entry = next->second;
        scheduled_.erase(next);
        if (!entry->cancelled) entry->work();
    }
    now_ = target;
}

bool VirtualClock::hasScheduledWork() const {
    for (const auto& [due, entry] : scheduled_) {
        if (!entry->cancelled) return true;
    }
    return false;
}

}  // namespace quorvane::diagnostics
