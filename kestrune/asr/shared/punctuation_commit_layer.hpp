// Turns a stream of changing partial transcripts into text that only grows: committed text is
// final and only appended to; ghost text is the tail the next partial may still change. Text is
// committed up to the last punctuation mark of a partial, at an end of utterance, on request,
// and (optionally) when no partial arrived within the debounce time. Every change is returned
// and reported to the update callback.
//
// The debounce timer is a thread of its own that holds the layer weakly and commits only when
// its generation is still current, so a superseded or cancelled timer never commits. The clock
// and the sleeper are injectable. Calls are serialized by the layer's lock, and the callback
// runs under it: it must return quickly.
//
//   auto layer = PunctuationCommitLayer::create(1.5, {U'.', U'?', U'!'}, true);
//   layer->setUpdateCallback([](const CommitLayerUpdate& update) { show(update.totalText); });
//   layer->processPartialText("Hello world. How");   // committed "Hello world. ", ghost "How"
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

namespace kestrune::asr {

struct CommitReason {
    enum class Kind { punctuation, debounceTimeout, manualCommit, endOfUtterance };
    Kind kind = Kind::manualCommit;
    char32_t mark = 0;  // the punctuation mark, for `punctuation` only

    static CommitReason punctuation(char32_t mark) { return {Kind::punctuation, mark}; }
    static CommitReason debounceTimeout() { return {Kind::debounceTimeout, 0}; }
    static CommitReason manualCommit() { return {Kind::manualCommit, 0}; }
    static CommitReason endOfUtterance() { return {Kind::endOfUtterance, 0}; }
    bool operator==(const CommitReason&) const = default;
};

struct CommitLayerUpdate {
    std::string committedText;
    std::string ghostText;
    std::string totalText;  // what a display shows
    std::optional<CommitReason> lastCommitReason;
    std::chrono::system_clock::time_point timestamp;
};

class PunctuationCommitLayer : public std::enable_shared_from_this<PunctuationCommitLayer> {
public:
    using UpdateCallback = std::function<void(const CommitLayerUpdate&)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Returns once the time has passed or the stop is requested, whichever comes first.
    using Sleeper = std::function<void(std::chrono::nanoseconds, std::stop_token)>;

    // `debounceTimeout` in seconds, finite and not negative (others count as 0).
    static std::shared_ptr<PunctuationCommitLayer> create(double debounceTimeout, std::set<char32_t> punctuationMarks,
                                                          bool commitOnTimeout, Clock clock = {}, Sleeper sleeper = {});
    ~PunctuationCommitLayer();
    PunctuationCommitLayer(const PunctuationCommitLayer&) = delete;
    PunctuationCommitLayer& operator=(const PunctuationCommitLayer&) = delete;

    CommitLayerUpdate processPartialText(const std::string& text);
    CommitLayerUpdate processEOU();
    CommitLayerUpdate manualCommit();
    void reset();
    void setUpdateCallback(UpdateCallback callback);

    double debounceTimeout() const { return debounceTimeout_; }
    const std::set<char32_t>& punctuationMarks() const { return punctuationMarks_; }
    bool commitOnTimeout() const { return commitOnTimeout_; }

    // The system clock, and a sleep that a stop request cuts short.
    static std::chrono::system_clock::time_point systemNow();
    static void systemSleep(std::chrono::nanoseconds duration, std::stop_token stop);

private:
    struct Passkey {};

public:
    PunctuationCommitLayer(Passkey, double debounceTimeout, std::set<char32_t> punctuationMarks, bool commitOnTimeout,
                           Clock clock, Sleeper sleeper);

private:
    void invalidateDebounce();
    void startDebounceTimer();
    void commitGhostText(CommitReason reason, std::uint64_t generation);
    CommitLayerUpdate commitForReason(CommitReason reason);
    CommitLayerUpdate makeUpdate(std::optional<CommitReason> reason) const;
    void report(const CommitLayerUpdate& update) const;
    void appendToCommitted(const std::string& ghost);

    double debounceTimeout_;
    std::set<char32_t> punctuationMarks_;
    bool commitOnTimeout_;
    std::string committedText_;
    std::string ghostText_;
    std::jthread debounceTask_;
    std::uint64_t debounceGeneration_ = 0;
    UpdateCallback updateCallback_;
    Clock clock_;
    Sleeper sleeper_;
    mutable std::recursive_mutex lock_;
};

}  // namespace kestrune::asr
