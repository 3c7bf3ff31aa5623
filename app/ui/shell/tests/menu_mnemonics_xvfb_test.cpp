// The menus' mnemonics under a real X server: one letter per item, none
// twice in a menu, and the letters open and choose from the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>

#include <map>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_application.hpp"
#include "test_support/widgets/widget_input.hpp"
#include "test_support/xvfb/xvfb_session.hpp"

namespace quorvane::ui {
namespace {

using app::state_testing::ScopedEnvironment;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;
using test_support::widgets::shownText;

test_support::xvfb::XvfbSession* x11 = nullptr;

// The letters marked with a lone "&" ("&&" is a shown ampersand), lower-cased.
QString mnemonics(const QString& text) {
    QString letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
        } else if (i + 1 < text.size()) {
            letters += text[i + 1].toLower();
        }
    }
    return letters;
}

// Every item of the menu (or bar) has one mnemonic and no two share it.
void expectOneUniqueMnemonicEach(const QList<QAction*>& actions, const char* where) {
    std::map<QChar, QString> taken;
    for (const QAction* action : actions) {
        if (action->isSeparator()) continue;
        const QString letters = mnemonics(action->text());
        ASSERT_EQ(letters.size(), 1) << where << ": " << action->text().toStdString();
        const auto [place, added] = taken.emplace(letters[0], action->text());
        EXPECT_TRUE(added) << where << ": " << action->text().toStdString() << " and " << place->second.toStdString();
    }
}

QStringList shownTitles(const QList<QAction*>& actions) {
    QStringList result;
    for (const QAction* action : actions) result << (action->isSeparator() ? "-" : shownText(action->text()));
    return result;
}

class MenuMnemonics : public testing::Test {
protected:
    void SetUp() override {
        platform::Preferences::setStandard(harness.preferences);
        harness.preferences->set("QVNSetupCompleted", true);
        harness.preferences->set("QVNRecordingConsentAcknowledged", true);
        harness.preferences->set("QVNTermsAcceptedVersion", "1 November 2026");
        quorvane = std::make_unique<QuorvaneApp>(
            QuorvaneApp::Options{{"quorvane", "--login-item"}, harness.environment(), harness.folder.path() / "socket"});
        ASSERT_FALSE(quorvane->isSecondInstance());
        ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
        quorvane->scenes().open("main");
        ASSERT_TRUE(processEventsUntil([&] {
            QWidget* main = quorvane->scenes().window("main");
            return main != nullptr && main->isVisible();
        }));
        main = quorvane->scenes().window("main");
        bar = main->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        quorvane.reset();
        platform::Preferences::setStandard(nullptr);
    }

    StateHarness harness;
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
    std::unique_ptr<QuorvaneApp> quorvane;
    QWidget* main = nullptr;
    QMenuBar* bar = nullptr;
};

TEST_F(MenuMnemonics, EveryMenuHasOneLetterPerItemAndNoneTwice) {
    expectOneUniqueMnemonicEach(bar->actions(), "menu bar");
    for (QAction* menu : bar->actions()) {
        ASSERT_NE(menu->menu(), nullptr);
        expectOneUniqueMnemonicEach(menu->menu()->actions(), qPrintable(shownText(menu->text())));
    }
    expectOneUniqueMnemonicEach(quorvane->trayMenu()->actions(), "tray");
    // While recording the command reads otherwise; its letter still differs.
    quorvane->state().toggle();
    ASSERT_TRUE(processEventsUntil([&] { return quorvane->state().phase().kind() == app::AppState::Phase::Kind::recording; }));
    EXPECT_EQ(shownText(quorvane->trayMenu()->actions().at(0)->text()), "Stop Recording");
    expectOneUniqueMnemonicEach(quorvane->trayMenu()->actions(), "tray while recording");
    expectOneUniqueMnemonicEach(bar->actions().at(1)->menu()->actions(), "Recording while recording");
    quorvane->state().toggle();
    ASSERT_TRUE(processEventsUntil([&] { return quorvane->state().phase().kind() == app::AppState::Phase::Kind::idle; }));

    // The texts shown are the same as without the markers.
    EXPECT_EQ(shownTitles(bar->actions()), (QStringList{"Quorvane", "Recording", "Help"}));
    EXPECT_EQ(shownTitles(quorvane->trayMenu()->actions()),
              (QStringList{"Start Recording", "Open Recordings Folder", "-", "Send Feedback…", "-", "About Quorvane",
                           "Check for Updates…", "Settings…", "Set Up…", "Quit Quorvane"}));
}

// Alt and the menu's letter open it from the window; the item's letter chooses it.
TEST_F(MenuMnemonics, AltAndTheLettersOpenAMenuAndChooseAnItem) {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    x11->xdotool({"key", "alt+r"});
    QMenu* recording = bar->actions().at(1)->menu();
    ASSERT_TRUE(processEventsUntil([&] { return recording->isVisible(); }));
    x11->xdotool({"key", "o"});
    ASSERT_TRUE(processEventsUntil([&] { return !harness.opened.empty(); }));
    EXPECT_EQ(harness.opened.front().folder, harness.recordings());
    EXPECT_FALSE(recording->isVisible());

    // The tray's menu, open, takes the letters too.
    QMenu* tray = quorvane->trayMenu();
    tray->popup(QPoint(200, 200));
    ASSERT_TRUE(processEventsUntil([&] { return tray->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tray));
    x11->xdotool({"key", "s"});
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* settings = quorvane->scenes().window("settings");
        return settings != nullptr && settings->isVisible();
    }));
}

// The menu bar's keys work from the program's other windows too: Ctrl+comma in the set-up and
// feedback windows opens Settings, as Ctrl+Q there quits.
TEST_F(MenuMnemonics, TheMenuBarsKeysWorkInTheOtherWindows) {
    for (const char* id : {"setup", "feedback"}) {
        quorvane->scenes().open(id);
        QWidget* window = quorvane->scenes().window(id);
        ASSERT_NE(window, nullptr) << id;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << id;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << id;
        x11->xdotool({"key", "ctrl+comma"});
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* settings = quorvane->scenes().window("settings");
            return settings != nullptr && settings->isVisible();
        })) << id;
        if (QWidget* settings = quorvane->scenes().window("settings")) settings->close();
        window->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    // Kept to the end of the process: the program's shortcuts close their display
    // connection in static destructors. Xvfb and trayer die with the process.
    quorvane::ui::x11 = new test_support::xvfb::XvfbSession;
    return test_support::widgets::runWidgetTests(argc, argv, "xcb");
}
