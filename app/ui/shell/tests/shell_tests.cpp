#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app/dock_presence.hpp"
#include "app/app/setup_view.hpp"
#include "app/app/tests/app_state_test_support.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/library/library_database.hpp"
#include "app/storage/recording_store.hpp"
#include "app/mute/pulse_mic_backend.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/main_window/sidebar.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "app/ui/shell/single_instance.hpp"
#include "app/ui/shell/tests/shown_scene.hpp"
#include "app/ui/updates/update_window.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/updates/update_feed_server.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/paths/beside_program.hpp"
#include "test_support/pulse/silent_sound_server.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using app::AppState;
using app::state_testing::ScopedEnvironment;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;

// The titles as shown, without their mnemonic markers.
QStringList titles(const QMenu& menu) {
    QStringList result;
    for (const QAction* action : menu.actions()) {
        result << (action->isSeparator() ? "-" : test_support::widgets::shownText(action->text()));
    }
    return result;
}

QAction* action(const QMenu& menu, const QString& title) {
    for (QAction* item : menu.actions()) {
        if (test_support::widgets::shownText(item->text()) == title) return item;
    }
    return nullptr;
}

// Set-up, consent and terms done in `preferences`.
void setUpDone(const std::shared_ptr<platform::Preferences>& preferences) {
    preferences->set(app::SetupView::setupCompletedKey, true);
    preferences->set(app::SetupView::consentKey, true);
    preferences->set(app::SetupView::termsVersionKey, "1 November 2026");
}

TEST(Shell, TheSetUpWindowOpensAtLaunchUnlessEverythingIsDone) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    auto& defaults = *harness.preferences;
    EXPECT_TRUE(QuorvaneApp::showSetupAtLaunch(defaults));
    defaults.set(app::SetupView::setupCompletedKey, true);
    defaults.set(app::SetupView::consentKey, true);
    EXPECT_TRUE(QuorvaneApp::showSetupAtLaunch(defaults));
    for (const char* other : {"1 november 2026", "1 November 2026 ", "31 October 2026"}) {
        defaults.set(app::SetupView::termsVersionKey, other);
        EXPECT_TRUE(QuorvaneApp::showSetupAtLaunch(defaults)) << other;
    }
    defaults.set(app::SetupView::termsVersionKey, "1 November 2026");
    EXPECT_FALSE(QuorvaneApp::showSetupAtLaunch(defaults));
    defaults.set(app::SetupView::setupCompletedKey, false);
    EXPECT_TRUE(QuorvaneApp::showSetupAtLaunch(defaults));

    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    EXPECT_FALSE(QuorvaneApp::showSetupAtLaunch(defaults));
}

TEST(Shell, TheRecordingCommandFollowsThePhase) {
    const platform::Date since{};
    struct Case {
        AppState::Phase phase;
        const char* title;
        bool enabled;
    };
    const Case cases[] = {
        {AppState::Phase::idle(), "Start &Recording", true},
        {AppState::Phase::starting(), "Start &Recording", false},
        {AppState::Phase::recording(since), "Stop &Recording", true},
        {AppState::Phase::stopping(), "Start &Recording", false},
        {AppState::Phase::error("no"), "Start &Recording", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppCommands::recordingTitle(c.phase), c.title);
        EXPECT_EQ(AppCommands::recordingEnabled(c.phase), c.enabled) << c.title;
    }
}

