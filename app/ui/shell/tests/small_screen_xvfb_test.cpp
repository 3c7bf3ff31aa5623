#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QToolButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/app/people_browser.hpp"
#include "app/library_model/library.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/feedback/feedback_view.hpp"
#include "app/ui/main_window/sidebar.hpp"
#include "app/ui/people/person_pane.hpp"
#include "app/ui/transcript/transcript_content.hpp"
#include "app/ui/transcript/transcript_section.hpp"
#include "app/ui/updates/update_window.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/menu_bar/menu_bar_view.hpp"
#include "app/ui/settings/settings_view.hpp"
#include "app/ui/setup/about_settings.hpp"
#include "app/ui/setup/recordings_folder_controls.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "app/ui/shell/tests/shown_scene.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_application.hpp"
#include "test_support/xvfb/xvfb_session.hpp"

namespace quorvane::ui {
namespace {

using app::state_testing::ScopedEnvironment;
using app::state_testing::StateHarness;

// Shows `window` at the smallest size asked of it and tells whether all of `inside`
// can be scrolled into the window's view.
bool reachableAtTheSmallestSize(QWidget& window, QWidget& inside) {
    window.resize(640, 400);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(640, 400)) << "minimum " << window.minimumSizeHint().width() << "x"
                                              << window.minimumSizeHint().height();
    for (QWidget* parent = inside.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (area == nullptr || area->widget() == nullptr) continue;
        // The whole of it, not only its text cursor as ensureWidgetVisible would.
        const QRect place(inside.mapTo(area->widget(), QPoint(0, 0)), inside.size());
        area->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 4, place.height() / 2 + 4);
    }
    QCoreApplication::processEvents();
    const QRect shown(inside.mapTo(&window, QPoint(0, 0)), inside.size());
    return inside.isVisible() && QRect(QPoint(0, 0), window.size()).contains(shown);
}

// The 1280x800 screen at twice the density is 640x400: the windows fit it, and what
// does not fit at once scrolls into view.
class SmallScreen : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(640, 400)); }

    StateHarness harness;
    ScopedEnvironment testHost{"XCTestConfigurationFilePath", ""};
    app::AppState state{harness.environment()};
};

TEST_F(SmallScreen, TheMainWindowFitsAndItsSearchFieldScrollsIntoView) {
    MainWindow window(state, MainWindow::Options{harness.clock, {}});
    EXPECT_TRUE(reachableAtTheSmallestSize(window, window.recordingsList().searchField()));
}

// As the program opens it: in its window, under the menu bar.
TEST_F(SmallScreen, TheMainWindowOfTheProgramFitsWithItsMenuBar) {
    platform::Preferences::setStandard(harness.preferences);
    harness.preferences->set("QVNSetupCompleted", true);
    QuorvaneApp quorvane(
        QuorvaneApp::Options{{"quorvane", "--login-item"}, harness.environment(), harness.folder.path() / "socket"});
    ASSERT_FALSE(quorvane.isSecondInstance());
    QWidget& window = testing_support::openShown(quorvane.scenes(), "main");
    ASSERT_NE(window.findChild<QMenuBar*>(), nullptr);
    EXPECT_TRUE(reachableAtTheSmallestSize(window, window.findChild<RecordingsList*>()->searchField()));
}

// The main window and Settings as the program first opens them, before anyone resizes them:
// within the screen, the main window at the screen's size when its own is larger.
TEST_F(SmallScreen, TheProgramOpensTheMainWindowAndSettingsWithinTheScreen) {
    platform::Preferences::setStandard(harness.preferences);
    harness.preferences->set("QVNSetupCompleted", true);
    QuorvaneApp quorvane(
        QuorvaneApp::Options{{"quorvane", "--login-item"}, harness.environment(), harness.folder.path() / "socket"});
    ASSERT_FALSE(quorvane.isSecondInstance());
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget& main = testing_support::openShown(quorvane.scenes(), "main");
    QCoreApplication::processEvents();
    EXPECT_EQ(main.size(), room.size()) << main.width() << "x" << main.height();
    QWidget& settings = testing_support::openShown(quorvane.scenes(), "settings");
    QCoreApplication::processEvents();
    EXPECT_LE(settings.width(), room.width());
    EXPECT_LE(settings.height(), room.height());
    // The room the screen has is used: the page shown scrolls only up and down.
    auto* page = settings.findChild<SettingsView*>()->currentWidget();
    auto* area = qobject_cast<QScrollArea*>(page);
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << settings.width() << "x" << settings.height() ;
    EXPECT_EQ(settings.height(), room.height()) << "a page taller than the screen takes all of it";
}

