#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "app/app/dock_presence.hpp"
#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/hotkey/shortcut_name.hpp"
#include "app/mute/mic_mute.hpp"
#include "app/app/tests/app_state_test_support.hpp"
#include "app/storage/recording_store.hpp"
#include "app/ui/settings/settings_view.hpp"
#include "app/ui/shell/scene_registry.hpp"
#include "app/ui/shell/tests/shown_scene.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using app::AppState;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;
using namespace test_support::widgets;
using ModelState = transcription::WhisperModelStore::State;
using ModelKind = ModelState::Kind;
using Kind = AppState::Phase::Kind;

fs::path modelFolder() {
    return storage::RecordingStore::defaultRoot() / "Models" / "models" / transcription::WhisperModelStore::repository /
           transcription::WhisperModelStore::variant;
}

class SettingsViewTest : public testing::Test {
protected:
    SettingsViewTest() {
        scenes.registerView("settings", [this] {
            SettingsView::Services services;
            services.loginItemState = [this] { return loginState; };
            services.setLoginItem = [this](bool on) -> std::optional<std::string> {
                if (loginFailure) return loginFailure;
                loginState = on ? app::LoginItem::State::on : app::LoginItem::State::off;
                return std::nullopt;
            };
            services.pickFolder = [](const FolderRequest&, QWidget*) { return std::nullopt; };
            return new SettingsView(state(), harness.preferences, services);
        });
    }

    AppState& state() {
        if (!state_) {
            auto environment = harness.environment();
            if (hubEndpoint) environment.hubEndpoint = *hubEndpoint;
            if (updateKey) {
                environment.updaterEnvironment = [this] {
                    app::Updater::Environment updates;
                    updates.publicKey = updateKey;
                    updates.controller.defaults = harness.preferences;
                    updates.controller.downloadFolder = harness.folder.path() / "updates";
                    return updates;
                };
            }
            state_.emplace(std::move(environment));
        }
        return *state_;
    }

    QWidget& open() {
        return testing_support::openShown(scenes, "settings");
    }

    void pickTab(QWidget& window, const QString& title) {
        auto* tabs = window.findChild<QTabBar*>();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title) QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
        }
    }

    QStringList languageRows(QWidget& window) {
        QStringList names;
        for (auto* button : window.findChildren<QToolButton*>()) {
            if (button->accessibleName() != "Remove" || !button->isVisible()) continue;
            names << button->parentWidget()->findChild<QLabel*>()->text() + (button->isEnabled() ? "" : " (last)");
        }
        return names;
    }

    StateHarness harness;
    app::LoginItem::State loginState = app::LoginItem::State::off;
    std::optional<std::string> loginFailure;
    std::optional<std::string> hubEndpoint;
    std::optional<std::string> updateKey;  // the build's update key, none by default
    std::optional<AppState> state_;
    SceneRegistry scenes;
};

TEST(SettingsTexts, ModelStatusAndRetentionTitles) {
    const std::pair<ModelState, const char*> cases[] = {
        {{ModelKind::notDownloaded, 0, {}}, "Not downloaded (632 MB). Russian, English and mixed calls."},
        {{ModelKind::downloading, 0, {}}, "Downloading… 0 %"},
        {{ModelKind::downloading, 0.999, {}}, "Downloading… 99 %"},
        {{ModelKind::downloading, 1, {}}, "Downloading… 100 %"},
        {{ModelKind::downloading, std::nan(""), {}}, "Downloading…"},
        {{ModelKind::preparing, 0, {}}, "Preparing… about 10 minutes, once after each app update."},
        {{ModelKind::ready, 0, {}}, "Ready. Recognition runs on this computer."},
        {{ModelKind::failed, 0, "Download failed: gone"}, "Download failed: gone"},
    };
    for (const auto& [state, text] : cases) EXPECT_EQ(SettingsView::modelStatus(state), QString::fromUtf8(text)) << text;
    EXPECT_EQ(SettingsView::retentionTitle(1), "Keep original audio for 1 day");
    EXPECT_EQ(SettingsView::retentionTitle(7), "Keep original audio for 7 days");
}

// Esc and Ctrl+W close the window, from whichever page has the focus.
TEST_F(SettingsViewTest, EscapeAndControlWCloseTheWindow) {
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QWidget& window = open();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key, modifiers);
        EXPECT_TRUE(test_support::qt::processEventsUntil([&] { return !window.isVisible(); })) << key;
    }
}