TEST(Shell, APrivateSocketFolderIsUsedWithoutARuntimeFolderAndRefusedWhenNotOurs) {
    ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const fs::path folder = "/tmp/quorvane-" + std::to_string(::getuid());
    fs::remove_all(folder);
    EXPECT_EQ(SingleInstance::socketPath(), folder / "quorvane.socket");
    struct stat facts {};
    ASSERT_EQ(::lstat(folder.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
    // Open to others: not ours alone.
    ::chmod(folder.c_str(), 0777);
    EXPECT_EQ(SingleInstance::socketPath(), std::nullopt);
    fs::remove_all(folder);
    fs::create_directory_symlink("/tmp", folder);
    EXPECT_EQ(SingleInstance::socketPath(), std::nullopt);
    fs::remove(folder);

    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(SingleInstance::socketPath(), fs::path("/run/user/1000/quorvane.socket"));
}

// Offscreen there is no tray: the main window opens at launch, with the commands as its menu bar.
TEST(Shell, WithoutATrayTheMainWindowOpensAtLaunchWithTheCommands) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    setUpDone(harness.preferences);
    test_support::AppLogLines log("app");
    {
        QuorvaneApp quorvane({{"quorvane", "--login-item"}, harness.environment(), harness.folder.path() / "socket"});
        ASSERT_FALSE(quorvane.isSecondInstance());
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
        ASSERT_TRUE(processEventsUntil([&] { return quorvane.scenes().window("main") != nullptr; }));
        QWidget* main = quorvane.scenes().window("main");
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->windowTitle(), "Quorvane");
        EXPECT_EQ(quorvane.state().windowRequest(), std::nullopt);  // carried out
        EXPECT_TRUE(log.contains("notice: tray: no system tray, the main window opens at launch"));

        auto* bar = main->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QStringList menus;
        for (QAction* menu : bar->actions()) menus << test_support::widgets::shownText(menu->text());
        EXPECT_EQ(menus, (QStringList{"Quorvane", "Recording", "Help"}));
        EXPECT_EQ(titles(*bar->actions()[0]->menu()),
                  (QStringList{"About Quorvane", "Check for Updates…", "Settings…", "Set Up…", "Quit Quorvane"}));
        EXPECT_FALSE(action(*bar->actions()[0]->menu(), "Check for Updates…")->isEnabled());  // no update key
        EXPECT_EQ(titles(*quorvane.trayMenu()),
                  (QStringList{"Start Recording", "Open Recordings Folder", "-", "Send Feedback…", "-", "About Quorvane",
                               "Check for Updates…", "Settings…", "Set Up…", "Quit Quorvane"}));

        // The menu bar's keys: Ctrl+, opens the settings, Ctrl+Q quits; the tray's menu has none.
        EXPECT_EQ(action(*bar->actions()[0]->menu(), "Settings…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        EXPECT_EQ(action(*bar->actions()[0]->menu(), "Quit Quorvane")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_TRUE(action(*quorvane.trayMenu(), "Quit Quorvane")->shortcut().isEmpty());
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_TRUE(processEventsUntil([&] { return quorvane.scenes().window("settings") != nullptr; }));
        EXPECT_TRUE(quorvane.scenes().window("settings")->isVisible());
        quorvane.scenes().window("settings")->close();

        // The tray's command starts a recording; the menus follow the phase.
        action(*quorvane.trayMenu(), "Start Recording")->trigger();
        ASSERT_TRUE(processEventsUntil([&] { return quorvane.state().phase().kind() == AppState::Phase::Kind::recording; }));
        EXPECT_NE(action(*quorvane.trayMenu(), "Stop Recording"), nullptr);
        EXPECT_NE(action(*bar->actions()[1]->menu(), "Stop Recording"), nullptr);

        // "Send Feedback…" opens its window while recording, the phase untouched.
        action(*quorvane.trayMenu(), "Send Feedback…")->trigger();
        ASSERT_NE(quorvane.scenes().window("feedback"), nullptr);
        EXPECT_EQ(quorvane.scenes().window("feedback")->windowTitle(), "Send Feedback");
        EXPECT_EQ(quorvane.state().phase().kind(), AppState::Phase::Kind::recording);
    }
}

// A second start, or the tray's command, while the first program records: the main window comes
// back from the taskbar or from behind another of our windows, on top with the focus, and the
// recording goes on in its folder.
TEST(Shell, ASecondStartWhileRecordingBringsTheMainWindowForward) {
    struct Case {
        const char* name;
        bool minimised;
        bool bySecondStart;  // else through the tray's request for the main window
    };
    const Case cases[] = {
        {"minimised, second start", true, true},
        {"behind the settings, second start", false, true},
        {"minimised, tray", true, false},
    };
    for (const auto& c : cases) {
        StateHarness harness;
        ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
        setUpDone(harness.preferences);
        const fs::path socket = harness.folder.path() / "socket";
        QuorvaneApp quorvane({{"quorvane", "--login-item"}, harness.environment(), socket});
        ASSERT_TRUE(processEventsUntil([&] { return quorvane.scenes().window("main") != nullptr; })) << c.name;
        QWidget* main = quorvane.scenes().window("main");
        action(*quorvane.trayMenu(), "Start Recording")->trigger();
        ASSERT_TRUE(processEventsUntil([&] { return quorvane.state().phase().kind() == AppState::Phase::Kind::recording; }))
            << c.name;
        const auto folder = quorvane.state().folder();

        quorvane.scenes().open("settings");
        QWidget* settings = quorvane.scenes().window("settings");
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings)) << c.name;
        if (c.minimised) {
            main->showMinimized();
            ASSERT_TRUE(processEventsUntil([&] { return main->isMinimized(); })) << c.name;
        }

        std::thread asker;
        if (c.bySecondStart) {
            SingleInstance second;
            ASSERT_FALSE(second.claim(socket)) << c.name;
            asker = std::thread([&] { EXPECT_TRUE(SingleInstance::reopenRunning(socket)) << c.name; });
        } else {
            quorvane.state().setWindowRequest("main");
        }
        EXPECT_TRUE(processEventsUntil([&] { return !main->isMinimized() && QApplication::activeWindow() == main; }))
            << c.name << ": minimised " << main->isMinimized();
        if (asker.joinable()) asker.join();
        EXPECT_TRUE(settings->isVisible()) << c.name;
        EXPECT_EQ(quorvane.state().phase().kind(), AppState::Phase::Kind::recording) << c.name;
        EXPECT_EQ(quorvane.state().folder(), folder) << c.name;
    }
}