// The first window a new user sees, as the program opens it at its first start:
// every control of it, down to Done, can be brought into view.
TEST_F(SmallScreen, TheSetUpWindowOfTheProgramFitsAndEachOfItsControlsScrollsIntoView) {
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
    platform::Preferences::setStandard(harness.preferences);
    QuorvaneApp quorvane(QuorvaneApp::Options{{"quorvane"}, harness.environment(), harness.folder.path() / "socket"});
    ASSERT_FALSE(quorvane.isSecondInstance());
    QWidget* window = quorvane.scenes().window("setup");
    ASSERT_NE(window, nullptr) << "set-up opens at the first start";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Once the sound server has answered, the microphone row has its button.
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] {
        for (auto* busy : window->findChildren<QProgressBar*>()) {
            if (busy->isVisible()) return false;
        }
        return true;
    }, std::chrono::seconds(20)));
    // Collected again for each: a row's button is made anew whenever the microphone is read again.
    const auto controls = [&] {
        std::vector<QWidget*> found;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr &&
                !qobject_cast<QScrollBar*>(widget) && widget->isVisibleTo(window)) {
                found.push_back(widget);
            }
        }
        return found;
    };
    const std::size_t count = controls().size();
    ASSERT_GE(count, 5u);
    for (std::size_t i = 0; i < count; ++i) {
        const auto now = controls();
        ASSERT_EQ(now.size(), count);
        auto* button = qobject_cast<QAbstractButton*>(now[i]);
        EXPECT_TRUE(reachableAtTheSmallestSize(*window, *now[i]))
            << now[i]->metaObject()->className() << " "
            << (button ? button->text() : now[i]->accessibleName()).toStdString();
    }
    // Tab brings each control it reaches into view, down to Done (on once both boxes are ticked).
    for (auto* box : window->findChildren<QCheckBox*>()) {
        if (box->text() == "I understand" || box->accessibleName().startsWith("I agree")) box->setChecked(true);
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    controls().front()->setFocus(Qt::TabFocusReason);
    bool reachedDone = false;
    for (std::size_t step = 0; step < 2 * count && !reachedDone; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        const QRect shown(focused->mapTo(window, QPoint(0, 0)), focused->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(shown)) << focused->metaObject()->className();
        auto* button = qobject_cast<QAbstractButton*>(focused);
        reachedDone = button != nullptr && button->text() == "Done";
    }
    EXPECT_TRUE(reachedDone);
}

TEST_F(SmallScreen, EverySettingsPageFitsAndItsLastControlScrollsIntoView) {
    SettingsView window(state, harness.preferences, SettingsView::Services{});
    for (int page = 0; page < window.count(); ++page) {
        window.setCurrentIndex(page);
        QWidget* last = nullptr;
        for (QWidget* widget : window.currentWidget()->findChildren<QWidget*>()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollBar*>(widget) &&
                widget->isVisibleTo(window.currentWidget())) {
                last = widget;
            }
        }
        ASSERT_NE(last, nullptr) << window.tabText(page).toStdString();
        EXPECT_TRUE(reachableAtTheSmallestSize(window, *last))
            << window.tabText(page).toStdString() << ": " << last->metaObject()->className();
    }
}

