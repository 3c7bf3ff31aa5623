#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

#include "app/ui/transcript/talk_time_view.hpp"
#include "app/ui/transcript/tests/transcript_phrases.hpp"
#include "app/test_support/player/fake_player.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using postprocess::FakePlayer;
using postprocess::MixPlayerModel;
using storage::TalkTime;
using storage::Transcript;
using namespace test_support::widgets;

using testing_support::phrase;

// Me for 45 s and participant 2 for 15 s in a call of `length` seconds.
TalkTime talkOf(double length) {
    Transcript transcript;
    transcript.segments = {phrase(Transcript::Speaker::me(), 0, 45), phrase(Transcript::Speaker::participant(2), 45, 60)};
    return TalkTime(transcript, length);
}

const TalkTimeView::Labels labels = {{Transcript::Speaker::me(), "Me"}, {Transcript::Speaker::participant(2), "Anna"}};

QList<QWidget*> timelines(const QWidget& view) {
    return view.findChildren<QWidget*>(QStringLiteral("timeline"));
}

TEST(TalkTimeView, ShowsSharesDurationsAndTheAxis) {
    TalkTimeView view(talkOf(3600), labels, nullptr);
    view.resize(600, 400);
    view.show();
    const QStringList texts = visibleTexts(view);
    for (const char* text : {"Me", "Anna", "75%", "25%", "0:45", "0:15", "Who Spoke When", "Silence", "59:00",
                             "0:00", "30:00", "1:00:00"})
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.join(" | ").toStdString();
    EXPECT_EQ(findLabel(view, "Silence")->toolTip(), "Time nobody talked, from the recording's length");
    EXPECT_EQ(timelines(view).size(), 2);
    EXPECT_EQ(timelines(view).front()->toolTip(), "") << "no player, no help";
}

TEST(TalkTimeView, SilenceShowsFromOneSecond) {
    for (const auto& [length, shown] : {std::pair{60.9, false}, std::pair{61.0, true}}) {
        TalkTimeView view(talkOf(length), labels, nullptr);
        view.show();
        EXPECT_EQ(findLabel(view, "Silence") != nullptr, shown) << "length " << length;
    }
}

TEST(TalkTimeView, NoSpeakersShowNoSpeech) {
    TalkTimeView view(TalkTime(Transcript{}, 30.0), labels, nullptr);
    view.show();
    EXPECT_EQ(visibleTexts(view), QStringList{"No speech found."});
}

TEST(TalkTimeView, AClickOnATimelinePlaysFromThere) {
    auto fake = std::make_shared<FakePlayer>();
    MixPlayerModel player(fake);
    TalkTimeView view(talkOf(120), labels, &player);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget* timeline = timelines(view).front();
    EXPECT_EQ(timeline->toolTip(), "Click to play from there");
    const QImage before = timeline->grab().toImage();

    QTest::mouseClick(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(0, 7));
    EXPECT_EQ(fake->seeks, std::vector<double>{0.0});
    EXPECT_TRUE(player.isPlaying());
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(timeline->width() - 1, 7));
    EXPECT_EQ(fake->seeks.back(), 120.0) << "the far right is the recording's end";

    player.seek(60);
    QApplication::processEvents();
    EXPECT_NE(timeline->grab().toImage(), before) << "the playhead is drawn once playback started";
    test_support::widgets::saveGrab(view, "talk-time-playing");
}

TEST(TalkTimeView, WithoutAPlayerATimelineClickDoesNothing) {
    TalkTimeView view(talkOf(120), {}, nullptr);
    view.show();
    QWidget* timeline = timelines(view).front();
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("share")).size(), 2) << "unlabelled speakers keep their bars";
}

// A speaker named like markup is shown by that name, in the label and its tooltip.
class TalkTimeMarkupNames : public testing::TestWithParam<QString> {};

TEST_P(TalkTimeMarkupNames, ShowTheNameAsItIs) {
    const QString name = GetParam();
    TalkTimeView view(talkOf(120), {{Transcript::Speaker::me(), "Me"}, {Transcript::Speaker::participant(2), name.toStdString()}},
                      nullptr);
    view.show();
    QLabel* shown = nullptr;
    for (auto* label : view.findChildren<QLabel*>())
        if (label->toolTip() != "" && test_support::widgets::renderedToolTip(*label) == name) shown = label;
    ASSERT_NE(shown, nullptr) << "no label with the name as its tooltip";
    QString text = test_support::widgets::renderedText(*shown);
    if (text.endsWith(QChar(0x2026))) text.chop(1);  // elided at 120 points
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(name.startsWith(text)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, TalkTimeMarkupNames, testing::ValuesIn(test_support::widgets::markupLikeTexts()));

}  // namespace
}  // namespace quorvane::ui