// The program's start-up against a sound server that lets clients in and never answers: the main
// window comes up while the mute service's connection still waits for its answer, and the program
// goes on working (the mute key, another window) while the server stays silent.
TEST(Shell, TheWindowComesUpAndWorksWhileTheSoundServerNeverAnswers) {
    test_support::pulse::SilentSoundServer silent;
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    setUpDone(harness.preferences);
    auto environment = harness.environment();
    environment.makeMuteBackend = [] { return std::make_shared<mute::PulseMicBackend>(); };
    {
        QuorvaneApp quorvane({{"quorvane"}, std::move(environment), harness.folder.path() / "socket"});
        ASSERT_TRUE(processEventsUntil([&] {
            return quorvane.scenes().window("main") != nullptr && quorvane.scenes().window("main")->isVisible();
        }));
        EXPECT_GE(silent.accepted(), 1) << "the mute service asked the sound server";
        EXPECT_EQ(silent.hungUp(), 0) << "the window came up only after the sound server was given up on";

        quorvane.state().toggleMute();
        quorvane.state().toggleMute();
        EXPECT_FALSE(quorvane.state().micMute().isMuted());
        quorvane.scenes().open("settings");
        ASSERT_NE(quorvane.scenes().window("settings"), nullptr);
        EXPECT_TRUE(quorvane.scenes().window("settings")->isVisible());
        EXPECT_EQ(silent.hungUp(), 0) << "the mute key waited for the sound server to be given up on";
    }
}

// What start-up repaired is told in one alert at launch, and at the next launch no more.
TEST(Shell, TheLaunchAfterARepairTellsOfItOnce) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    const fs::path file = harness.folder.path() / "damaged" / "preferences.json";
    fs::create_directories(file.parent_path());
    platform::writeFileAtomically(
        file, "{\n  \"" + std::string(app::SetupView::setupCompletedKey) + "\" : {\n    \"bool\" : tr");
    for (const bool repaired : {true, false}) {
        auto preferences = std::make_shared<platform::Preferences>(file);
        auto environment = harness.environment();
        environment.preferences = preferences;
        {
            QuorvaneApp quorvane({{"quorvane"}, std::move(environment), harness.folder.path() / "socket"});
            for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
            auto* alert = test_support::widgets::topLevel(QString::fromUtf8(QuorvaneApp::repairsTitle));
            ASSERT_EQ(alert != nullptr, repaired);
            if (alert) {
                const QString text = test_support::widgets::renderedBoxText(*alert);
                EXPECT_TRUE(text.startsWith("The settings file was damaged. Settings that couldn't be read, the set-up "
                                            "steps among them, are back to their defaults"))
                    << text.toStdString();
                alert->close();
            }
        }
        QCoreApplication::processEvents();
    }
}

