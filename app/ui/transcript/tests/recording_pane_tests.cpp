#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include "app/diagnostics/file_browser.hpp"
#include "app/library_model/library.hpp"
#include "app/transcription/transcription_queue.hpp"
#include "app/ui/transcript/mix_player_view.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/transcript/recording_pane.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "app/test_support/player/fake_player.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using postprocess::FakePlayer;
using postprocess::MixPlayerModel;
using storage::RecordingMeta;
using namespace test_support::widgets;

// Recordings on disk, the library over them, a queue that never runs a job,
// and players over scripted audio.
class RecordingPaneTest : public testing::Test {
protected:
    RecordingPaneTest() {
        library = std::make_unique<library::Library>(storage::RecordingStore(root()), preferences, std::nullopt, false);
        transcription::TranscriptionQueue::Services services;
        queue = std::make_unique<transcription::TranscriptionQueue>(services);
    }

    fs::path root() const { return temporary.path() / "Recordings"; }
    std::string storedTitle() const {
        return RecordingMeta::fromJson(platform::parseJson(platform::readFile(root() / "a" / "meta.json"))).title;
    }

    platform::Uuid add(const std::string& name, RecordingMeta::Status status, bool withMix,
                       std::optional<double> duration = 3600, std::function<void(RecordingMeta&)> change = {}) {
        RecordingMeta meta;
        meta.id = platform::Uuid::random();
        meta.title = "Weekly sync";
        meta.startedAt = platform::Date(std::chrono::seconds(1772532000));
        meta.durationSec = duration;
        meta.status = status;
        meta.system = {48000, 1, {}, std::nullopt};
        meta.mic = {48000, 1, {}, std::nullopt};
        if (change) change(meta);
        const fs::path folder = root() / name;
        fs::create_directories(folder);
        meta.write(folder);
        if (withMix) std::ofstream(folder / "mix.m4a") << "audio";
        library->reload();
        return meta.id;
    }

    // Clicks "Show in File Manager" of a recording with PATH set to `path`, and returns
    // the alert's text (none when no alert came), after closing it.
    std::optional<std::string> showInFileManagerAlert(const std::string& path);

    std::unique_ptr<RecordingPane> makePane() {
        RecordingPane::Services services{
            {*library, *queue, [] { return false; }, preferences, {}, {}},
            [this](const fs::path&) {
                players.push_back(std::make_shared<FakePlayer>());
                return std::make_unique<MixPlayerModel>(players.back());
            }};
        auto pane = std::make_unique<RecordingPane>(services);
        pane->resize(800, 600);
        pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        return pane;
    }

    platform::TemporaryFolder temporary;
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(temporary.path() / "preferences.json");
    std::unique_ptr<library::Library> library;
    std::unique_ptr<transcription::TranscriptionQueue> queue;
    std::vector<std::shared_ptr<FakePlayer>> players;
};

TEST_F(RecordingPaneTest, ShowsWhatTheRecordingsStatusAllows) {
    const auto recording = add("a", RecordingMeta::Status::recording, false);
    const auto unprocessed = add("b", RecordingMeta::Status::done, false, std::nullopt);
    const auto failedWithMix = add("c", RecordingMeta::Status::failed, true);
    auto pane = makePane();
    EXPECT_NE(findLabel(*pane, "Select a Recording"), nullptr);
    pane->showRecording(platform::Uuid::random(), std::nullopt);
    EXPECT_NE(findLabel(*pane, "Select a Recording"), nullptr) << "an id the library does not list";

    pane->showRecording(recording, std::nullopt);
    EXPECT_NE(findLabel(*pane, "Recording in progress…"), nullptr);
    EXPECT_FALSE(pane->detail()->titleField()->isEnabled());
    EXPECT_FALSE(findButton(*pane, "Move to Trash")->isEnabled());
    EXPECT_TRUE(findButton(*pane, "Show in File Manager")->isEnabled());
    EXPECT_EQ(pane->detail()->section(), nullptr);

    pane->showRecording(unprocessed, std::nullopt);
    QApplication::processEvents();
    EXPECT_NE(findLabel(*pane, "This recording hasn't been processed yet."), nullptr);
    EXPECT_NE(findButton(*pane, "Process Now"), nullptr);
    EXPECT_NE(pane->detail()->section(), nullptr);
    EXPECT_EQ(pane->detail()->player(), nullptr);

    pane->showRecording(failedWithMix, std::nullopt);
    QApplication::processEvents();
    EXPECT_NE(pane->findChild<MixPlayerView*>(), nullptr) << "the mix is looked for before the status";
    EXPECT_EQ(pane->detail()->section(), nullptr);
    EXPECT_NE(findLabel(*pane, "1:00:00"), nullptr);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(players[0]->calls.empty()) << "creating the player never plays";
}

