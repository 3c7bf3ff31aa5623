// The punctuation commit layer: commits at the last mark (never inside a number), at an end of
// utterance, on request and after the debounce, with a sleeper the test releases by hand.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "kestrune/asr/shared/punctuation_commit_layer.hpp"

namespace kestrune::asr {
namespace {

using Kind = CommitReason::Kind;

// Sleeps until the test releases every sleeper started so far, or the stop is requested.
class ManualSleeper {
public:
    PunctuationCommitLayer::Sleeper sleeper() {
        return [state = state_](std::chrono::nanoseconds duration, std::stop_token stop) {
            std::unique_lock lock(state->mutex);
            state->durations.push_back(duration);
            const auto ticket = state->started++;
            state->changed.notify_all();
            state->changed.wait(lock, stop, [&] { return state->released > ticket; });
        };
    }
    // Waits until `count` sleeps have started.
    void awaitStarted(std::uint64_t count) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->started >= count; });
    }
    void releaseAll() {
        const std::lock_guard lock(state_->mutex);
        state_->released = state_->started;
        state_->changed.notify_all();
    }
    std::vector<std::chrono::nanoseconds> durations() {
        const std::lock_guard lock(state_->mutex);
        return state_->durations;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable_any changed;
        std::uint64_t started = 0, released = 0;
        std::vector<std::chrono::nanoseconds> durations;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Collects the callback's updates; waits for the timer's.
class Updates {
public:
    PunctuationCommitLayer::UpdateCallback callback() {
        return [this](const CommitLayerUpdate& update) {
            const std::lock_guard lock(mutex_);
            updates_.push_back(update);
            changed_.notify_all();
        };
    }
    CommitLayerUpdate awaitCount(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return updates_.size() >= count; });
        return updates_[count - 1];
    }
    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return updates_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CommitLayerUpdate> updates_;
};

class PunctuationCommitLayerTest : public ::testing::Test {
protected:
    std::shared_ptr<PunctuationCommitLayer> make(bool commitOnTimeout = true) {
        auto layer = PunctuationCommitLayer::create(
            1.5, {U'.', U'?', U'!'}, commitOnTimeout,
            [] { return std::chrono::system_clock::time_point(std::chrono::seconds(42)); }, sleeper.sleeper());
        layer->setUpdateCallback(updates.callback());
        return layer;
    }

    ManualSleeper sleeper;
    Updates updates;
};

TEST_F(PunctuationCommitLayerTest, CommitsUpToTheLastMark) {
    struct Row {
        const char* partial;
        const char* committed;
        const char* ghost;
        const char* total;
        std::optional<CommitReason> reason;
    };
    const Row rows[] = {
        {"Hello world.", "Hello world. ", "", "Hello world. ", CommitReason::punctuation(U'.')},
        {"Hi. there", "Hi. ", "there", "Hi. there", CommitReason::punctuation(U'.')},
        {"Hi.   there", "Hi.   ", "there", "Hi.   there", CommitReason::punctuation(U'.')},
        {"a. b? c", "a. b? ", "c", "a. b? c", CommitReason::punctuation(U'?')},
        {"Wow!x", "Wow! ", "x", "Wow! x", CommitReason::punctuation(U'!')},
        // A mark between two digits belongs to the number.
        {"3.5 million", "", "3.5 million", "3.5 million", std::nullopt},
        {"It was 3.5. Then", "It was 3.5. ", "Then", "It was 3.5. Then", CommitReason::punctuation(U'.')},
        {"hello", "", "hello", "hello", std::nullopt},
    };
    for (const auto& row : rows) {
        auto layer = make();
        const auto update = layer->processPartialText(row.partial);
        EXPECT_EQ(update.committedText, row.committed) << row.partial;
        EXPECT_EQ(update.ghostText, row.ghost) << row.partial;
        EXPECT_EQ(update.totalText, row.total) << row.partial;
        EXPECT_EQ(update.lastCommitReason, row.reason) << row.partial;
        EXPECT_EQ(update.timestamp, std::chrono::system_clock::time_point(std::chrono::seconds(42)));
    }
}

TEST_F(PunctuationCommitLayerTest, EndOfUtteranceJoinsWithOneSpace) {
    auto layer = make();
    layer->processPartialText("Hi. there");
    auto update = layer->processEOU();
    EXPECT_EQ(update.committedText, "Hi. there");
    EXPECT_EQ(update.ghostText, "");
    EXPECT_EQ(update.lastCommitReason, CommitReason::endOfUtterance());
    // The ghost shows with the space its commit will insert.
    update = layer->processPartialText("again");
    EXPECT_EQ(update.committedText, "Hi. there");
    EXPECT_EQ(update.ghostText, "again");
    EXPECT_EQ(update.totalText, "Hi. there again");
    update = layer->processEOU();
    EXPECT_EQ(update.committedText, "Hi. there again");
    EXPECT_EQ(update.totalText, "Hi. there again");
    // Nothing to commit still reports, with the reason.
    update = layer->manualCommit();
    EXPECT_EQ(update.committedText, "Hi. there again");
    EXPECT_EQ(update.lastCommitReason, CommitReason::manualCommit());
    EXPECT_EQ(updates.count(), 5u);
}

TEST_F(PunctuationCommitLayerTest, DebounceCommitsTheCurrentGhostOnly) {
    auto layer = make();
    layer->processPartialText("hel");
    sleeper.awaitStarted(1);
    layer->processPartialText("hello");
    sleeper.awaitStarted(2);
    EXPECT_EQ(sleeper.durations().back(), std::chrono::milliseconds(1500));
    sleeper.releaseAll();
    const auto update = updates.awaitCount(3);
    EXPECT_EQ(update.committedText, "hello");
    EXPECT_EQ(update.ghostText, "");
    EXPECT_EQ(update.totalText, "hello");
    EXPECT_EQ(update.lastCommitReason, CommitReason::debounceTimeout());
    // The superseded timer committed nothing: one timer update only.
    layer->manualCommit();
    EXPECT_EQ(updates.awaitCount(4).lastCommitReason, CommitReason::manualCommit());
}

TEST_F(PunctuationCommitLayerTest, TimersThatMustNotCommit) {
    {
        auto layer = make(false);
        layer->processPartialText("hello");
        sleeper.awaitStarted(1);
        sleeper.releaseAll();
        layer->reset();
        const auto update = updates.awaitCount(2);
        EXPECT_EQ(update.totalText, "");
        EXPECT_EQ(update.lastCommitReason, std::nullopt);
    }
    {
        // A timer started before a reset never commits; nor one whose layer is gone.
        auto layer = make();
        layer->processPartialText("stale");
        sleeper.awaitStarted(2);
        layer->reset();
        sleeper.releaseAll();
        layer->processPartialText("next");
        sleeper.awaitStarted(3);
        layer.reset();
        sleeper.releaseAll();
    }
    EXPECT_EQ(updates.count(), 5u);
    for (std::size_t i = 1; i <= updates.count(); ++i)
        EXPECT_NE(updates.awaitCount(i).lastCommitReason, CommitReason::debounceTimeout());
}

}  // namespace
}  // namespace kestrune::asr