TEST_F(SettingsViewTest, ThePagePickedOpensAgainAndANewStateStartsOnGeneral) {
    QWidget& window = open();
    EXPECT_EQ(window.findChild<QTabWidget*>()->currentIndex(), 0);
    pickTab(window, "Transcription");
    EXPECT_EQ(state().settingsTab(), app::SettingsView::Page::transcription);
    window.close();
    open();
    EXPECT_EQ(window.findChild<QTabWidget*>()->tabText(window.findChild<QTabWidget*>()->currentIndex()), "Transcription");
    EXPECT_EQ(AppState(harness.environment()).settingsTab(), app::SettingsView::Page::general);
}

TEST_F(SettingsViewTest, GeneralPageStoresAtOnceAndFollowsThePhaseAndTheMuteFeature) {
    QWidget& window = open();
    auto* days = window.findChild<QSpinBox*>("retentionDays");
    EXPECT_EQ(days->value(), 7);
    EXPECT_NE(findLabel(window, "Keep original audio for 7 days"), nullptr);
    days->selectAll();
    test_support::widgets::type(*days, "1");
    EXPECT_EQ(harness.preferences->integer(library::Library::retentionDaysKey), 1);
    EXPECT_NE(findLabel(window, "Keep original audio for 1 day"), nullptr);
    QTest::keyClick(days, Qt::Key_Down);
    EXPECT_EQ(days->value(), 1);
    EXPECT_EQ(days->maximum(), 365);

    state().toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state().phase().kind() == Kind::recording; }));
    EXPECT_FALSE(days->isEnabled());
    state().toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state().phase().kind() == Kind::idle; }));
    EXPECT_TRUE(days->isEnabled());

    ASSERT_NE(findLabel(window, "Mute / unmute microphone:"), nullptr);
    test_support::widgets::click(*qobject_cast<QCheckBox*>(findButton(window, "Microphone mute")));
    EXPECT_FALSE(state().micMute().isEnabled());
    EXPECT_EQ(findLabel(window, "Mute / unmute microphone:"), nullptr);

    auto* indicator = window.findChild<QComboBox*>("recordingIndicator");
    EXPECT_EQ(indicator->count(), 3);
    EXPECT_FALSE(indicator->itemIcon(0).isNull());
    indicator->setCurrentIndex(2);
    EXPECT_EQ(harness.preferences->string(app::SettingsView::recordingIndicatorKey), "outline");
    harness.preferences->set(app::SettingsView::recordingIndicatorKey, "monochrome");  // from another window
    EXPECT_TRUE(processEventsUntil([&] { return indicator->currentText() == "Monochrome"; }));
    test_support::widgets::saveGrab(window, "settings-general");
}

