#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/postprocess/player/mix_player_model.hpp"
#include "app/test_support/player/fake_player.hpp"

namespace quorvane::postprocess {
namespace {

using Property = MixPlayerModel::Property;

class MixPlayerModelTest : public testing::Test {
protected:
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::unique_ptr<MixPlayerModel> model = std::make_unique<MixPlayerModel>(player);
    std::vector<Property> changes;

    void SetUp() override {
        model->observe([this](Property property) { changes.push_back(property); });
    }
    void loaded(double seconds) { player->finishLoad(seconds); }
};

TEST_F(MixPlayerModelTest, StartsIdleWithAQuarterSecondObserverAndALengthLoad) {
    EXPECT_FALSE(model->isPlaying());
    EXPECT_EQ(model->position(), 0);
    EXPECT_EQ(model->duration(), 0);
    EXPECT_FALSE(model->hasStarted());
    EXPECT_EQ(player->observerInterval, 0.25);
    ASSERT_TRUE(player->pendingLoad);
    loaded(12.5);
    EXPECT_EQ(model->duration(), 12.5);
    EXPECT_EQ(changes, std::vector<Property>{Property::duration});
    EXPECT_TRUE(player->calls.empty()) << "no seek repeated when nothing was sought";
}

TEST_F(MixPlayerModelTest, PlayNearTheEndRestartsFromZero) {
    struct Case { double position; bool rewinds; };
    for (const Case c : {Case{9.75, true}, Case{10.0, true}, Case{9.7, false}}) {
        auto fake = std::make_shared<FakePlayer>();
        MixPlayerModel model(fake);
        fake->finishLoad(10.0);
        fake->report(c.position);
        model.togglePlayback();
        EXPECT_TRUE(model.isPlaying());
        EXPECT_TRUE(model.hasStarted());
        const std::vector<std::string> expected =
            c.rewinds ? std::vector<std::string>{"seek 0.000000", "play"} : std::vector<std::string>{"play"};
        EXPECT_EQ(fake->calls, expected) << "at " << c.position;
        EXPECT_EQ(model.position(), c.rewinds ? 0.0 : c.position);
    }
}

TEST_F(MixPlayerModelTest, PlayBeforeTheLengthIsKnownStartsWhereItIs) {
    player->report(30);
    model->togglePlayback();
    EXPECT_EQ(player->calls, std::vector<std::string>{"play"});
    EXPECT_EQ(model->position(), 30);
}

TEST_F(MixPlayerModelTest, ToggleFlipsAtOnceAndTheNextReportFollowsThePlayer) {
    model->togglePlayback();
    EXPECT_TRUE(model->isPlaying());
    model->togglePlayback();
    EXPECT_FALSE(model->isPlaying());
    EXPECT_EQ(player->calls, (std::vector<std::string>{"play", "pause"}));

    // The player went on playing (waiting counts as playing); the report says so.
    player->status = Player::TimeControlStatus::waitingToPlay;
    player->report(1.5);
    EXPECT_TRUE(model->isPlaying());
    EXPECT_EQ(model->position(), 1.5);
}

TEST_F(MixPlayerModelTest, ReachingTheEndClearsPlayingAndPlayThenStartsOver) {
    loaded(20);
    model->togglePlayback();
    player->report(19.9);
    player->status = Player::TimeControlStatus::paused;  // stopped at the end by itself
    player->report(20);
    EXPECT_FALSE(model->isPlaying());
    EXPECT_EQ(model->position(), 20);
    player->calls.clear();
    model->togglePlayback();
    EXPECT_EQ(player->calls, (std::vector<std::string>{"seek 0.000000", "play"}));
}

TEST_F(MixPlayerModelTest, SeekMarksStartedAndUsesTheMediaTimescale) {
    model->seek(12.3456);
    EXPECT_TRUE(model->hasStarted());
    EXPECT_EQ(model->position(), 12.3456);
    ASSERT_EQ(player->seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(player->seeks[0], 7407.0 / 600);
    EXPECT_EQ(changes, (std::vector<Property>{Property::position, Property::hasStarted}));
}

TEST_F(MixPlayerModelTest, ASeekBeforeTheLoadIsRepeatedUnlessPlaying) {
    model->seek(42);
    loaded(100);
    EXPECT_EQ(player->seeks, (std::vector<double>{42, 42}));

    auto fake = std::make_shared<FakePlayer>();
    MixPlayerModel playing(fake);
    playing.play(42);
    fake->finishLoad(100);
    EXPECT_EQ(fake->seeks, std::vector<double>{42});
}

TEST_F(MixPlayerModelTest, PlayFromSeeksThenPlaysAndNeverPauses) {
    model->togglePlayback();
    player->calls.clear();
    model->play(5);
    EXPECT_EQ(player->calls, (std::vector<std::string>{"seek 5.000000", "play"}));
    EXPECT_TRUE(model->isPlaying());
    EXPECT_EQ(model->position(), 5);
}

TEST_F(MixPlayerModelTest, EqualValuesNotifyNobody) {
    player->report(0);  // position 0 and not playing: nothing changes
    EXPECT_TRUE(changes.empty());
    player->status = Player::TimeControlStatus::playing;
    player->report(0.25);
    player->report(0.5);
    EXPECT_EQ(changes, (std::vector<Property>{Property::position, Property::isPlaying, Property::position}));
}

TEST_F(MixPlayerModelTest, StopTwiceRemovesTheObserverOnce) {
    model->togglePlayback();
    model->stop();
    model->stop();
    EXPECT_FALSE(model->isPlaying());
    EXPECT_EQ(player->calls, (std::vector<std::string>{"play", "pause", "remove observer 1", "pause"}));
    player->report(3);  // no longer observed
    EXPECT_EQ(model->position(), 0);
}

TEST_F(MixPlayerModelTest, CallbacksAfterTheModelIsGoneDoNothing) {
    auto observer = player->timeObserver;
    model.reset();
    observer(5);  // a report already queued when the model went away
    player->finishLoad(10.0);
    EXPECT_EQ(player->calls, std::vector<std::string>{"remove observer 1"});
}

TEST_F(MixPlayerModelTest, AnUnloadableOrNonFiniteLengthStaysZero) {
    for (std::optional<double> answer : {std::optional<double>{}, std::optional<double>{std::nan("")}}) {
        auto fake = std::make_shared<FakePlayer>();
        MixPlayerModel model(fake);
        fake->finishLoad(answer);
        EXPECT_EQ(model.duration(), 0);
    }
}

}  // namespace
}  // namespace quorvane::postprocess