TEST_F(SmallScreen, TheAcknowledgementsFitAndTheirDoneIsInView) {
    AcknowledgementsView sheet;
    QPushButton* done = nullptr;
    for (auto* button : sheet.findChildren<QPushButton*>()) {
        if (button->text() == "Done") done = button;
    }
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(reachableAtTheSmallestSize(sheet, *done));
}

// A dialog or window as it opened: inside the screen, and at 640x400 or less (made so
// when it opened larger) with each of its controls in view or scrolled into it.
void expectFitsTheSmallScreen(QWidget& dialog, const std::string& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << name;
    QCoreApplication::processEvents();
    const QRect room = dialog.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(dialog.frameGeometry()))
        << name << ": opened at " << dialog.width() << "x" << dialog.height() << "+" << dialog.x() << "+" << dialog.y();
    if (dialog.width() > 640 || dialog.height() > 400) dialog.resize(std::min(dialog.width(), 640), std::min(dialog.height(), 400));
    QCoreApplication::processEvents();
    EXPECT_LE(dialog.width(), 640) << name << ": minimum " << dialog.minimumSizeHint().width();
    EXPECT_LE(dialog.height(), 400) << name << ": minimum " << dialog.minimumSizeHint().height();
    int controls = 0;
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || qobject_cast<QScrollBar*>(control) ||
            !control->isVisibleTo(&dialog)) {
            continue;
        }
        ++controls;
        for (QWidget* parent = control->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent); area && area->widget()) {
                area->ensureWidgetVisible(control, 0, 0);
            }
        }
        QCoreApplication::processEvents();
        const QRect shown(control->mapTo(&dialog, QPoint(0, 0)), control->size());
        auto* button = qobject_cast<QAbstractButton*>(control);
        EXPECT_TRUE(QRect(QPoint(0, 0), dialog.size()).contains(shown))
            << name << ": " << control->metaObject()->className() << " "
            << (button ? button->text() : control->accessibleName()).toStdString();
    }
    EXPECT_GT(controls, 0) << name;
}

QWidget* shownTopLevel(const QString& title) {
    QWidget* found = nullptr;
    test_support::qt::processEventsUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == title) found = widget;
        }
        return found != nullptr;
    });
    return found;
}

// The main window's group dialogs, opened from the sidebar as a user opens them.
TEST_F(SmallScreen, TheGroupDialogsFit) {
    ASSERT_TRUE(state.library().createGroup("Work").group);
    MainWindow window(state, MainWindow::Options{harness.clock, {}});
    window.resize(640, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    struct Case {
        app::MainSection row;
        QString item;
        QString title;
    };
    const Case cases[] = {
        {app::MainSection::recordings(), QStringLiteral("New Group\u2026"), QStringLiteral("New Group")},
        {app::MainSection::group("Work"), QStringLiteral("Rename\u2026"), QStringLiteral("Rename Group")},
        {app::MainSection::group("Work"), QStringLiteral("Delete Group\u2026"),
         QStringLiteral("Delete the group \u201CWork\u201D?")},
    };
    for (const auto& c : cases) {
        const QPoint at = window.sidebar().rowRect(c.row).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.sidebar().viewport()->mapToGlobal(at));
        QApplication::sendEvent(window.sidebar().viewport(), &event);
        QMenu* menu = window.sidebarMenu();
        ASSERT_NE(menu, nullptr) << c.item.toStdString();
        QAction* item = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == c.item) item = action;
        }
        ASSERT_NE(item, nullptr) << c.item.toStdString();
        menu->close();
        item->trigger();
        QWidget* dialog = shownTopLevel(c.title);
        ASSERT_NE(dialog, nullptr) << c.title.toStdString();
        expectFitsTheSmallScreen(*dialog, c.title.toStdString());
        dialog->close();
        QCoreApplication::processEvents();
    }
}