// Damage only a read of every page meets is found behind the window, and told then in the same alert.
TEST(Shell, ALibraryRepairedBehindTheWindowIsToldOnceFound) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    setUpDone(harness.preferences);
    const fs::path file = storage::RecordingStore::defaultRoot() / library::LibraryDatabase::fileName;
    library::LibraryDatabase::open(file);
    std::string bytes = platform::readFile(file);
    std::fill(bytes.end() - 4096, bytes.end(), '\0');  // rows of the search index, which opening does not read
    platform::writeFileAtomically(file, bytes);

    QuorvaneApp quorvane({{"quorvane"}, harness.environment(), harness.folder.path() / "socket"});
    QWidget* alert = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        return (alert = test_support::widgets::topLevel(QString::fromUtf8(QuorvaneApp::repairsTitle))) != nullptr;
    }));
    const QString text = test_support::widgets::renderedBoxText(*alert);
    EXPECT_TRUE(text.startsWith("The library index was damaged, so Quorvane built it again from your recordings."))
        << text.toStdString();
    EXPECT_TRUE(quorvane.state().library().damagedDatabaseCopy());
    alert->close();
}

// Another program replaces the preferences file (a restored backup, a sync) with one naming
// another recordings folder: the next change the program stores takes it, and the library
// lists that folder's recordings as after a change in Settings, with no window open.
TEST(Shell, ARecordingsFolderNamedByAReplacedPreferencesFileIsTheLibrarys) {
    StateHarness harness;
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    setUpDone(harness.preferences);
    const fs::path elsewhere = harness.folder.path() / "Calls";
    storage::RecordingMeta meta;
    meta.id = platform::Uuid::random();
    meta.title = "Restored call";
    meta.startedAt = platform::Date(std::chrono::seconds(1772532000));
    meta.status = storage::RecordingMeta::Status::done;
    meta.system = {48000, 1, {}, std::nullopt};
    meta.mic = {48000, 1, {}, std::nullopt};
    fs::create_directories(elsewhere / "2026-03-03T10-00-00Z");
    meta.write(elsewhere / "2026-03-03T10-00-00Z");

    QuorvaneApp quorvane({{"quorvane"}, harness.environment(), harness.folder.path() / "socket"});
    auto& library = quorvane.state().library();
    ASSERT_EQ(library.store().recordingsURL(), harness.recordings());
    platform::Preferences other(harness.folder.path() / "restored.json");
    other.set(storage::RecordingStore::recordingsFolderKey, elsewhere.string());
    fs::rename(other.file(), harness.preferences->file());
    harness.preferences->set(app::DockPresence::showInDockKey, false);
    ASSERT_TRUE(processEventsUntil([&] { return library.store().recordingsURL() == elsewhere; }))
        << library.store().recordingsURL();
    ASSERT_EQ(library.entries().size(), 1u);
    EXPECT_EQ(library.entries().front().meta.id, meta.id);
}

// xdg-open starts and then fails (no program for folders): the menu's Open Recordings Folder and
// the window's folder button each read its exit and say why.
TEST(Shell, OpeningTheRecordingsFolderWithAnOpenerThatFailsSaysWhy) {
    StateHarness harness;
    setUpDone(harness.preferences);
    const fs::path bin = harness.folder.path() / "bin";
    fs::create_directories(bin);
    platform::writeFileAtomically(bin / "xdg-open",
                                  "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", 0700);
    ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    auto environment = harness.environment();
    environment.openFolder = [](const fs::path& folder, auto&&... failed) {
        return diagnostics::openWithDesktop(folder.string(), failed...);
    };
    QuorvaneApp quorvane({{"quorvane"}, std::move(environment), harness.folder.path() / "socket"});
    QWidget& window = testing_support::openShown(quorvane.scenes(), "main");
    const std::string folder = harness.recordings().string();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"menu",
         [&] {
             for (QAction* action : window.findChild<QMenuBar*>()->findChildren<QAction*>()) {
                 if (action->text() == QStringLiteral("&Open Recordings Folder")) return action->trigger();
             }
             FAIL() << "no Open Recordings Folder in the menus";
         }},
        {"folder button",
         [&] {
             for (auto* button : window.findChildren<QToolButton*>()) {
                 if (button->toolTip() == QStringLiteral("Open Recordings Folder")) return button->click();
             }
             FAIL() << "no folder button";
         }},
    };
    for (const auto& [way, open] : ways) {
        open();
        QWidget* alert = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            return (alert = test_support::widgets::topLevel(QStringLiteral("Couldn't Open the Folder"))) != nullptr;
        })) << way;
        EXPECT_EQ(test_support::widgets::renderedInformativeText(*alert).toStdString(),
                  "xdg-open couldn't open " + folder + ": xdg-open: no method available for opening '" + folder + "'.")
            << way;
        alert->close();
        delete alert;
    }
}

