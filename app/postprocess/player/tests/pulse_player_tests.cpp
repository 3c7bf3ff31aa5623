#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "app/postprocess/player/mix_player_model.hpp"
#include "app/postprocess/player/pulse_player.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

namespace quorvane::postprocess {
namespace {

// The main thread's queue, pumped by the test.
class TestMainQueue {
public:
    MainQueue queue() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
            wake_.notify_all();
        };
    }
    // Runs queued work until `done` holds; false when it did not within the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!wake_.wait_until(lock, deadline, [this] { return !work_.empty(); })) return done();
            auto work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            work();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
};

class PulsePlayerTest : public testing::Test {
protected:
    test_support::pulse::PulseDaemon pulse;
    platform::TemporaryFolder folder;
    TestMainQueue main;
};

TEST_F(PulsePlayerTest, PlaysTheMixToItsEndReportingTheTimeOnTheWay) {
    const auto path = folder.path() / "mix.m4a";
    fixtures::writeM4a(path, fixtures::sine(440, 48000, 36000), 48000, 1);  // 0.75 s
    auto owned = MixPlayerModel::forFile(path, main.queue());
    MixPlayerModel& model = *owned;
    ASSERT_TRUE(main.runUntil([&] { return model.duration() > 0; }));
    EXPECT_NEAR(model.duration(), 0.75, 0.03);

    std::vector<double> positions;
    model.observe([&](MixPlayerModel::Property property) {
        if (property == MixPlayerModel::Property::position) positions.push_back(model.position());
    });
    model.togglePlayback();
    bool sawSinkInput = false;
    ASSERT_TRUE(main.runUntil([&] {
        if (!sawSinkInput && !positions.empty() && model.isPlaying())
            sawSinkInput = !pulse.pactlOutput({"list", "short", "sink-inputs"}).empty();
        return !model.isPlaying();
    }));
    EXPECT_TRUE(sawSinkInput);
    ASSERT_GE(positions.size(), 2u);
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]) << i;
    EXPECT_NEAR(model.position(), model.duration(), 0.01);

    // At the end, Play starts over from 0 and plays to the end again.
    positions.clear();
    model.togglePlayback();
    ASSERT_TRUE(main.runUntil([&] { return !positions.empty() && !model.isPlaying(); }));
    EXPECT_LT(positions.front(), 0.3);
    EXPECT_NEAR(model.position(), model.duration(), 0.01);
}

TEST_F(PulsePlayerTest, PauseKeepsThePlaceHeardAndPlayGoesOnFromThere) {
    const auto path = folder.path() / "mix.m4a";
    fixtures::writeM4a(path, fixtures::sine(440, 48000, 96000), 48000, 1);  // 2 s
    auto player = std::make_shared<PulsePlayer>(path, main.queue());
    MixPlayerModel model(player);
    ASSERT_TRUE(main.runUntil([&] { return model.duration() > 0; }));
    model.togglePlayback();
    ASSERT_TRUE(main.runUntil([&] { return model.position() >= 0.3; }));
    model.togglePlayback();
    EXPECT_FALSE(model.isPlaying());
    // The worker's report of the paused place.
    const double before = model.position();
    ASSERT_TRUE(main.runUntil([&] { return model.position() != before; }, std::chrono::seconds(5)));
    const double paused = model.position();
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::paused);
    EXPECT_FALSE(model.isPlaying());
    EXPECT_GE(paused, 0.25);
    EXPECT_LT(paused, 1.5);

    std::vector<double> positions;
    model.observe([&](MixPlayerModel::Property property) {
        if (property == MixPlayerModel::Property::position) positions.push_back(model.position());
    });
    model.togglePlayback();
    // The report at the restart equals the paused place and changes nothing; the next one
    // is at most one interval (plus scheduling) further on.
    ASSERT_TRUE(main.runUntil([&] { return !positions.empty(); }));
    EXPECT_GE(positions.front(), paused + 0.2);
    EXPECT_LT(positions.front(), paused + 0.45);
    model.stop();
}

TEST_F(PulsePlayerTest, ASeekWhilePausedIsReportedAtItsExactTime) {
    const auto path = folder.path() / "mix.m4a";
    fixtures::writeM4a(path, fixtures::sine(440, 48000, 48000), 48000, 1);
    auto player = std::make_shared<PulsePlayer>(path, main.queue());
    std::vector<double> reports;
    player->addPeriodicTimeObserver(0.25, [&](double seconds) { reports.push_back(seconds); });
    player->seek(0.5);
    ASSERT_TRUE(main.runUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<double>{0.5});
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::paused);
}

TEST_F(PulsePlayerTest, AMissingFileHasNoLengthAndPlayEndsAtOnce) {
    auto player = std::make_shared<PulsePlayer>(folder.path() / "absent.m4a", main.queue());
    bool answered = false;
    std::optional<double> length = 1;
    player->loadDuration([&](std::optional<double> seconds) {
        answered = true;
        length = seconds;
    });
    ASSERT_TRUE(main.runUntil([&] { return answered; }));
    EXPECT_FALSE(length);

    std::vector<double> reports;
    player->addPeriodicTimeObserver(0.25, [&](double seconds) { reports.push_back(seconds); });
    player->play();
    ASSERT_TRUE(main.runUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::paused);
    EXPECT_EQ(reports, std::vector<double>{0});
}

}  // namespace
}  // namespace quorvane::postprocess
