#include "osmilune/utilities/signposts.hpp"

#include <atomic>
#include <mutex>

namespace osmilune {

namespace {

std::mutex sinkLock;
std::shared_ptr<SignpostSink> currentSink;
std::atomic<std::uint64_t> nextId{1};

std::shared_ptr<SignpostSink> sink() {
    std::lock_guard guard(sinkLock);
    return currentSink;
}

}  // namespace

const Signposter& Signposts::AudioEncoding::signposter() {
    static const Signposter value(std::string(subsystem), "AudioEncoding");
    return value;
}

const Signposter& Signposts::FeatureExtractor::signposter() {
    static const Signposter value(std::string(subsystem), "FeatureExtractor");
    return value;
}

const Signposter& Signposts::TranscribeTask::signposter() {
    static const Signposter value(std::string(subsystem), "TranscribeTask");
    return value;
}

std::shared_ptr<SignpostSink> Signposts::installSink(std::shared_ptr<SignpostSink> newSink) {
    std::lock_guard guard(sinkLock);
    std::swap(currentSink, newSink);
    return newSink;
}

bool Signposts::isEnabled() { return sink() != nullptr; }

SignpostIntervalState Signposts::beginSignpost(std::string_view name, const Signposter& signposter) {
    SignpostIntervalState interval(nextId.fetch_add(1, std::memory_order_relaxed));
    if (auto target = sink()) {
        target->record({SignpostEvent::Type::intervalBegin, signposter.subsystem, signposter.category,
                        std::string(name), interval.id(), ""});
    }
    return interval;
}

void Signposts::endSignpost(std::string_view name, SignpostIntervalState& interval, const Signposter& signposter) {
    auto target = sink();
    if (!target) return;
    const bool wasOpen = interval.open_;
    interval.open_ = false;
    target->record({SignpostEvent::Type::intervalEnd, signposter.subsystem, signposter.category, std::string(name),
                    interval.id(), wasOpen ? "" : "[Error] Interval already ended"});
}

}  // namespace osmilune