TEST(Shell, CheckForUpdatesShowsTheUpdateWindowsAndInstallsOnlyAfterConfirmingAndOnceIdle) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    setUpDone(harness.preferences);
    app::testing_support::UpdateFeedServer server(harness.folder.path());
    auto window = std::make_shared<UpdateWindow>();
    std::vector<std::string> installed;
    auto environment = harness.environment();
    environment.updaterEnvironment = [&] {
        auto updates = server.environment(harness.folder.path() / "downloads");
        updates.controller.defaults = harness.preferences;
        updates.controller.userDriver = window;
        updates.controller.install = [&](const fs::path&, const app::UpdateItem& item) {
            installed.push_back(item.displayVersion);
        };
        return updates;
    };
    {
        QuorvaneApp quorvane({{"quorvane"}, std::move(environment), harness.folder.path() / "socket"});
        auto& state = quorvane.state();
        ASSERT_TRUE(processEventsUntil([&] { return action(*quorvane.trayMenu(), "Check for Updates…")->isEnabled(); }));
        action(*quorvane.trayMenu(), "Check for Updates…")->trigger();
        ASSERT_TRUE(processEventsUntil([&] { return window->button("Install Update") != nullptr; }));
        EXPECT_EQ(window->window()->windowTitle(), "Software Update");
        EXPECT_EQ(window->title(), "A new version of Quorvane is available!");
        // The check runs: the command is off until the session ends.
        EXPECT_FALSE(action(*quorvane.trayMenu(), "Check for Updates…")->isEnabled());

        window->button("Install Update")->click();
        ASSERT_TRUE(processEventsUntil([&] { return window->button("Install and Relaunch") != nullptr; }));
        EXPECT_EQ(window->title(), "Ready to Install");
        EXPECT_TRUE(installed.empty());

        // Work under way: the confirmed install waits until it has ended.
        state.toggle();
        ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == AppState::Phase::Kind::recording; }));
        window->button("Install and Relaunch")->click();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(installed.empty());
        state.toggle();
        ASSERT_TRUE(processEventsUntil([&] { return !installed.empty(); }));
        EXPECT_FALSE(state.isBusy());
        EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
    }
}

// Closed and opened again, the main window starts over: no search, no selection, no prompt.
TEST(Shell, TheMainWindowOpenedAgainAfterAClosingShowsNoEarlierSearchSelectionOrPrompt) {
    StateHarness harness;
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    {
        QuorvaneApp quorvane({{"quorvane"}, harness.environment(), harness.folder.path() / "socket"});
        quorvane.scenes().open("main");
        QWidget* window = quorvane.scenes().window("main");
        ASSERT_NE(window, nullptr);
        auto* main = window->findChild<MainWindow*>();
        ASSERT_NE(main, nullptr);
        main->recordings().setQuery("budget");
        main->recordings().setSelection({platform::Uuid::random()});
        const QPoint at = main->sidebar().rowRect(app::MainSection::recordings()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, main->sidebar().viewport()->mapToGlobal(at));
        QApplication::sendEvent(main->sidebar().viewport(), &event);
        ASSERT_NE(main->sidebarMenu(), nullptr);
        ASSERT_NE(action(*main->sidebarMenu(), QStringLiteral("New Group\u2026")), nullptr);
        action(*main->sidebarMenu(), QStringLiteral("New Group\u2026"))->trigger();
        ASSERT_NE(test_support::widgets::topLevel("New Group"), nullptr);

        window->close();
        quorvane.scenes().open("main");
        QCoreApplication::processEvents();
        EXPECT_EQ(quorvane.scenes().window("main"), window);
        auto* again = window->findChild<MainWindow*>();
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, main);
        EXPECT_EQ(again->recordings().query(), "");
        EXPECT_TRUE(again->recordings().selection().empty());
        EXPECT_EQ(test_support::widgets::topLevel("New Group"), nullptr);
        EXPECT_EQ(window->findChildren<MainWindow*>().size(), 1);
        EXPECT_NE(window->findChild<QMenuBar*>(), nullptr) << "the window keeps its menu bar";
    }
}

