#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/library_model/library.hpp"
#include "app/ui/transcript/segment_list.hpp"
#include "app/ui/transcript/talk_time_view.hpp"
#include "app/ui/transcript/transcript_body.hpp"
#include "app/ui/transcript/transcript_content.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/player/fake_player.hpp"
#include "app/ui/transcript/tests/menu_input.hpp"
#include "app/ui/transcript/tests/transcript_phrases.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using namespace testing_support;

namespace fs = std::filesystem;
using library::Library;
using library::LibraryDatabase;
using postprocess::FakePlayer;
using postprocess::MixPlayerModel;
using storage::RecordingMeta;
using storage::Transcript;
using Speaker = Transcript::Speaker;
using namespace test_support::widgets;


// A transcript with me and two participants in a recording folder, a library
// over a real database, private preferences and a scripted player.
class TranscriptContentTest : public testing::Test {
protected:
    TranscriptContentTest() {
        fs::create_directories(folder);
        transcript.id = platform::Uuid::random();
        transcript.engine = "apple-speechtranscriber";
        transcript.segments = {phrase(Speaker::participant(1), 1, 3, "Hello"), phrase(Speaker::me(), 4, 6, "Hi there"),
                               phrase(Speaker::participant(2), 8, 10, "Morning")};
        Transcript::Participant one, two;
        one.number = 1;
        one.speechSec = 2;
        two.number = 2;
        two.speechSec = 2;
        two.embedding = std::vector<float>{0.5f, 0.5f};
        transcript.participants = std::vector{one, two};
        transcript.write(folder);
        library = std::make_unique<Library>(storage::RecordingStore(temporary.path() / "Recordings"), preferences,
                                            LibraryDatabase::open(temporary.path() / "Library.sqlite"), false);
    }

    std::unique_ptr<TranscriptContent> makeContent(MixPlayerModel* withPlayer = nullptr) {
        auto content = std::make_unique<TranscriptContent>(*library, preferences, folder, transcript, 60.0, withPlayer);
        content->resize(700, 500);
        content->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(content.get()));
        QApplication::processEvents();
        return content;
    }

    static SegmentList* phrases(const TranscriptContent& content) { return content.findChild<SegmentList*>(); }
    static bool showsTalkTime(const TranscriptContent& content) {
        const auto* stack = content.findChild<QStackedWidget*>();
        return qobject_cast<TalkTimeView*>(stack->currentWidget()) != nullptr;
    }

    platform::TemporaryFolder temporary;
    fs::path folder = temporary.path() / "Recordings" / "call";
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(temporary.path() / "preferences.json");
    Transcript transcript;
    std::unique_ptr<Library> library;
};

TEST_F(TranscriptContentTest, RenamingASpeakerFromItsPhraseWritesTheNameAndShowsIt) {
    auto content = makeContent();
    QListView* view = phrases(*content)->view();
    const QRect third = view->visualRect(view->model()->index(2, 0));
    QMenu* menu = openContextMenu(*view->viewport(), third.center());
    ASSERT_NE(menu, nullptr);
    choose(*menu, "Rename Speaker 2…");

    QWidget* dialog = topLevel("Rename Speaker");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    auto* name = dialog->findChild<QLineEdit*>();
    type(*name, "Anna");
    ASSERT_TRUE(clickButton(*dialog, "Rename"));
    QApplication::processEvents();

    const Transcript written = Transcript::read(folder, transcript.id);
    EXPECT_EQ(written.participants->at(1).name, "Anna");
    EXPECT_EQ(view->model()->index(2, 0).data(Qt::AccessibleTextRole).toString().split(' ').front(), "Anna");
    EXPECT_NE(findButton(*content, "Anna"), nullptr) << "the participants bar shows the name";
    const auto profiles = library->database()->voiceProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name, "Anna") << "the voice is remembered";
    saveGrab(*content, "transcript-renamed");
}

TEST_F(TranscriptContentTest, ACorrectionKeepsThePlaceInTheList) {
    for (int i = 0; i < 100; ++i) {
        transcript.segments.push_back(phrase(Speaker::participant(2), 10.0 + i, 12.0 + i, "More"));
    }
    transcript.write(folder);
    auto content = makeContent();
    QListView* view = phrases(*content)->view();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const int place = view->verticalScrollBar()->value();
    ASSERT_GT(place, 0);

    content->startRenaming(2);
    QWidget* dialog = topLevel("Rename Speaker");
    ASSERT_NE(dialog, nullptr);
    type(*dialog->findChild<QLineEdit*>(), "Bo");
    ASSERT_TRUE(clickButton(*dialog, "Rename"));
    QApplication::processEvents();
    ASSERT_EQ(Transcript::read(folder, transcript.id).participants->at(1).name, "Bo");
    EXPECT_EQ(view->verticalScrollBar()->value(), place);
}