// The preferences' disk made read-only while the program runs (a real read-only mount, which root
// cannot write past either): a change made in Settings says it cannot be stored and holds for this
// run, told once for the same reason.
TEST_F(SettingsViewTest, AChangeThatCannotBeStoredSaysWhyOnce) {
    test_support::SmallTmpfs disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    harness.preferences = std::make_shared<platform::Preferences>(disk.path() / "preferences.json");
    harness.preferences->set(storage::RecordingStore::recordingsFolderKey, harness.recordings().string());
    QWidget& window = open();
    ASSERT_TRUE(disk.makeReadOnly());
    auto* days = window.findChild<QSpinBox*>("retentionDays");
    days->selectAll();
    test_support::widgets::type(*days, "3");
    ASSERT_TRUE(processEventsUntil([] { return test_support::widgets::topLevel("Couldn't Save the Settings"); }));
    QWidget* alert = test_support::widgets::topLevel("Couldn't Save the Settings");
    const QString why = QString::fromStdString(*harness.preferences->lastWriteError());
    EXPECT_TRUE(why.contains(QString::fromStdString((disk.path() / "preferences.json").string()))) << why.toStdString();
    EXPECT_TRUE(why.endsWith("Read-only file system")) << why.toStdString();
    EXPECT_TRUE(test_support::widgets::visibleTexts(*alert).contains(why + "\n\nThe change holds until Quorvane quits."))
        << test_support::widgets::visibleTexts(*alert).join("|").toStdString();
    EXPECT_EQ(harness.preferences->integer(library::Library::retentionDaysKey), 3) << "for this run";
    ASSERT_TRUE(clickButton(*alert, "OK"));
    ASSERT_TRUE(processEventsUntil([] { return !test_support::widgets::topLevel("Couldn't Save the Settings"); }));

    QTest::keyClick(days, Qt::Key_Up);
    EXPECT_EQ(harness.preferences->integer(library::Library::retentionDaysKey), 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(test_support::widgets::topLevel("Couldn't Save the Settings"), nullptr) << "the same reason, told once";
    state_.reset();
    disk.unmount();
}

// Another program replaces the preferences file while Settings is open (a restored backup, a
// sync): the next change made in the window takes the file's values, and the window shows them.
TEST_F(SettingsViewTest, ValuesTakenFromAReplacedFileShowInTheOpenWindow) {
    QWidget& window = open();
    auto* days = window.findChild<QSpinBox*>("retentionDays");
    auto* indicator = window.findChild<QComboBox*>("recordingIndicator");
    ASSERT_EQ(days->value(), 7);
    platform::Preferences other(harness.folder.path() / "restored.json");
    other.set(storage::RecordingStore::recordingsFolderKey, harness.recordings().string());
    other.set(library::Library::retentionDaysKey, std::int64_t{30});
    other.set(app::SettingsView::recordingIndicatorKey, "outline");
    other.set(mute::MicMute::enabledKey, false);
    other.set(hotkey::KeyboardShortcuts::preferenceKey(hotkey::ShortcutName::toggleRecording()), "ctrl+alt+k");
    fs::rename(other.file(), harness.preferences->file());

    QCheckBox* taskbar = nullptr;
    for (auto* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == "Show in Taskbar") taskbar = box;
    }
    ASSERT_NE(taskbar, nullptr);
    test_support::widgets::click(*taskbar);
    ASSERT_TRUE(processEventsUntil([&] { return days->value() == 30; })) << days->value();
    EXPECT_EQ(indicator->currentData().toString(), "outline");
    EXPECT_EQ(harness.preferences->boolean(app::DockPresence::showInDockKey), taskbar->isChecked());
    QCheckBox* mute = nullptr;
    for (auto* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == "Microphone mute") mute = box;
    }
    ASSERT_NE(mute, nullptr);
    EXPECT_FALSE(mute->isChecked());
    EXPECT_FALSE(state().micMute().isEnabled()) << "the feature follows the file";
    QStringList fields;
    for (auto* field : window.findChildren<QKeySequenceEdit*>()) {
        if (field->isVisibleTo(&window)) fields << field->findChild<QLineEdit*>()->text();
    }
    EXPECT_EQ(fields, QStringList{"Ctrl+Alt+K"}) << "the recording shortcut as the file has it; the mute one hidden";
}

TEST_F(SettingsViewTest, OpenAtLoginShowsTheStateReadBackAndAFailureInYellow) {
    QWidget& window = open();
    QCheckBox* login = nullptr;
    for (auto* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == "Open at login") login = box;
    }
    ASSERT_NE(login, nullptr);
    test_support::widgets::click(*login);
    EXPECT_EQ(loginState, app::LoginItem::State::on);
    EXPECT_TRUE(login->isChecked());
    loginFailure = "The autostart folder is read-only.";
    test_support::widgets::click(*login);
    EXPECT_TRUE(login->isChecked()) << "shows the state read back, not the one asked for";
    EXPECT_NE(findLabel(window, "The autostart folder is read-only."), nullptr);
}

// Closed and opened again, the window starts over: a login-item failure shown before is gone,
// the switch shows the state read back now.
TEST_F(SettingsViewTest, OpenedAgainAfterAClosingItShowsNoEarlierLoginItemFailure) {
    QWidget& window = open();
    loginFailure = "The autostart folder is read-only.";
    for (auto* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == "Open at login") test_support::widgets::click(*box);
    }
    ASSERT_NE(findLabel(window, "The autostart folder is read-only."), nullptr);
    window.close();
    QCoreApplication::processEvents();
    open();
    EXPECT_EQ(findLabel(window, "The autostart folder is read-only."), nullptr);
    EXPECT_EQ(window.findChildren<SettingsView*>().size(), 1);
}

