#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/diagnostics/tests/feedback_fixture.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/feedback/feedback_view.hpp"
#include "app/ui/shell/scene_registry.hpp"
#include "app/ui/shell/tests/shown_scene.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using diagnostics::CrashCheck;
using diagnostics::ProblemReporter;
using namespace test_support::widgets;

const QString versions = "Versions: app 1.4, build 212, Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64), Testbook1,1";
const QString ordinaryHeading = "If something went wrong, please attach the report. It holds:";
const QString crashHeading = "Please attach the report, it helps find the cause. It holds:";

class FeedbackViewTest : public testing::Test, protected diagnostics::FeedbackFolders {
protected:
    std::vector<fs::path> revealed;
    // Before the windows: it outlives the view that follows it.
    std::unique_ptr<ProblemReporter> problems;
    SceneRegistry scenes;

    std::unique_ptr<ProblemReporter> reporter(std::shared_ptr<diagnostics::FileLog> fileLog,
                                              fs::path archiver = "/usr/bin/zip") {
        return FeedbackFolders::reporter(std::move(fileLog), std::move(archiver), [this](const fs::path& file, diagnostics::OpenFailed) {
            revealed.push_back(file);
            return true;
        });
    }

    QWidget& open(ProblemReporter& problems) {
        scenes.registerView("feedback", [&problems] { return new FeedbackView(problems, "help@example.org"); });
        return testing_support::openShown(scenes, "feedback");
    }

    std::shared_ptr<diagnostics::FileLog> logWithFiles(int files) {
        auto fileLog = std::make_shared<diagnostics::FileLog>(logs, 100, 3);
        const auto time = *platform::parseIso8601("2026-12-15T06:55:03Z");
        for (int i = 0; i < files; ++i) fileLog->append("notice", "app", std::string(files == 1 ? 10 : 80, 'a'), time);
        return fileLog;
    }
};

TEST_F(FeedbackViewTest, OrdinaryStateListsOneLogFileAndTheVersions) {
    auto fileLog = logWithFiles(1);
    problems = reporter(fileLog);
    QWidget& window = open(*problems);
    EXPECT_EQ(window.windowTitle(), "Send Feedback");
    const QString logSize = QString::fromStdString(
        diagnostics::FeedbackModel::byteCountText(diagnostics::FeedbackModel::totalSize(fileLog->files())));
    EXPECT_EQ(visibleTexts(window),
              (QStringList{"Questions, ideas or problems: describe them in an email to", "help@example.org",
                           ordinaryHeading, "App log", logSize, versions,
                           "No recordings or transcripts. The log may name your audio devices (e.g. “Anna’s Headset”). "
                           "Show Report in File Manager selects the zip to attach; you can open it first to see what’s inside.",
                           "Show Report in File Manager", "Done"}));
    test_support::widgets::saveGrab(window, "feedback-ordinary");
}

TEST_F(FeedbackViewTest, AfterACrashTheNoticeAndReportsShowOnceAndTheReportIsRevealed) {
    pendingReport("Quorvane-1.ips", 1500);
    const fs::path deleted = pendingReport("Quorvane-2.ips", 10);
    auto fileLog = logWithFiles(3);
    problems = reporter(fileLog);
    problems->launch([] {});
    const QString logSize = QString::fromStdString(
        diagnostics::FeedbackModel::byteCountText(diagnostics::FeedbackModel::totalSize(fileLog->files())));
    fs::remove(deleted);
    QWidget& window = open(*problems);
    const QStringList texts = visibleTexts(window);
    EXPECT_EQ(texts.mid(0, 10), (QStringList{"Quorvane quit unexpectedly last time.",
                                             "Questions, ideas or problems: describe them in an email to",
                                             "help@example.org", crashHeading, "Quorvane-1.ips", "2 KB", "Quorvane-2.ips",
                                             "Zero bytes", "App log (3 files)", logSize}))
        << texts.join(" | ").toStdString();
    test_support::widgets::saveGrab(window, "feedback-after-crash");

    // A report that is gone fails the build (see the failure test); put it back.
    platform::writeFileAtomically(deleted, "r");
    clickButton(window, "Show Report in File Manager");
    ASSERT_EQ(revealed.size(), 1u) << problems->failure().value_or("");
    EXPECT_EQ(revealed[0].extension(), ".zip");
    EXPECT_TRUE(fs::exists(revealed[0]));

    clickButton(window, "Done");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(defaults->contains(CrashCheck::pendingKey));
    scenes.open("feedback");
    EXPECT_EQ(scenes.window("feedback"), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(findLabel(window, "Quorvane quit unexpectedly last time."), nullptr);
    EXPECT_NE(findLabel(window, ordinaryHeading), nullptr);
    EXPECT_EQ(findLabel(window, "Quorvane-1.ips"), nullptr);
}

TEST_F(FeedbackViewTest, AFailedReportShowsItsMessageInRedUntilTheWindowCloses) {
    problems = reporter(logWithFiles(1), diagnostics::failingArchiver(folder.path(), 3));
    QWidget& window = open(*problems);
    clickButton(window, "Show Report in File Manager");
    ASSERT_TRUE(problems->failure().has_value());
    QLabel* failure = findLabel(window, QString::fromStdString(*problems->failure()));
    ASSERT_NE(failure, nullptr) << visibleTexts(window).join(" | ").toStdString();
    EXPECT_EQ(failure->palette().color(QPalette::WindowText), systemColour(SystemColour::red));
    EXPECT_TRUE(revealed.empty());

    // Return presses Done, whichever control has the focus.
    test_support::widgets::press(*test_support::widgets::findButton(window, "Show Report in File Manager"), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(problems->failure().has_value());
}

// Opened again, the window's new view follows the reporter; the old one, gone later, takes
// nothing with it.
TEST_F(FeedbackViewTest, TheViewOfAWindowOpenedAgainFollowsTheReporter) {
    problems = reporter(logWithFiles(1), diagnostics::failingArchiver(folder.path(), 3));
    QWidget& window = open(*problems);
    window.close();
    scenes.open("feedback");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChildren<FeedbackView*>().size(), 1);
    clickButton(window, "Show Report in File Manager");
    ASSERT_TRUE(problems->failure().has_value());
    EXPECT_NE(findLabel(window, QString::fromStdString(*problems->failure())), nullptr)
        << visibleTexts(window).join(" | ").toStdString();
}

}  // namespace
}  // namespace quorvane::ui
