#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/transcript/segment_list.hpp"
#include "app/test_support/player/fake_player.hpp"
#include "app/ui/transcript/tests/menu_input.hpp"
#include "app/ui/transcript/tests/transcript_phrases.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using namespace testing_support;

using postprocess::FakePlayer;
using postprocess::MixPlayerModel;
using Segment = storage::Transcript::Segment;
using Speaker = storage::Transcript::Speaker;

std::vector<Segment> manyPhrases(int count) {
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i) {
        segments.push_back(phrase(Speaker::others(), i * 2.0, i * 2.0 + 1, "phrase " + std::to_string(i)));
    }
    return segments;
}


class SegmentListTest : public testing::Test {
protected:
    std::shared_ptr<FakePlayer> fake = std::make_shared<FakePlayer>();
    MixPlayerModel player{fake};
    SegmentList list;
    std::vector<std::string> calls;

    SegmentList::Actions actions() {
        SegmentList::Actions actions;
        actions.rename = [this](std::int64_t n) { calls.push_back("rename " + std::to_string(n)); };
        actions.merge = [this](std::int64_t a, std::int64_t b) {
            calls.push_back("merge " + std::to_string(a) + " into " + std::to_string(b));
        };
        actions.moveToOthers = [this](const Segment& s) { calls.push_back("move " + s.text); };
        return actions;
    }

    void showList(int height = 300) {
        list.resize(500, height);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QRect rowRect(int row) const { return list.view()->visualRect(list.view()->model()->index(row, 0)); }
    // How far the row's middle is from the middle of the view, in pixels.
    int offCentre(int row) const { return std::abs(rowRect(row).center().y() - list.view()->viewport()->height() / 2); }
};

TEST_F(SegmentListTest, AClickOnAPhrasePlaysFromItsStart) {
    list.setContent({phrase(Speaker::me(), 3, 4, "hello"), phrase(Speaker::others(), 12, 13, "there")}, {}, {}, actions());
    list.setPlayer(&player);
    showList();

    EXPECT_EQ(list.view()->model()->index(1, 0).data(Qt::ToolTipRole).toString(), "Play from 0:12");
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(1).center());
    EXPECT_EQ(fake->seeks, std::vector<double>{12.0});
    EXPECT_EQ(fake->calls.back(), "play");
    EXPECT_TRUE(player.isPlaying());
    QApplication::processEvents();
    EXPECT_EQ(list.highlightedRow(), 1u) << "the phrase played is under the playhead";
}

TEST_F(SegmentListTest, RowMenusOfferWhatTheSpeakerAllowsAndCopyTrimsSpaces) {
    const SegmentList::Labels labels = {{Speaker::me(), "Me"}, {Speaker::others(), "Others"},
                                        {Speaker::participant(1), "Speaker 1"}, {Speaker::participant(2), "Speaker 2"},
                                        {Speaker::participant(3), "Anna & Co"}};
    list.setContent({phrase(Speaker::others(), 1, 2, "  hi\n"), phrase(Speaker::me(), 2, 3, "mine"),
                     phrase(Speaker::participant(2), 3, 4, "theirs")},
                    labels, {1, 2, 3}, actions());
    list.setPlayer(&player);
    showList();

    player.seek(2.5);
    QApplication::processEvents();
    test_support::widgets::saveGrab(list, "phrases");
    QMenu* menu = openContextMenu(*list.view()->viewport(), rowRect(0).center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu), (QStringList{"Play from Here", "Copy"}));
    QApplication::clipboard()->setText("old");
    choose(*menu, "Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "hi\n");

    menu = openContextMenu(*list.view()->viewport(), rowRect(1).center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu), (QStringList{"Play from Here", "Move Phrase to Others", "Copy"}));
    choose(*menu, "Move Phrase to Others");
    EXPECT_EQ(calls, std::vector<std::string>{"move mine"});

    menu = openContextMenu(*list.view()->viewport(), rowRect(2).center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu),
              (QStringList{"Play from Here", "Rename Speaker 2…", "Merge Speaker 2 Into", "Move Phrase to Others", "Copy"}));
    QMenu* merge = menu->actions().at(2)->menu();
    EXPECT_EQ(titles(*merge), (QStringList{"Speaker 1", "Anna && Co"})) << "targets in voice order, without itself";
    merge->actions().at(1)->trigger();
    choose(*menu, "Rename Speaker 2…");
    EXPECT_EQ(calls, (std::vector<std::string>{"move mine", "merge 2 into 3", "rename 2"}));
}