TEST_F(SettingsViewTest, TheEngineAndLanguagesAreStoredAsChosen) {
    QWidget& window = open();
    pickTab(window, "Transcription");
    EXPECT_NE(findLabel(window, "Until the Whisper model is downloaded, recordings are transcribed with PocketSphinx "
                                "(English only)."),
              nullptr);
    auto* engine = window.findChild<QComboBox*>("engine");
    engine->showPopup();
    QApplication::processEvents();
    engine->setCurrentIndex(1);
    engine->hidePopup();
    EXPECT_EQ(harness.preferences->string(transcription::defaultEngineKey), "apple");
    EXPECT_TRUE(processEventsUntil([&] {
        return findLabel(window, "Until the Whisper model is downloaded, recordings are transcribed with PocketSphinx "
                                 "(English only).") == nullptr;
    }));

    EXPECT_EQ(languageRows(window), QStringList{"English (last)"});
    auto* add = qobject_cast<QPushButton*>(findButton(window, "Add Language"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->menu()->actions().size(), static_cast<qsizetype>(transcription::WhisperLanguage::all().size() - 1));
    // The menu runs its own loop: pick "Russian" in it with the mouse once it shows.
    QTimer::singleShot(0, [&] {
        QMenu* menu = add->menu();
        ASSERT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
        for (auto* action : menu->actions()) {
            if (action->text() != "Russian") continue;
            menu->setActiveAction(action);  // scrolled into view in a long menu
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        }
        menu->close();
    });
    test_support::widgets::click(*add);
    EXPECT_EQ(harness.preferences->string(transcription::WhisperLanguage::enabledKey), "en,ru");
    EXPECT_TRUE(processEventsUntil([&] { return languageRows(window) == QStringList{"English", "Russian"}; }));

    harness.preferences->set(transcription::WhisperLanguage::enabledKey, "en,en");
    ASSERT_TRUE(processEventsUntil([&] { return languageRows(window) == QStringList{"English", "English"}; }));
    for (auto* button : window.findChildren<QToolButton*>()) {
        if (button->accessibleName() == "Remove" && button->isVisible()) {
            test_support::widgets::click(*button);
            break;
        }
    }
    EXPECT_EQ(harness.preferences->string(transcription::WhisperLanguage::enabledKey), "");
    EXPECT_TRUE(processEventsUntil([&] { return languageRows(window) == QStringList{"English (last)"}; }));

    harness.preferences->set(transcription::WhisperLanguage::enabledKey, "en, ru");
    EXPECT_TRUE(processEventsUntil([&] { return languageRows(window) == QStringList{"English (last)"}; }));
}

TEST_F(SettingsViewTest, DeletingAReadyModelRemovesItsFilesAndPreparationAndOffersDownloadAgain) {
    for (const char* file : {"AudioEncoder.mlmodelc", "TextDecoder.mlmodelc", "MelSpectrogram.mlmodelc"}) {
        fs::create_directories(modelFolder() / file);
    }
    platform::writeFileAtomically(modelFolder() / "config.json", "{}");
    harness.preferences->set(transcription::WhisperModelStore::preparedForKey,
                             transcription::WhisperModelStore::binaryKey("/proc/self/exe"));
    QWidget& window = open();
    pickTab(window, "Transcription");
    ASSERT_EQ(state().models().state().kind, ModelKind::ready);
    EXPECT_NE(findLabel(window, "Ready. Recognition runs on this computer."), nullptr);
    test_support::AppLogLines log("transcription");
    clickButton(window, "Delete");
    EXPECT_EQ(state().models().state().kind, ModelKind::notDownloaded);
    EXPECT_FALSE(fs::exists(modelFolder()));
    EXPECT_FALSE(harness.preferences->contains(transcription::WhisperModelStore::preparedForKey));
    EXPECT_TRUE(log.contains("notice: whisper model: deleted"));
    EXPECT_TRUE(processEventsUntil([&] { return findButton(window, "Download") != nullptr; }));

    // A stored engine that names none reads as Whisper.
    harness.preferences->set(transcription::defaultEngineKey, "bogus");
    EXPECT_TRUE(processEventsUntil([&] { return window.findChild<QComboBox*>("engine")->currentIndex() == 0; }));
}

TEST_F(SettingsViewTest, DownloadShowsItsPercentageAndCancelOffersDownloadAgain) {
    // A loopback-only machine would otherwise send the hub client offline.
    app::state_testing::NetworkMonitorOff monitorOff;
    test_support::FakeModelHub hub;
    const std::string folder = std::string(transcription::WhisperModelStore::variant) + "/";
    for (const char* file : {"AudioEncoder.mlmodelc/coremldata.bin", "TextDecoder.mlmodelc/coremldata.bin",
                             "MelSpectrogram.mlmodelc/coremldata.bin", "config.json"}) {
        hub.addFile(transcription::WhisperModelStore::repository, folder + file, std::string(4096, 'w'));
    }
    hub.updateFaults([](auto& faults) { faults.stallFiles = true; });
    hubEndpoint = hub.endpoint();
    QWidget& window = open();
    pickTab(window, "Transcription");
    clickButton(window, "Download");
    ASSERT_EQ(state().models().state().kind, ModelKind::downloading);
    auto* status = window.findChild<QLabel*>("modelStatus");
    EXPECT_TRUE(processEventsUntil([&] { return findButton(window, "Cancel") != nullptr; }));
    EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("Downloading… "))) << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(" %")) << status->text().toStdString();
    clickButton(window, "Cancel");
    hub.releaseStall();
    EXPECT_TRUE(processEventsUntil([&] { return state().models().state().kind == ModelKind::notDownloaded; },
                                   std::chrono::seconds(60)));
    // A button added to the shown page shows from a later turn of the event loop.
    EXPECT_TRUE(processEventsUntil([&] { return findButton(window, "Download") != nullptr; }));
    EXPECT_EQ(findButton(window, "Cancel"), nullptr);
    EXPECT_EQ(status->text(), "Not downloaded (632 MB). Russian, English and mixed calls.");
}