// Audio lost between a track's files while the sound server restarted stays in the document
// (one file's end, the next one's start): a recording shown after a relaunch tells it as the
// window told it live, whatever became of its export.
TEST_F(RecordingPaneTest, AudioMissingBetweenATracksFilesIsToldForAPastRecording) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    using Placement = std::vector<std::pair<double, double>>;  // start, length
    const auto track = [](const std::string& name, const Placement& placement) {
        RecordingMeta::Track value{48000, 1, {}, std::vector<RecordingMeta::Segment>{}};
        for (size_t i = 0; i < placement.size(); ++i) {
            const std::string file = name + "-00" + std::to_string(i + 1) + ".caf";
            value.segments.push_back(file);
            value.segmentInfo->push_back({file, placement[i].first, placement[i].second, 48000, 1});
        }
        return value;
    };
    const std::string end =
        " couldn't be recorded: the sound server or the audio device stopped answering for a while. "
        "Recording went on when it came back.";
    struct Case {
        std::string name;
        RecordingMeta::Status status;
        bool withMix;
        Placement system;
        Placement mic;
        std::optional<std::string> told;
    };
    const Case cases[] = {
        {"done, with its mix", RecordingMeta::Status::done, true, {{1.8, 1}, {5.1, 4}}, {{1.9, 1}, {4.7, 4}},
         "2 seconds of the other side's audio and 2 seconds of your microphone"},
        {"not processed yet", RecordingMeta::Status::done, false, {{0, 81}}, {{0, 10}, {13, 5}, {80, 1}},
         "1 minute, 5 seconds of your microphone"},
        {"failed export", RecordingMeta::Status::failed, false, {{0, 10}, {12, 3}}, {{0, 15}},
         "2 seconds of the other side's audio"},
        {"a restart's own latency", RecordingMeta::Status::done, true, {{0, 10}, {10.4, 5}}, {{0, 10}, {10.1, 5}},
         std::nullopt},
        {"one file each", RecordingMeta::Status::done, true, {{0, 30}}, {{0.1, 30}}, std::nullopt},
        {"still recording: the window's own line tells it", RecordingMeta::Status::recording, false,
         {{0, 10}, {13, 5}}, {{0, 18}}, std::nullopt},
    };
    std::vector<platform::Uuid> ids;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ids.push_back(add(std::to_string(i), c.status, c.withMix, 3600, [&](RecordingMeta& meta) {
            meta.system = track("system", c.system);
            meta.mic = track("mic", c.mic);
        }));
    }
    auto pane = makePane();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        pane->showRecording(ids[i], std::nullopt);
        QApplication::processEvents();
        const QStringList shown = visibleTexts(*pane);
        QStringList told;
        for (const auto& text : shown) {
            if (text.endsWith(QString::fromStdString(end))) told << text;
        }
        if (c.told) {
            EXPECT_EQ(told, QStringList{QString::fromStdString(*c.told + end)}) << c.name << ": " << shown.join("|").toStdString();
            const QLabel* label = findLabel(*pane, QString::fromStdString(*c.told + end));
            EXPECT_TRUE(label && label->isVisible()) << c.name;
        } else {
            EXPECT_TRUE(told.isEmpty()) << c.name << ": " << told.join("|").toStdString();
        }
    }

    // The same detail kept over a reload that changed nothing still tells it once.
    pane->showRecording(ids[0], std::nullopt);
    library->reload();
    QApplication::processEvents();
    EXPECT_EQ(visibleTexts(*pane).filter(QString::fromStdString(end)).size(), 1);
    icu::Locale::setDefault(previous, status);
}

