#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cerrno>
#include <memory>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/menu_bar/menu_bar_view.hpp"
#include "app/ui/settings/settings_view.hpp"
#include "app/ui/setup/about_settings.hpp"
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
