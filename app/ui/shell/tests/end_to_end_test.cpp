#include <gtest/gtest.h>

#include <signal.h>

#include <QApplication>
#include <QMenu>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QSystemTrayIcon>

#include <cctype>
#include <fstream>

#include "app/app/setup_view.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/transcript/recording_pane.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/dbus/private_session_bus.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/xvfb/xvfb_session.hpp"
#include "test_support/paths/beside_program.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using app::AppState;
using storage::RecordingMeta;
using storage::RecordingStore;
using tarvenic::hub::testing_support::ScopedEnvironment;
using test_support::qt::processEventsUntil;
using Kind = AppState::Phase::Kind;

test_support::xvfb::XvfbSession* x11 = nullptr;

// Named after the test program, so `ctest -R app_end_to_end` runs it alone.
// Private folders, set-up done, a sound server with the other side's output
// "qv_out" and a fed microphone "qv_mic".
class app_end_to_end : public ::testing::Test {
protected:
    app_end_to_end() {
        preferences->set(app::SetupView::setupCompletedKey, true);
        preferences->set(app::SetupView::consentKey, true);
        preferences->set(app::SetupView::termsVersionKey, "1 November 2026");
        fs::create_directories(folder.path() / "runtime");
        fs::permissions(folder.path() / "runtime", fs::perms::owner_all);
    }

    std::string path(const char* name) const { return (folder.path() / name).string(); }

    // Speech into both tracks at once, played to the end.
    void speak() {
        const std::string wav = path("speech.wav");
        test_support::xvfb::run({"espeak-ng", "-v", "en-us", "-s", "140", "-w", wav, "hello world, thank you very much"});
        QProcess other;
        QProcess mine;
        other.start("paplay", {"--device=qv_out", QString::fromStdString(wav)});
        mine.start("paplay", {"--device=qv_mic_feed", QString::fromStdString(wav)});
        ASSERT_TRUE(other.waitForFinished(30000) && mine.waitForFinished(30000));
        ASSERT_EQ(other.exitCode() + mine.exitCode(), 0) << other.readAllStandardError().toStdString();
    }

    platform::TemporaryFolder folder;
    ScopedEnvironment data{"XDG_DATA_HOME", path("data")};
    ScopedEnvironment state{"XDG_STATE_HOME", path("state")};
    ScopedEnvironment config{"XDG_CONFIG_HOME", path("config")};
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", path("runtime")};
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
    std::shared_ptr<platform::Preferences> preferences = [this] {
        auto value = std::make_shared<platform::Preferences>(platform::Preferences::defaultFile());
        platform::Preferences::setStandard(value);
        return value;
    }();
    test_support::pulse::PulseDaemon pulse{
        {{{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, test_support::pulse::SourceSpec::Kind::fed}}}};
};