// The program itself, not a test host, with its folders under `home` (data/, state/,
// runtime/ and the rest).
void prepareProgram(QProcess& program, const fs::path& home) {
    program.setProgram(QString::fromStdString(test_support::besideProgram(QUORVANE_EXECUTABLE).string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XCTestConfigurationFilePath");
    environment.insert("HOME", QString::fromStdString(home.string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((home / "cache").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((home / "runtime").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // No sound server to wait for.
    environment.insert("PULSE_SERVER", "unix:/nonexistent/quorvane-test-socket");
    program.setProcessEnvironment(environment);
}

// Two starts in the same instant: one runs, the other hands over and ends, and the
// runner's socket stays for the next start. Tried a few times, since the old race
// was lost only now and then.
TEST(Shell, TwoProgramsStartedAtOnceLeaveOneRunning) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        platform::TemporaryFolder home;
        fs::create_directories(home.path() / "runtime");
        fs::permissions(home.path() / "runtime", fs::perms::owner_all);
        QProcess first, second;
        prepareProgram(first, home.path());
        prepareProgram(second, home.path());
        first.start();
        second.start();
        ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);  // a hang guard
        while (first.state() == QProcess::Running && second.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < giveUp) {
            first.waitForFinished(20);
            second.waitForFinished(20);
        }
        QProcess& loser = first.state() == QProcess::Running ? second : first;
        QProcess& winner = &loser == &first ? second : first;
        ASSERT_EQ(loser.state(), QProcess::NotRunning) << "attempt " << attempt << ": both run";
        EXPECT_EQ(loser.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(loser.exitCode(), 0);
        // Still the only one a while later: the loser took nothing of it.
        EXPECT_FALSE(winner.waitForFinished(1000)) << "attempt " << attempt;
        EXPECT_TRUE(fs::exists(home.path() / "runtime" / "quorvane.socket")) << "attempt " << attempt;

        QProcess third;
        prepareProgram(third, home.path());
        third.start();
        ASSERT_TRUE(third.waitForFinished(20000)) << "a third start found nobody";
        EXPECT_EQ(third.exitCode(), 0);
        EXPECT_EQ(winner.state(), QProcess::Running);

        winner.terminate();
        ASSERT_TRUE(winner.waitForFinished(20000));
    }
}

// The lock, not an answer on the socket, decides: a second claim while the first holds
// it fails and leaves the socket; once the holder is gone the next claim replaces the
// stale socket.
TEST(Shell, OnlyTheLockHolderListensAndTheLockDiesWithIt) {
    StateHarness harness;
    const fs::path socket = harness.folder.path() / "socket";
    auto first = std::make_unique<SingleInstance>();
    ASSERT_TRUE(first->claim(socket));
    int reopened = 0;
    first->setOnReopen([&] { ++reopened; });
    SingleInstance second;
    EXPECT_FALSE(second.claim(socket));
    EXPECT_TRUE(fs::exists(socket));

    std::thread asker([&] { EXPECT_TRUE(SingleInstance::reopenRunning(socket)); });
    EXPECT_TRUE(processEventsUntil([&] { return reopened == 1; }));
    asker.join();

    first.reset();
    std::ofstream(socket) << "left by a crash";
    SingleInstance third;
    EXPECT_TRUE(third.claim(socket));
}

// A cleaner (or a test) removes the running program's lock file, its socket or both: a later
// start still finds it, asks it to reopen and does not run beside it over the same library.
TEST(Shell, ARemovedLockFileOrSocketStillKeepsASecondStartOut) {
    struct Case {
        const char* name;
        bool lockRemoved;
        bool socketRemoved;
    };
    const Case cases[] = {
        {"lock file removed", true, false},
        {"socket removed", false, true},
        {"both removed", true, true},
    };
    for (const auto& c : cases) {
        StateHarness harness;
        const fs::path socket = harness.folder.path() / "socket";
        SingleInstance first;
        ASSERT_TRUE(first.claim(socket)) << c.name;
        int reopened = 0;
        first.setOnReopen([&] { ++reopened; });
        if (c.lockRemoved) fs::remove(SingleInstance::lockPath(socket));
        if (c.socketRemoved) fs::remove(socket);
        EXPECT_TRUE(processEventsUntil([&] { return fs::exists(SingleInstance::lockPath(socket)) && fs::exists(socket); }))
            << c.name << ": the running program made them again";

        {
            SingleInstance second;
            EXPECT_FALSE(second.claim(socket)) << c.name << ": a second program runs";
        }
        std::thread asker([&] { EXPECT_TRUE(SingleInstance::reopenRunning(socket)) << c.name; });
        EXPECT_TRUE(processEventsUntil([&] { return reopened == 1; })) << c.name;
        asker.join();
        // Removed again after a later start made its own (unlocked) file: still ours.
        fs::remove(SingleInstance::lockPath(socket));
        EXPECT_TRUE(processEventsUntil([&] { return fs::exists(SingleInstance::lockPath(socket)); })) << c.name;
        SingleInstance third;
        EXPECT_FALSE(third.claim(socket)) << c.name;
    }
}

// The program itself with its lock file removed while it runs: a second start hands over
// and ends, and the first goes on.
TEST(Shell, ASecondProgramStartedAfterTheLockFileWasRemovedEnds) {
    platform::TemporaryFolder home;
    fs::create_directories(home.path() / "runtime");
    fs::permissions(home.path() / "runtime", fs::perms::owner_all);
    const fs::path socket = home.path() / "runtime" / "quorvane.socket";
    QProcess first;
    prepareProgram(first, home.path());
    first.start();
    ASSERT_TRUE(first.waitForStarted());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);  // a hang guard
    while (!SingleInstance::reopenRunning(socket) && std::chrono::steady_clock::now() < giveUp) {
    }
    ASSERT_EQ(first.state(), QProcess::Running);
    fs::remove(SingleInstance::lockPath(socket));

    QProcess second;
    prepareProgram(second, home.path());
    second.start();
    EXPECT_TRUE(second.waitForFinished(20000)) << "the second start runs beside the first";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(fs::exists(socket));
    if (second.state() == QProcess::Running) {
        second.terminate();
        second.waitForFinished(20000);
    }
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
}

// The program itself, killed by a crash as its library reads a recording's meta.json at start-up
// (200 MB of zeros, read whole before they are refused, so the signal lands during the read),
// leaves a crash report all the same.
TEST(Shell, ACrashWhileTheLibraryReadsAtStartUpLeavesACrashReport) {
    platform::TemporaryFolder home;
    const fs::path data = home.path() / "data", state = home.path() / "state", runtime = home.path() / "runtime";
    const fs::path recording = data / "Quorvane" / "Recordings" / "stuck";
    fs::create_directories(recording);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::ofstream(recording / "meta.json").close();
    fs::resize_file(recording / "meta.json", std::uintmax_t{200} << 20);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, recording.c_str(), IN_OPEN), 0);

    QProcess program;
    prepareProgram(program, home.path());
    program.start();
    ASSERT_TRUE(program.waitForStarted());

    // Woken when the program opens the file to read it.
    bool opened = false;
    while (!opened) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 20000) != 1) break;  // a hang guard
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::string(event->name) == "meta.json") opened = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    ASSERT_TRUE(opened) << "the program never read the recording";
    ::kill(static_cast<pid_t>(program.processId()), SIGSEGV);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

    std::vector<fs::path> reports;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(state / "Quorvane" / "DiagnosticReports", error)) {
        if (item.path().extension() == ".ips") reports.push_back(item.path());
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].filename().string().starts_with("Quorvane-")) << reports[0];
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