// A transcript's rename dialog, and a person's rename and tags dialogs.
TEST_F(SmallScreen, TheSpeakerAndPersonDialogsFit) {
    platform::TemporaryFolder temporary;
    const auto folder = temporary.path() / "Recordings" / "call";
    std::filesystem::create_directories(folder);
    storage::Transcript transcript;
    transcript.id = platform::Uuid::random();
    transcript.engine = "apple-speechtranscriber";
    storage::Transcript::Segment phrase;
    phrase.speaker = storage::Transcript::Speaker::participant(1);
    phrase.start = 1;
    phrase.end = 3;
    phrase.text = "Hello";
    transcript.segments = {phrase};
    storage::Transcript::Participant one;
    one.number = 1;
    one.speechSec = 2;
    transcript.participants = std::vector{one};
    transcript.write(folder);
    auto preferences = std::make_shared<platform::Preferences>(temporary.path() / "preferences.json");
    library::Library library(storage::RecordingStore(temporary.path() / "Recordings"), preferences,
                             library::LibraryDatabase::open(temporary.path() / "Library.sqlite"), false);

    TranscriptContent content(library, preferences, folder, transcript, 60.0, nullptr);
    content.resize(640, 400);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    content.startRenaming(1);
    QWidget* rename = shownTopLevel(QStringLiteral("Rename Speaker"));
    ASSERT_NE(rename, nullptr);
    expectFitsTheSmallScreen(*rename, "Rename Speaker");
    rename->close();

    library.database()->rememberVoice("Ann", {1, 0}, 300, transcript.id, 1);
    app::PeopleBrowser browser;
    browser.reload(library.database());
    PersonPane pane(library, browser, [](const platform::Uuid&, const platform::Uuid&, std::optional<double>) {});
    pane.resize(640, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QCoreApplication::processEvents();
    for (const char* control : {"Rename\u2026", "Tags\u2026", "Forget\u2026"}) {
        QToolButton* button = nullptr;
        for (auto* each : pane.findChildren<QToolButton*>()) {
            if (each->text() == QString::fromUtf8(control) && each->isVisible()) button = each;
        }
        ASSERT_NE(button, nullptr) << control;
        button->click();
        QWidget* dialog = nullptr;
        test_support::qt::processEventsUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && qobject_cast<QDialog*>(widget)) dialog = widget;
            }
            return dialog != nullptr;
        });
        ASSERT_NE(dialog, nullptr) << control;
        expectFitsTheSmallScreen(*dialog, control);
        dialog->close();
        QCoreApplication::processEvents();
    }
}

// Alerts whose text is long (a failure naming a long path, two repairs at once), the feedback
// window and the update window's error.
TEST_F(SmallScreen, LongAlertsAndTheSmallWindowsFit) {
    QString path = QStringLiteral("/media/");
    for (int i = 0; i < 12; ++i) path += QStringLiteral("a folder with a long name %1/").arg(i);
    QString message = QStringLiteral("Couldn't write ") + path +
                      QStringLiteral("Call.m4a: No space left on device. Free some space on that disk. ");
    QMessageBox* alert = showFailureAlert(nullptr, QStringLiteral("Couldn't Export the Recording"), message);
    expectFitsTheSmallScreen(*alert, "failure alert");
    alert->close();

    FeedbackView feedback(state.problems());
    feedback.show();
    expectFitsTheSmallScreen(feedback, "Feedback");
    feedback.close();

    // The file dialogs, which block until answered: the folder chooser of Settings and set-up,
    // and the save dialog of an export.
    const std::pair<const char*, std::function<void()>> choosers[] = {
        {"folder chooser",
         [&] {
             pickFolderWithDialog(
                 {harness.folder.path(), QStringLiteral("Choose a Recordings Folder"), QStringLiteral("Choose")}, nullptr);
         }},
        {"export", [] { pickSaveFileWithDialog(nullptr, "Markdown (*.md)", "md", "Call.md"); }},
    };
    for (const auto& [name, open] : choosers) {
        bool checked = false;
        QTimer::singleShot(0, [&, name = name] {
            QWidget* chooser = QApplication::activeModalWidget();
            if (chooser == nullptr) return;
            expectFitsTheSmallScreen(*chooser, name);
            checked = true;
            static_cast<QDialog*>(chooser)->reject();
        });
        open();
        EXPECT_TRUE(checked) << name;
    }

    UpdateWindow updates;
    updates.showError(app::UpdateError(message.toStdString()), [] {});
    ASSERT_NE(updates.window(), nullptr);
    expectFitsTheSmallScreen(*updates.window(), "Software Update");
    updates.dismiss();
}

