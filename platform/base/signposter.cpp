#include "platform/base/signposter.hpp"

#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::mutex signpostSinkLock;
std::shared_ptr<SignpostSink> installedSignpostSink;
std::atomic<std::uint64_t> nextSignpostId{1};

std::shared_ptr<SignpostSink> currentSignpostSink() {
    std::lock_guard guard(signpostSinkLock);
    return installedSignpostSink;
}

}  // namespace

std::shared_ptr<SignpostSink> Signposter::installSink(std::shared_ptr<SignpostSink> sink) {
    std::lock_guard guard(signpostSinkLock);
    std::swap(installedSignpostSink, sink);
    return sink;
}

bool Signposter::isEnabled() { return currentSignpostSink() != nullptr; }

SignpostIntervalState Signposter::beginInterval(std::string_view name) const {
    SignpostIntervalState interval(nextSignpostId.fetch_add(1, std::memory_order_relaxed));
    if (auto target = currentSignpostSink()) {
        target->record({SignpostEvent::Type::intervalBegin, subsystem, category, std::string(name), interval.id(), ""});
    }
    return interval;
}

void Signposter::endInterval(std::string_view name, SignpostIntervalState& interval) const {
    auto target = currentSignpostSink();
    if (!target) return;
    const bool wasOpen = interval.open_;
    interval.open_ = false;
    target->record({SignpostEvent::Type::intervalEnd, subsystem, category, std::string(name), interval.id(),
                    wasOpen ? "" : "[Error] Interval already ended"});
}

}  // namespace platform