// Runs first: the program in a process of its own holds the hotkeys only while
// the test process has not grabbed them.
TEST_F(app_end_to_end, ASigtermUnmutesOurMicrophonesLogsQuitAndExitsCleanly) {
    QProcess program;
    program.setProgram(QString::fromStdString(test_support::besideProgram(QUORVANE_EXECUTABLE).string()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    // Launched once its file log says so.
    const auto logText = [&] {
        std::string text;
        std::error_code error;
        for (const auto& item : fs::recursive_directory_iterator(path("state"), error)) {
            if (item.path().filename() == "Quorvane.log") {
                std::ifstream in(item.path());
                text.assign(std::istreambuf_iterator<char>(in), {});
            }
        }
        return text;
    };
    ASSERT_TRUE(processEventsUntil([&] { return logText().find("notice [app] launch") != std::string::npos; },
                                   std::chrono::seconds(20)));
    x11->xdotool({"key", "ctrl+alt+super+m"});
    ASSERT_TRUE(processEventsUntil([&] { return pulse.pactlOutput({"get-source-mute", "qv_mic"}) == "Mute: yes\n"; }));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(pulse.pactlOutput({"get-source-mute", "qv_mic"}), "Mute: no\n");
    EXPECT_NE(logText().find("notice [app] quit"), std::string::npos) << logText();
    EXPECT_EQ(platform::Preferences(platform::Preferences::defaultFile()).boolean(diagnostics::CrashCheck::runningKey),
              false);
}

TEST_F(app_end_to_end, RecordsFromTheTrayAndTheHotkeyTranscribesAndFindsTheWords) {
    test_support::dbus::PrivateSessionBus bus;
    QuorvaneApp::Options options;
    options.arguments = {"quorvane"};
    options.environment.notificationBus = bus.connect("app");
    QuorvaneApp quorvane(std::move(options));
    ASSERT_FALSE(quorvane.isSecondInstance());
    auto& state = quorvane.state();

    // Embedded in the panel, which stands at the top right of the 1280x800 screen.
    ASSERT_TRUE(processEventsUntil([&] {
        const QRect icon = quorvane.tray()->geometry();
        return icon.width() > 0 && icon.left() > 1000 && icon.bottom() < 40;
    }));
    x11->screenshot(path("tray.png"));

    // A right click opens the menu; "Start Recording" starts a recording.
    const QPoint icon = quorvane.tray()->geometry().center();
    x11->xdotool({"mousemove", std::to_string(icon.x()), std::to_string(icon.y()), "click", "3"});
    ASSERT_TRUE(processEventsUntil([&] { return quorvane.trayMenu()->isVisible(); }))
        << icon.x() << "," << icon.y() << " " << x11->xdotool({"getmouselocation"});
    QAction* start = quorvane.trayMenu()->actions().at(0);
    ASSERT_EQ(start->text(), "Start &Recording");
    const QPoint item = quorvane.trayMenu()->mapToGlobal(quorvane.trayMenu()->actionGeometry(start).center());
    x11->xdotool({"mousemove", std::to_string(item.x()), std::to_string(item.y()), "click", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; })) << state.phase().message();
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; })) << state.phase().message();
    ASSERT_TRUE(processEventsUntil([&] { return state.library().processing().empty(); }, std::chrono::seconds(60)));

    // With set-up done the main window opened at launch; once it is closed,
    // a second start shows nothing itself: the first is asked for its main window.
    ASSERT_NE(quorvane.scenes().window("main"), nullptr);
    EXPECT_EQ(quorvane.scenes().window("main")->windowTitle(), "Quorvane");
    EXPECT_NE(quorvane.scenes().window("main")->findChild<MainWindow*>(), nullptr);
    quorvane.scenes().window("main")->close();
    ASSERT_FALSE(quorvane.scenes().hasVisibleWindows());
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QString::fromStdString(test_support::besideProgram(QUORVANE_EXECUTABLE).string()), QStringList{});
    ASSERT_TRUE(processEventsUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    EXPECT_EQ(second.exitCode(), 0);
    // The request is carried out (and cleared) at once: the main window is back.
    EXPECT_TRUE(quorvane.scenes().window("main")->isVisible());
    EXPECT_EQ(state.windowRequest(), std::nullopt);

    // The hotkey records speech on both tracks.
    x11->xdotool({"key", "ctrl+alt+super+r"});
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; })) << state.phase().message();
    const fs::path recording = *state.folder();
    speak();
    x11->xdotool({"key", "ctrl+alt+super+r"});
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; })) << state.phase().message();
    ASSERT_TRUE(processEventsUntil(
        [&] { return RecordingStore::readMeta(recording).status == RecordingMeta::Status::done; },
        std::chrono::seconds(60)));
    for (const char* file : {"system.m4a", "mic.m4a", "mix.m4a", "meta.json"}) {
        EXPECT_TRUE(fs::exists(recording / file)) << file;
    }

    // In the main window: the new row, then "Transcribe with PocketSphinx".
    state.library().reload();
    const auto entries = state.library().entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.folder == recording; });
    ASSERT_NE(entry, entries.end());
    auto* window = quorvane.scenes().window("main")->findChild<MainWindow*>();
    ASSERT_NE(window, nullptr);
    auto& list = window->recordingsList();
    ASSERT_TRUE(processEventsUntil([&] { return list.model().row(entry->meta.id) >= 0; }));
    QTest::mouseClick(list.view().viewport(), Qt::LeftButton, {},
                      list.view().visualRect(list.model().index(list.model().row(entry->meta.id))).center());
    // The pane of the recording that was shown before may still be up for a
    // moment: its button would transcribe that one.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* pane = dynamic_cast<RecordingPane*>(window->detail());
        return pane && pane->detail() && pane->detail()->entry().meta.id == entry->meta.id;
    }));
    QPushButton* transcribe = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        transcribe = nullptr;
        for (auto* button : window->detail()->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == "Transcribe with PocketSphinx") transcribe = button;
        }
        return transcribe && transcribe->isEnabled();
    }));
    QTest::mouseClick(transcribe, Qt::LeftButton);
    ASSERT_EQ(state.transcription().jobs().size(), 1u);
    ASSERT_TRUE(processEventsUntil([&] { return state.transcription().jobs().empty(); }, std::chrono::seconds(180)));
    const auto meta = RecordingStore::readMeta(recording);
    ASSERT_TRUE(meta.transcripts);
    ASSERT_EQ(meta.transcripts->size(), 1u);
    EXPECT_EQ(meta.transcripts->at(0).engine, "apple-speechtranscriber");
    EXPECT_EQ(meta.transcripts->at(0).status, RecordingMeta::TranscriptRef::Status::done)
        << meta.transcripts->at(0).error.value_or("");

    // Found by a word it heard once the index has caught up. (PocketSphinx's
    // US-English model hears the synthetic voice poorly: the word searched
    // for is one it wrote down, not necessarily "hello".)
    const auto transcript = storage::Transcript::read(recording, meta.transcripts->at(0).id);
    const auto visible = transcript.visibleSegments();
    ASSERT_FALSE(visible.empty());
    std::string word;
    for (const char c : visible.front().text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty() && word.size() >= 3) {
            break;
        } else {
            word.clear();
        }
    }
    ASSERT_FALSE(word.empty()) << visible.front().text;
    bool found = false;
    for (int attempt = 0; attempt < 10 && !found; ++attempt) {
        const auto version = state.library().indexVersion();
        std::optional<library::Library::SearchResult> result;
        state.library().search(word, [&](library::Library::SearchResult value) { result = std::move(value); });
        ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        found = result->contains(entry->meta.id);
        if (!found) processEventsUntil([&] { return state.library().indexVersion() != version; });
    }
    EXPECT_TRUE(found) << word;
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Outlives every connection to it, the hotkeys' static one included.
    static test_support::xvfb::XvfbSession display;
    quorvane::ui::x11 = &display;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
