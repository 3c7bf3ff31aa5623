#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/postprocess/player/mix_player_controls.hpp"
#include "app/test_support/player/fake_player.hpp"

namespace quorvane::postprocess {
namespace {

struct TimeCase { double seconds; const char* text; };
class TimeText : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, RoundsToSecondsAndSwitchesToHoursAtAnHour) {
    EXPECT_EQ(MixPlayerControls::timeText(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Times, TimeText,
                         testing::Values(TimeCase{0, "0:00"}, TimeCase{65, "1:05"}, TimeCase{59.5, "1:00"},
                                         TimeCase{59.49, "0:59"}, TimeCase{3599.6, "60:00"}, TimeCase{3600, "1:00:00"},
                                         TimeCase{3725, "1:02:05"}, TimeCase{36000.4, "10:00:00"}));

class MixPlayerControlsTest : public testing::Test {
protected:
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    MixPlayerModel model{player};
    MixPlayerControls controls{model};
};

TEST_F(MixPlayerControlsTest, BeforeTheLengthIsKnownSkipsGoToZeroAndTheSliderIsOff) {
    player->report(10);
    EXPECT_FALSE(controls.sliderEnabled());
    EXPECT_EQ(controls.sliderMaximum(), 1);
    controls.skipForward();
    EXPECT_EQ(model.position(), 0);
    player->report(10);
    controls.skipBack();
    EXPECT_EQ(player->seeks, (std::vector<double>{0, 0}));
}

TEST_F(MixPlayerControlsTest, SkipsAreClampedToTheFile) {
    player->finishLoad(100);
    EXPECT_TRUE(controls.sliderEnabled());
    EXPECT_EQ(controls.sliderMaximum(), 100);
    struct Case { double position; bool forward; double target; };
    for (const Case c : {Case{10, false, 0}, Case{40, false, 25}, Case{95, true, 100}, Case{50, true, 65}}) {
        player->report(c.position);
        c.forward ? controls.skipForward() : controls.skipBack();
        EXPECT_EQ(model.position(), c.target) << c.position << (c.forward ? " forward" : " back");
    }
}

TEST_F(MixPlayerControlsTest, ThePlayButtonFollowsThePlayingState) {
    EXPECT_STREQ(controls.playButton().title, "Play");
    EXPECT_STREQ(controls.playButton().symbol, "play.fill");
    controls.togglePlayback();
    EXPECT_STREQ(controls.playButton().title, "Pause");
    EXPECT_STREQ(controls.playButton().symbol, "pause.fill");
}

TEST_F(MixPlayerControlsTest, DraggingHoldsTheSliderAndSeeksOnceWhenReleased) {
    player->finishLoad(600);
    player->status = Player::TimeControlStatus::playing;
    player->report(10);
    controls.sliderEditingChanged(true);
    controls.sliderChanged(300);
    player->report(10.25);  // the player moves on underneath
    controls.sliderChanged(312.5);
    EXPECT_EQ(controls.sliderValue(), 312.5);
    EXPECT_EQ(controls.elapsedText(), "5:13");
    EXPECT_TRUE(player->seeks.empty());

    controls.sliderEditingChanged(false);
    EXPECT_EQ(player->seeks, std::vector<double>{312.5});
    player->report(312.75);
    EXPECT_EQ(controls.sliderValue(), 312.75);
    controls.sliderEditingChanged(false);  // a second end without a drag seeks nothing
    EXPECT_EQ(player->seeks.size(), 1u);
    EXPECT_EQ(controls.durationText(), "10:00");
}

}  // namespace
}  // namespace quorvane::postprocess
