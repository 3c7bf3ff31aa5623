#include "kestrune/asr/shared/punctuation_commit_layer.hpp"

#include <cmath>
#include <condition_variable>
#include <vector>

#include "platform/base/locked_field.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {

using Lock = std::lock_guard<std::recursive_mutex>;
namespace unicode = platform::unicode;

namespace {

struct CodePoint {
    char32_t value;
    std::size_t begin, end;  // byte range
};

std::vector<CodePoint> codePoints(const std::string& text) {
    std::vector<CodePoint> points;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t begin = position;
        const char32_t c = unicode::decodeNext(text, position);
        points.push_back({c, begin, position});
    }
    return points;
}

bool isDigit(char32_t c) { return unicode::generalCategory(c) == unicode::GeneralCategory::Nd; }

bool endsInWhitespace(const std::string& text) {
    const auto points = codePoints(text);
    return !points.empty() && unicode::isWhiteSpace(points.back().value);
}

}  // namespace

std::chrono::system_clock::time_point PunctuationCommitLayer::systemNow() { return std::chrono::system_clock::now(); }

void PunctuationCommitLayer::systemSleep(std::chrono::nanoseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
}

std::shared_ptr<PunctuationCommitLayer> PunctuationCommitLayer::create(double debounceTimeout,
                                                                       std::set<char32_t> punctuationMarks,
                                                                       bool commitOnTimeout, Clock clock,
                                                                       Sleeper sleeper) {
    return std::make_shared<PunctuationCommitLayer>(Passkey{}, debounceTimeout, std::move(punctuationMarks),
                                                    commitOnTimeout, std::move(clock), std::move(sleeper));
}

PunctuationCommitLayer::PunctuationCommitLayer(Passkey, double debounceTimeout, std::set<char32_t> punctuationMarks,
                                               bool commitOnTimeout, Clock clock, Sleeper sleeper)
    : debounceTimeout_(debounceTimeout),
      punctuationMarks_(std::move(punctuationMarks)),
      commitOnTimeout_(commitOnTimeout),
      clock_(clock ? std::move(clock) : Clock(&systemNow)),
      sleeper_(sleeper ? std::move(sleeper) : Sleeper(&systemSleep)) {}

PunctuationCommitLayer::~PunctuationCommitLayer() {
    // The timer holds the layer only weakly: stopped and let go, it ends on its own. It may be the
    // thread running this destructor, which must not join itself.
    debounceTask_.request_stop();
    if (debounceTask_.joinable()) debounceTask_.detach();
}

void PunctuationCommitLayer::invalidateDebounce() {
    debounceTask_.request_stop();
    if (debounceTask_.joinable()) debounceTask_.detach();
    debounceTask_ = std::jthread();
    ++debounceGeneration_;
}

void PunctuationCommitLayer::startDebounceTimer() {
    invalidateDebounce();
    const std::uint64_t generation = debounceGeneration_;
    const double seconds = std::isfinite(debounceTimeout_) && debounceTimeout_ > 0 ? debounceTimeout_ : 0.0;
    const auto duration = std::chrono::nanoseconds(std::uint64_t(std::min(seconds * 1e9, 9.2e18)));
    std::weak_ptr<PunctuationCommitLayer> weak = weak_from_this();
    debounceTask_ = std::jthread([weak, sleeper = sleeper_, duration, commitOnTimeout = commitOnTimeout_,
                                  generation](std::stop_token stop) {
        sleeper(duration, stop);
        if (stop.stop_requested() || !commitOnTimeout) return;
        if (const auto layer = weak.lock()) {
            if (stop.stop_requested()) return;
            layer->commitGhostText(CommitReason::debounceTimeout(), generation);
        }
    });
}

void PunctuationCommitLayer::appendToCommitted(const std::string& ghost) {
    if (!committedText_.empty() && !endsInWhitespace(committedText_)) committedText_ += ' ';
    committedText_ += ghost;
}

void PunctuationCommitLayer::commitGhostText(CommitReason reason, std::uint64_t generation) {
    const Lock lock(lock_);
    // A newer call superseded this timer.
    if (generation != debounceGeneration_) return;
    if (ghostText_.empty()) return;
    appendToCommitted(ghostText_);
    ghostText_.clear();
    report(makeUpdate(reason));
}

CommitLayerUpdate PunctuationCommitLayer::makeUpdate(std::optional<CommitReason> reason) const {
    CommitLayerUpdate update;
    update.committedText = committedText_;
    update.ghostText = ghostText_;
    // The space the next commit would insert shows already, so the ghost never runs into the
    // committed text.
    if (committedText_.empty() || ghostText_.empty() || endsInWhitespace(committedText_))
        update.totalText = committedText_ + ghostText_;
    else
        update.totalText = committedText_ + " " + ghostText_;
    update.lastCommitReason = reason;
    update.timestamp = clock_();
    return update;
}

void PunctuationCommitLayer::report(const CommitLayerUpdate& update) const {
    if (updateCallback_) updateCallback_(update);
}

CommitLayerUpdate PunctuationCommitLayer::processPartialText(const std::string& text) {
    const Lock lock(lock_);
    invalidateDebounce();
    const auto points = codePoints(text);
    // The last mark that is a commit point: a mark between two digits is part of a number.
    std::optional<std::size_t> markIndex;
    for (std::size_t i = points.size(); i-- > 0;) {
        if (!punctuationMarks_.contains(points[i].value)) continue;
        if (i > 0 && i + 1 < points.size() && isDigit(points[i - 1].value) && isDigit(points[i + 1].value)) continue;
        markIndex = i;
        break;
    }
    CommitLayerUpdate update;
    if (markIndex) {
        const CodePoint& mark = points[*markIndex];
        std::size_t ghostStart = mark.end;
        for (std::size_t i = *markIndex + 1; i < points.size() && unicode::isWhiteSpace(points[i].value); ++i)
            ghostStart = points[i].end;
        // The whitespace after the mark goes with the committed text; one space when there is none.
        committedText_.append(text, 0, mark.end);
        if (ghostStart == mark.end)
            committedText_ += ' ';
        else
            committedText_.append(text, mark.end, ghostStart - mark.end);
        ghostText_ = text.substr(ghostStart);
        update = makeUpdate(CommitReason::punctuation(mark.value));
    } else {
        ghostText_ = text;
        startDebounceTimer();
        update = makeUpdate(std::nullopt);
    }
    report(update);
    return update;
}

CommitLayerUpdate PunctuationCommitLayer::commitForReason(CommitReason reason) {
    const Lock lock(lock_);
    invalidateDebounce();
    if (!ghostText_.empty()) {
        appendToCommitted(ghostText_);
        ghostText_.clear();
    }
    const auto update = makeUpdate(reason);
    report(update);
    return update;
}

CommitLayerUpdate PunctuationCommitLayer::processEOU() { return commitForReason(CommitReason::endOfUtterance()); }

CommitLayerUpdate PunctuationCommitLayer::manualCommit() { return commitForReason(CommitReason::manualCommit()); }

void PunctuationCommitLayer::reset() {
    const Lock lock(lock_);
    invalidateDebounce();
    committedText_.clear();
    ghostText_.clear();
    report(makeUpdate(std::nullopt));
}

void PunctuationCommitLayer::setUpdateCallback(UpdateCallback callback) {
    platform::lockedStore(lock_, updateCallback_, std::move(callback));
}

}  // namespace kestrune::asr