TEST_F(SettingsViewTest, AFailedDownloadWithoutFilesOffersOnlyTryAgain) {
    app::state_testing::NetworkMonitorOff monitorOff;
    test_support::FakeModelHub hub;
    const std::string folder = std::string(transcription::WhisperModelStore::variant) + "/";
    hub.addFile(transcription::WhisperModelStore::repository, folder + "AudioEncoder.mlmodelc/coremldata.bin", "w");
    hubEndpoint = hub.endpoint();
    QWidget& window = open();
    pickTab(window, "Transcription");
    clickButton(window, "Download");
    // A hang guard, generous for a loaded machine: the hub client retries with pauses.
    ASSERT_TRUE(processEventsUntil([&] { return state().models().state().kind == ModelKind::failed; },
                                   std::chrono::seconds(60)));
    EXPECT_NE(findLabel(window, "Download failed: The download is incomplete."), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return findButton(window, "Try Again") != nullptr; }));
    EXPECT_EQ(findButton(window, "Delete"), nullptr);  // it would have shown with Try Again
    const auto asked = hub.requests().size();
    clickButton(window, "Try Again");  // downloads again, as no files are there
    EXPECT_TRUE(processEventsUntil(
        [&] { return hub.requests().size() > asked && state().models().state().kind == ModelKind::failed; },
        std::chrono::seconds(60)));
}

// With a key the updater was given, the page offers its choices and stores them in the updater.
TEST_F(SettingsViewTest, UpdatesWithAKeyOfferTheirChoices) {
    updateKey = "a2V5";
    QWidget& window = open();
    pickTab(window, "Updates");
    ASSERT_TRUE(state().updater().hasPublicKey());
    EXPECT_EQ(findLabel(window, "Updates aren't set up in this build."), nullptr);
    auto* checks = qobject_cast<QCheckBox*>(findButton(window, "Check for updates automatically"));
    auto* downloads = qobject_cast<QCheckBox*>(findButton(window, "Download updates automatically"));
    ASSERT_NE(checks, nullptr);
    ASSERT_NE(downloads, nullptr);
    EXPECT_TRUE(checks->isEnabled());
    EXPECT_EQ(checks->isChecked(), state().updater().automaticallyChecks());
    EXPECT_TRUE(state().updater().automaticallyChecks()) << "on until the user turns it off";
    test_support::widgets::click(*checks);
    EXPECT_FALSE(state().updater().automaticallyChecks());
    EXPECT_FALSE(checks->isChecked());
    EXPECT_FALSE(downloads->isEnabled()) << "no downloads without checks";
    test_support::widgets::click(*checks);
    EXPECT_TRUE(downloads->isEnabled());
    test_support::widgets::click(*downloads);
    EXPECT_EQ(state().updater().automaticallyDownloads(), downloads->isChecked());
}

TEST_F(SettingsViewTest, UpdatesWithoutAKeyAreOffAndSaySo) {
    QWidget& window = open();
    pickTab(window, "Updates");
    EXPECT_NE(findLabel(window, "Updates aren't set up in this build."), nullptr);
    EXPECT_FALSE(findButton(window, "Check Now")->isEnabled());
    for (const char* toggle : {"Check for updates automatically", "Download updates automatically"}) {
        auto* box = qobject_cast<QCheckBox*>(findButton(window, toggle));
        ASSERT_NE(box, nullptr) << toggle;
        EXPECT_FALSE(box->isEnabled()) << toggle;
        EXPECT_FALSE(box->isChecked()) << toggle;
    }
    pickTab(window, "About");
    EXPECT_NE(findButton(window, "Terms of Use"), nullptr);
}

}  // namespace
}  // namespace quorvane::ui