TEST_F(SegmentListTest, WithoutAPlayerNothingPlays) {
    list.setContent({phrase(Speaker::participant(2), 3, 4, "theirs")}, {}, {2}, {});
    showList();
    EXPECT_EQ(list.view()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "");
    QMenu* menu = openContextMenu(*list.view()->viewport(), rowRect(0).center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu), (QStringList{"Play from Here", "Move Phrase to Others", "Copy"}))
        << "no rename action, no other voice to merge into";
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    menu->close();
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(0).center());
    EXPECT_EQ(list.highlightedRow(), std::nullopt);
}

TEST_F(SegmentListTest, FollowsPlaybackOnlyWhilePlaying) {
    list.setContent(manyPhrases(200), {}, {}, actions());
    list.setPlayer(&player);
    showList(200);
    EXPECT_EQ(list.highlightedRow(), std::nullopt) << "nothing current before the first play";

    player.play(100.0);  // phrase 50, as a click on it does
    QApplication::processEvents();
    EXPECT_EQ(list.highlightedRow(), 50u);
    EXPECT_LE(offCentre(50), rowRect(50).height()) << "starting to play there follows at once";
    fake->report(120.0);
    QApplication::processEvents();
    EXPECT_EQ(list.highlightedRow(), 60u);
    EXPECT_LE(offCentre(60), rowRect(60).height()) << "the current phrase is centred while playing";

    player.togglePlayback();  // pause
    QApplication::processEvents();
    const int scrolled = list.view()->verticalScrollBar()->value();
    fake->report(300.0);
    QApplication::processEvents();
    EXPECT_EQ(list.highlightedRow(), 150u) << "paused: the highlight still moves";
    EXPECT_EQ(list.view()->verticalScrollBar()->value(), scrolled) << "but the list stays";
}

TEST_F(SegmentListTest, AFocusHighlightsItsPhraseUntilPlaybackAndCentresOnEachRequest) {
    list.setContent(manyPhrases(200), {}, {}, actions());
    list.setPlayer(&player);
    showList(200);
    const auto focus = app::TranscriptFocus::make(platform::Uuid::random(), platform::Uuid::random(), 240.0004);
    list.setFocusRequest(focus);
    EXPECT_EQ(list.highlightedRow(), 120u);
    QApplication::processEvents();
    EXPECT_LE(offCentre(120), rowRect(120).height());

    list.view()->verticalScrollBar()->setValue(0);
    list.setFocusRequest(focus);
    QApplication::processEvents();
    EXPECT_EQ(list.view()->verticalScrollBar()->value(), 0) << "an unchanged focus does not scroll";
    list.setFocusRequest(app::TranscriptFocus::make(focus.recordingID, focus.transcriptID, 240));
    QApplication::processEvents();
    EXPECT_LE(offCentre(120), rowRect(120).height()) << "the same place asked again";

    player.seek(10.0);
    QApplication::processEvents();
    EXPECT_EQ(list.highlightedRow(), 5u) << "the playhead's phrase takes over";
}

TEST_F(SegmentListTest, NoPhrasesShowNoSpeech) {
    list.setContent({}, {}, {}, actions());
    showList();
    const QLabel* empty = list.findChild<QLabel*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "No speech found.");
    EXPECT_FALSE(list.view()->isVisible());
}

struct TimeCase { double seconds; const char* text; };
class PhraseTime : public testing::TestWithParam<TimeCase> {};
TEST_P(PhraseTime, ChoosesThePatternOnTheUnroundedStart) {
    EXPECT_EQ(SegmentList::timeText(GetParam().seconds).toStdString(), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Times, PhraseTime, testing::Values(
    TimeCase{0.4, "0:00"}, TimeCase{65.4, "1:05"}, TimeCase{59.5, "1:00"}, TimeCase{3599.6, "60:00"},
    TimeCase{3600, "1:00:00"}));

TEST(PhraseText, TrimsSpaceSeparatorsAndTabsAtBothEndsAndKeepsLineBreaks) {
    struct Case { std::string text, trimmed; };
    const Case cases[] = {
        {" \thi\t ", "hi"},
        {"\xE3\x80\x80\xC2\xA0mitte\xE2\x80\x89", "mitte"},  // U+3000, U+00A0, U+2009
        {"  hi\n", "hi\n"},
        {"\na b\r", "\na b\r"},
        {" \xE3\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a cut U+3000 is no space: it stays, replaced
        {"\t \xE3\x80\x80", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentList::trimmedText(c.text).toStdString(), c.trimmed) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace quorvane::ui