TEST_F(TranscriptContentTest, ThePickerSwitchesViewsAndTheChoiceIsKept) {
    auto content = makeContent();
    EXPECT_FALSE(showsTalkTime(*content));
    ASSERT_TRUE(clickButton(*content, "Talk Time"));
    EXPECT_TRUE(showsTalkTime(*content));
    EXPECT_EQ(preferences->string("transcriptTab"), "talkTime");

    auto next = makeContent();
    EXPECT_TRUE(showsTalkTime(*next)) << "the next transcript opens on the last choice";
    next->setFocusRequest(app::TranscriptFocus::make(platform::Uuid::random(), transcript.id, 8.0));
    EXPECT_FALSE(showsTalkTime(*next)) << "a phrase request shows the phrases";
    EXPECT_EQ(phrases(*next)->highlightedRow(), 2u);

    preferences->set("transcriptTab", "bogus");
    EXPECT_FALSE(showsTalkTime(*makeContent()));
}

TEST_F(TranscriptContentTest, APlayButtonOfTheBarPlaysTheSpeakersFirstPhrase) {
    preferences->set("transcriptTab", "talkTime");
    auto fake = std::make_shared<FakePlayer>();
    MixPlayerModel player(fake);
    auto content = makeContent(&player);
    QToolButton* playMe = nullptr;
    for (QToolButton* button : content->findChildren<QToolButton*>())
        if (button->accessibleName() == "Play Me") playMe = button;
    ASSERT_NE(playMe, nullptr);
    click(*playMe);
    EXPECT_EQ(fake->seeks, std::vector<double>{4.0});
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(showsTalkTime(*content));
}

TEST_F(TranscriptContentTest, TagsAreReadAgainWhenTheIndexChanges) {
    transcript.participants->at(1).name = "Anna";
    transcript.write(folder);
    auto content = makeContent();
    EXPECT_TRUE(content->tags().empty());
    const LibraryDatabase& database = *library->database();
    database.rememberVoice("Anna", {0.5f, 0.5f}, 2, transcript.id, 2);
    database.setTags({"Acme"}, database.voiceProfiles().front().id);
    library->transcriptEdited(transcript);  // the index changed
    QApplication::processEvents();
    EXPECT_EQ(content->tags(), (ParticipantTags{{2, {"Acme"}}}));
    EXPECT_EQ(findButton(*content, "Anna")->toolTip(),
              "Anna (Acme). Rename this speaker, or merge it into another one if it's the same person");
}

TEST_F(TranscriptContentTest, AnUnwritableDocumentShowsTheErrorAndChangesNothing) {
    auto content = makeContent();
    fs::remove_all(folder);
    std::ofstream(folder) << "taken";
    auto* reject = content->findChild<SegmentList*>();
    ASSERT_NE(reject, nullptr);
    content->startRenaming(1);
    QWidget* dialog = topLevel("Rename Speaker");
    ASSERT_NE(dialog, nullptr);
    type(*dialog->findChild<QLineEdit*>(), "Bo");
    press(*dialog->findChild<QLineEdit*>(), Qt::Key_Return);
    QApplication::processEvents();

    QMessageBox* alert = content->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), "Couldn't Change the Speaker");
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_EQ(content->transcript(), transcript);
    ASSERT_TRUE(clickButton(*alert, "OK"));
}

TEST_F(TranscriptContentTest, TheBodyShowsAFailedRunOrReadsItsDocumentOnce) {
    RecordingMeta::TranscriptRef failed{platform::Uuid::random(), "osmilune:large-v3-v20240930_turbo_632MB", {},
                                        RecordingMeta::TranscriptRef::Status::failed, std::nullopt, "E"};
    int retries = 0;
    TranscriptBody failedBody(*library, preferences, failed, folder, 60.0, nullptr, [&] { ++retries; });
    failedBody.show();
    EXPECT_NE(findLabel(failedBody, "Whisper couldn't transcribe this recording: E"), nullptr)
        << visibleTexts(failedBody).join(" | ").toStdString();
    ASSERT_TRUE(clickButton(failedBody, "Try Again"));
    EXPECT_EQ(retries, 1);

    struct Case { std::string engine; std::optional<std::string> error; const char* text; };
    for (const Case& c : {Case{"apple-speechtranscriber", "E", "PocketSphinx couldn't transcribe this recording: E"},
                          Case{"X", std::nullopt, "X couldn't transcribe this recording: unknown error"}}) {
        failed.engine = c.engine;
        failed.error = c.error;
        EXPECT_EQ(TranscriptBody::failureText(failed), c.text);
    }

    RecordingMeta::TranscriptRef missing{platform::Uuid::random(), "apple-speechtranscriber", {},
                                         RecordingMeta::TranscriptRef::Status::done, std::nullopt, std::nullopt};
    TranscriptBody missingBody(*library, preferences, missing, folder, 60.0, nullptr, {});
    missingBody.show();
    ASSERT_EQ(visibleTexts(missingBody).size(), 1);
    EXPECT_TRUE(visibleTexts(missingBody).front().startsWith("Couldn't open the transcript: "));

    RecordingMeta::TranscriptRef done = missing;
    done.id = transcript.id;
    TranscriptBody body(*library, preferences, done, folder, 60.0, nullptr, {});
    EXPECT_EQ(body.content(), nullptr) << "read when shown, not before";
    body.show();
    ASSERT_NE(body.content(), nullptr);
    fs::remove(folder / Transcript::fileName(transcript.id));
    body.hide();
    body.show();
    EXPECT_EQ(body.content()->transcript(), transcript) << "shown again without reading";
}

}  // namespace
}  // namespace quorvane::ui
