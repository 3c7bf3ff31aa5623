#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/settings/settings_view.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "app/ui/shell/tests/shown_scene.hpp"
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

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    test_support::xvfb::XvfbSession x11(false);
    return test_support::widgets::runWidgetTests(argc, argv, "xcb", "2");
}