TEST_F(RecordingPaneTest, TheTitleIsSavedOnReturnTrimmed) {
    const auto id = add("a", RecordingMeta::Status::done, true);
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    QLineEdit* title = pane->detail()->titleField();
    title->selectAll();
    type(*title, "   ");
    press(*title, Qt::Key_Return);
    EXPECT_EQ(library->entries().front().meta.title, "Weekly sync") << "a blank title changes nothing";

    title->selectAll();
    type(*title, "  Call  ");
    EXPECT_EQ(storedTitle(), "Weekly sync") << "not per keystroke";
    press(*title, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(storedTitle(), "Call");
    EXPECT_EQ(title->text(), "Call") << "the field follows the stored title";

    title->selectAll();
    type(*title, "Later");
    pane->showRecording(std::nullopt, std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedTitle(), "Later") << "saved when the detail goes away";
}

// The recordings' disk made read-only while the program runs (a real read-only mount, which
// root cannot write past either): Return in the title says why the title was not stored.
TEST_F(RecordingPaneTest, ATitleThatCannotBeStoredSaysWhy) {
    fs::create_directories(root());
    test_support::SmallTmpfs disk(1024 * 1024, root());
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const auto id = add("a", RecordingMeta::Status::done, true);
    ASSERT_TRUE(disk.makeReadOnly());
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    QLineEdit* title = pane->detail()->titleField();
    title->selectAll();
    type(*title, "Call");
    press(*title, Qt::Key_Return);

    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return topLevel("Couldn't Rename") != nullptr; }));
    EXPECT_NE(findLabel(*topLevel("Couldn't Rename"),
                        qstr("couldn't write " + (root() / "a" / "meta.json").string() + ": Read-only file system")),
              nullptr);
    EXPECT_EQ(storedTitle(), "Weekly sync");
    ASSERT_TRUE(clickButton(*topLevel("Couldn't Rename"), "OK"));
    pane.reset();
    disk.unmount();
}

// An export that fails (a recording whose meta.json lists no audio, through the real exporter)
// says why, and meta.json keeps only that it failed.
TEST_F(RecordingPaneTest, AFailedExportSaysWhy) {
    const auto id = add("a", RecordingMeta::Status::done, false, std::nullopt);
    const std::string before = platform::readFile(root() / "a" / "meta.json");
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    ASSERT_TRUE(clickButton(*pane, "Process Now"));
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] {
        return findLabel(*pane, "Couldn't prepare the audio for this recording: The recording has no audio to export.");
    })) << visibleTexts(*pane).join("|").toStdString();
    const auto stored = platform::parseJson(platform::readFile(root() / "a" / "meta.json"));
    EXPECT_EQ(stored.member("status").asString(), "failed");
    const auto keys = [](const platform::JsonValue& document) {
        std::vector<std::string> names;
        for (const auto& member : document.asObject()) names.push_back(member.first);
        return names;
    };
    EXPECT_EQ(keys(stored), keys(platform::parseJson(before))) << "no key of its own";
}

TEST_F(RecordingPaneTest, MoveToTrashAsksWithTheStoredTitle) {
    const auto id = add("a", RecordingMeta::Status::done, true);
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    type(*pane->detail()->titleField(), " edited");
    DialogAnswerer answer([](QWidget& dialog) {
        EXPECT_NE(findLabel(dialog, "Move “Weekly sync” to the Trash?"), nullptr);
        EXPECT_NE(findLabel(dialog, "All audio files of this recording go to the Trash."), nullptr);
        return clickButton(dialog, "Move to Trash");
    });
    ASSERT_TRUE(clickButton(*pane, "Move to Trash"));
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return answer.answered() == 1; }));
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(root() / "a"));
    EXPECT_NE(findLabel(*pane, "Select a Recording"), nullptr);
}

std::optional<std::string> RecordingPaneTest::showInFileManagerAlert(const std::string& path) {
    const auto id = add("a", RecordingMeta::Status::done, true);
    const tarvenic::hub::testing_support::ScopedEnvironment scopedPath("PATH", path);
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    if (!clickButton(*pane, "Show in File Manager")) return std::nullopt;
    QWidget* alert = nullptr;
    if (!test_support::qt::processEventsUntil(
            [&] { return (alert = topLevel("Couldn't Show in File Manager")) != nullptr; })) {
        return std::nullopt;
    }
    const auto text = renderedInformativeText(*alert).toStdString();
    EXPECT_TRUE(clickButton(*alert, "OK"));
    return text;
}

// Without a file manager on the bus or xdg-open on PATH nothing shows the
// recording, and the pane says so.
TEST_F(RecordingPaneTest, WithNothingToShowTheRecordingWithTheUserIsTold) {
    const platform::TemporaryFolder empty;
    EXPECT_EQ(showInFileManagerAlert(empty.path().string()), std::string(diagnostics::noOpenerText));
}

// xdg-open starts, then fails (no program for folders): its exit is read and the pane says why.
TEST_F(RecordingPaneTest, AnOpenerThatFailsAfterStartingIsReported) {
    const platform::TemporaryFolder bin;
    platform::writeFileAtomically(bin.path() / "xdg-open",
                                  "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 4\n", 0700);
    const std::string folder = (root() / "a").string();
    EXPECT_EQ(showInFileManagerAlert(bin.path().string() + ":/usr/bin:/bin"),
              "xdg-open couldn't open " + folder + ": xdg-open: no method available for opening '" + folder + "'.");
}