// Both repairs of a start at once (the settings file and the library), in one alert.
TEST_F(SmallScreen, TheAlertOfTwoRepairsFits) {
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
    const auto file = harness.folder.path() / "damaged" / "preferences.json";
    std::filesystem::create_directories(file.parent_path());
    platform::writeFileAtomically(file, "{\n  \"QVNSetupCompleted\" : {\n    \"bool\" : tr");
    std::filesystem::create_directories(storage::RecordingStore::defaultRoot());
    platform::writeFileAtomically(storage::RecordingStore::defaultRoot() / library::LibraryDatabase::fileName,
                                  "plain words, no database");
    auto environment = harness.environment();
    environment.preferences = std::make_shared<platform::Preferences>(file);
    QuorvaneApp quorvane(QuorvaneApp::Options{{"quorvane", "--login-item"}, std::move(environment),
                                              harness.folder.path() / "socket"});
    ASSERT_FALSE(quorvane.isSecondInstance());
    QWidget* alert = shownTopLevel(QString::fromUtf8(QuorvaneApp::repairsTitle));
    ASSERT_NE(alert, nullptr);
    expectFitsTheSmallScreen(*alert, "repairs");
    alert->close();
}

// The tray's panel at its fullest: a stop that both tracks' files failed, with both
// warnings of the recording under it. Its last row scrolls into view.
TEST_F(SmallScreen, TheTrayPanelFitsUnderAFailureWithItsWarnings) {
    platform::Preferences::setStandard(harness.preferences);
    harness.preferences->set("QVNSetupCompleted", true);
    QuorvaneApp quorvane(
        QuorvaneApp::Options{{"quorvane", "--login-item"}, harness.environment(), harness.folder.path() / "socket"});
    ASSERT_FALSE(quorvane.isSecondInstance());
    auto& finished = harness.script->finished;
    finished.system = {48000, 1, {"system.caf"}, std::vector<storage::RecordingMeta::Segment>(1, {"system.caf", 0, 40})};
    finished.durationSec = 40;
    finished.systemLostSec = finished.micLostSec = 12;
    finished.systemWriteFailure = capture::WriteFailure{"system", "system-002.caf", -ENOSPC};
    finished.micWriteFailure = capture::WriteFailure{"mic", "mic-002.caf", -ENOSPC};
    auto& state = quorvane.state();
    using Kind = app::AppState::Phase::Kind;
    state.toggle();
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
    state.toggle();
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return state.phase().kind() == Kind::error; }));
    ASSERT_TRUE(state.noSystemAudioWarning() && state.lostAudioWarning());
    // The export of the recording ends after the stop; its end rebuilds the panel's rows,
    // so the rows looked at below are those it shows once it has ended.
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return state.library().processing().empty(); }));

    MenuBarView& panel = *quorvane.panel();
    panel.popUp(QRect(600, 0, 20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    const QRect room = panel.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(panel.geometry())) << panel.width() << "x" << panel.height();
    QWidget* last = nullptr;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollBar*>(widget) && widget->isVisibleTo(&panel))
            last = widget;
    }
    ASSERT_NE(last, nullptr);
    for (QWidget* parent = last->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) area->ensureWidgetVisible(last);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(QRect(QPoint(0, 0), panel.size()).contains(QRect(last->mapTo(&panel, QPoint(0, 0)), last->size())));
    panel.close();
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    test_support::xvfb::XvfbSession x11(false);
    return test_support::widgets::runWidgetTests(argc, argv, "xcb", "2");
}