// Cancel is the default: Return in the question keeps the recording.
TEST_F(RecordingPaneTest, ReturnInTheMoveToTrashQuestionKeepsTheRecording) {
    const auto id = add("a", RecordingMeta::Status::done, true);
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    QPointer<QWidget> asked;
    DialogAnswerer answer([&](QWidget& dialog) {
        asked = &dialog;
        pressInWindow(dialog, Qt::Key_Return);
        return true;
    });
    ASSERT_TRUE(clickButton(*pane, "Move to Trash"));
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return answer.answered() == 1 && asked.isNull(); }));
    QApplication::processEvents();
    EXPECT_TRUE(fs::exists(root() / "a"));
    ASSERT_NE(pane->detail(), nullptr);
    EXPECT_EQ(pane->detail()->entry().meta.id, id) << "still shown";
}

TEST_F(RecordingPaneTest, AFailedMoveToTrashSaysSoAndKeepsTheRecording) {
    const auto id = add("a", RecordingMeta::Status::done, true);
    // The Trash's place is taken by a file, on the recordings' own device.
    struct DataHome {
        QByteArray saved = qgetenv("XDG_DATA_HOME");
        explicit DataHome(const fs::path& folder) { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.string())); }
        ~DataHome() { qputenv("XDG_DATA_HOME", saved); }
    };
    fs::create_directories(temporary.path() / "data");
    std::ofstream(temporary.path() / "data" / "Trash") << "not a folder";
    const DataHome dataHome(temporary.path() / "data");
    auto pane = makePane();
    pane->showRecording(id, std::nullopt);
    DialogAnswerer answer([](QWidget& dialog) {
        return findButton(dialog, "Move to Trash") && clickButton(dialog, "Move to Trash");
    });
    ASSERT_TRUE(clickButton(*pane, "Move to Trash"));
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return topLevel("Couldn't Move to Trash") != nullptr; }));
    EXPECT_NE(findLabel(*topLevel("Couldn't Move to Trash"),
                        qstr("couldn't create folder " + (temporary.path() / "data" / "Trash").string() +
                             ": Not a directory")),
              nullptr);
    EXPECT_TRUE(fs::exists(root() / "a"));
    QApplication::processEvents();
    EXPECT_EQ(pane->detail()->entry().meta.id, id) << "still shown";
    ASSERT_TRUE(clickButton(*topLevel("Couldn't Move to Trash"), "OK"));
}

TEST_F(RecordingPaneTest, AFocusSeeksThePlayerAndTheControlsDriveIt) {
    const auto id = add("a", RecordingMeta::Status::done, true);
    const auto focus = app::TranscriptFocus::make(id, platform::Uuid::random(), 12.5);
    auto pane = makePane();
    pane->showRecording(id, focus);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->seeks, std::vector<double>{12.5}) << "the player is created at the focus";
    pane->showRecording(id, app::TranscriptFocus::make(id, focus.transcriptID, 20));
    EXPECT_EQ(players[0]->seeks.back(), 20) << "an existing player seeks";
    pane->showRecording(id, app::TranscriptFocus::make(platform::Uuid::random(), focus.transcriptID, 30));
    EXPECT_EQ(players[0]->seeks.back(), 20) << "a focus into another recording is not passed on";

    auto* view = pane->findChild<MixPlayerView*>();
    ASSERT_NE(view, nullptr);
    saveGrab(*pane, "recording-pane");
    EXPECT_FALSE(view->slider()->isEnabled()) << "no length yet";
    players[0]->finishLoad(100.0);
    EXPECT_TRUE(view->slider()->isEnabled());

    pane->detail()->player()->seek(10);
    ASSERT_TRUE(clickButton(*view, "Back 15 Seconds"));
    EXPECT_EQ(players[0]->seeks.back(), 0);
    ASSERT_TRUE(clickButton(*view, "Play"));
    EXPECT_EQ(players[0]->calls.back(), "play");

    const std::size_t before = players[0]->seeks.size();
    QSlider* slider = view->slider();
    const QPoint handle(slider->width() / 20, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    for (int x = handle.x(); x < slider->width() / 2; x += 10) QTest::mouseMove(slider, QPoint(x, handle.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, handle.y()));
    QApplication::processEvents();
    EXPECT_EQ(players[0]->seeks.size(), before + 1) << "a drag ends in exactly one seek";
}

}  // namespace
}  // namespace quorvane::ui
