#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/diagnostics/crash_handler.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/diagnostics/problem_reporter.hpp"
#include "app/diagnostics/tests/test_date.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "app/diagnostics/tests/report_fixtures.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/recording_system_log.hpp"
#include "test_support/environment/scoped_environment.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const platform::Date crashedRunStart = at("2026-12-15T06:00:00Z");
const platform::Date launchTime = at("2026-12-15T06:55:03Z");

// A reporter over a temporary world: preferences, reports folder, file log and
// a virtual clock, with report creation dates taken from `created`.
class ProblemReporterTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    fs::path preferencesFile = folder.path() / "preferences.json";
    fs::path crashReports = folder.path() / "DiagnosticReports";
    fs::path logs = folder.path() / "logs";
    std::map<std::string, platform::Date> created;
    std::shared_ptr<RecordingSystemLog> system = std::make_shared<RecordingSystemLog>();
    std::shared_ptr<FileLog> fileLog = std::make_shared<FileLog>(logs, 1'000'000, 3);
    VirtualClock clock{launchTime};
    std::vector<fs::path> revealed;
    bool revealing = true;  // whether the file browser shows what it is given
    fs::path archiver = ProblemReport::defaultArchiver;
    int offers = 0;

    ProblemReporterTest() { platform::createPrivateDirectories(crashReports); }

    std::shared_ptr<platform::Preferences> defaults() {
        return std::make_shared<platform::Preferences>(preferencesFile);
    }

    std::unique_ptr<ProblemReporter> makeReporter(std::shared_ptr<platform::Preferences> preferences,
                                                  CrashCheck::CreationDate creationDate = nullptr) {
        if (!creationDate) {
            creationDate = [this](const fs::path& file) -> std::optional<platform::Date> {
                const auto found = created.find(file.filename().string());
                if (found == created.end()) return std::nullopt;
                return found->second;
            };
        }
        ProblemReporter::Options options;
        options.fileLog = fileLog;
        options.reportsFolder = logs / "Reports";
        options.reveal = [this](const fs::path& file, OpenFailed) {
            revealed.push_back(file);
            return revealing;
        };
        options.machineFacts = testMachine;
        options.log = AppLog(logCategory::app, system, fileLog);
        options.archiver = archiver;
        return std::make_unique<ProblemReporter>(CrashCheck(std::move(preferences), crashReports, "Quorvane",
                                                            std::move(creationDate)),
                                                 clock, std::move(options));
    }

    // Preferences as a run that started at `crashedRunStart` and never quit leaves them.
    void previousRunCrashed() {
        auto preferences = defaults();
        preferences->set(CrashCheck::runningKey, true);
        preferences->set(CrashCheck::launchedAtKey, crashedRunStart);
    }

    fs::path writeCrashReport(const std::string& name, platform::Date date) {
        platform::writeFileAtomically(crashReports / name, "crash");
        created[name] = date;
        return crashReports / name;
    }

    std::function<void()> countOffers() {
        return [this] { ++offers; };
    }
};

TEST_F(ProblemReporterTest, ACleanPreviousRunOffersNothing) {
    auto reporter = makeReporter(defaults());
    reporter->launch(countOffers());
    EXPECT_EQ(system->messages(),
              std::vector<std::string>{"launch: 1.4, build 212, Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64)"});
    EXPECT_FALSE(clock.hasScheduledWork());
    clock.advance(200s);
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(defaults()->boolean(CrashCheck::runningKey), true);
    EXPECT_EQ(defaults()->date(CrashCheck::launchedAtKey), launchTime);
}

TEST_F(ProblemReporterTest, AReportPresentAtLaunchIsOfferedAfterTwoSeconds) {
    previousRunCrashed();
    const fs::path report = writeCrashReport("Quorvane-2026-12-15-061000.ips", crashedRunStart + 10min);
    auto reporter = makeReporter(defaults());
    reporter->launch(countOffers());
    EXPECT_EQ(system->messages().front(),
              "launch: 1.4, build 212, Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64); the previous run didn't quit cleanly");
    clock.advance(1999ms);
    EXPECT_EQ(offers, 0);
    EXPECT_TRUE(reporter->crashReports().empty());
    clock.advance(1ms);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(reporter->crashReports(), std::vector<fs::path>{report});
    EXPECT_EQ(system->messages().back(), "crash reports to offer: 1");
    EXPECT_EQ(defaults()->stringArray(CrashCheck::pendingKey), std::vector<std::string>{report.string()});
    clock.advance(200s);
    EXPECT_EQ(offers, 1);
}

TEST_F(ProblemReporterTest, ChecksAtTwoTwelveFortyTwoAndOneHundredThirtyTwoSeconds) {
    struct Case {
        std::chrono::seconds reportWrittenAfterLaunch;
        std::chrono::seconds offeredAt;
    };
    const Case cases[] = {{1s, 2s}, {5s, 12s}, {20s, 42s}, {100s, 132s}};
    for (const auto& row : cases) {
        created.clear();
        fs::remove_all(crashReports);
        fs::create_directory(crashReports);
        fs::remove(preferencesFile);
        previousRunCrashed();
        clock = VirtualClock(launchTime);
        offers = 0;

        auto reporter = makeReporter(defaults());
        reporter->launch(countOffers());
        clock.advance(row.reportWrittenAfterLaunch);
        writeCrashReport("Quorvane-late.ips", launchTime + row.reportWrittenAfterLaunch);
        clock.advance(row.offeredAt - row.reportWrittenAfterLaunch - 1ms);
        EXPECT_EQ(offers, 0) << row.offeredAt.count();
        clock.advance(1ms);
        EXPECT_EQ(offers, 1) << row.offeredAt.count();
        EXPECT_FALSE(clock.hasScheduledWork());
    }
}

TEST_F(ProblemReporterTest, NoReportEverMeansFourChecksAndNoOffer) {
    previousRunCrashed();
    auto reporter = makeReporter(defaults());
    reporter->launch(countOffers());
    clock.advance(131s);
    EXPECT_TRUE(clock.hasScheduledWork());
    clock.advance(1s);
    EXPECT_FALSE(clock.hasScheduledWork());
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(defaults()->stringArray(CrashCheck::pendingKey), std::vector<std::string>{});
    // A report written after the last check is not looked for again in this run.
    writeCrashReport("Quorvane-too-late.ips", launchTime + 140s);
    clock.advance(600s);
    EXPECT_EQ(offers, 0);
}

TEST_F(ProblemReporterTest, PendingReportsAreOfferedAgainUntilDismissed) {
    const fs::path old = writeCrashReport("Quorvane-old.ips", crashedRunStart + 1s);
    defaults()->set(CrashCheck::pendingKey, std::vector<std::string>{old.string()});
    // A report not pending is not searched for after a clean exit.
    writeCrashReport("Quorvane-unrelated.ips", launchTime - 1s);

    auto reporter = makeReporter(defaults());
    reporter->launch(countOffers());
    EXPECT_EQ(reporter->crashReports(), std::vector<fs::path>{old});
    clock.advance(2s);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(reporter->crashReports(), std::vector<fs::path>{old});
    reporter->cleanExit();

    auto next = makeReporter(defaults());
    next->launch(countOffers());
    clock.advance(2s);
    EXPECT_EQ(offers, 2);
    next->dismissCrashNotice();
    EXPECT_TRUE(next->crashReports().empty());
    EXPECT_FALSE(defaults()->contains(CrashCheck::pendingKey));
    next->cleanExit();

    auto last = makeReporter(defaults());
    last->launch(countOffers());
    EXPECT_FALSE(clock.hasScheduledWork());
    clock.advance(200s);
    EXPECT_EQ(offers, 2);
}

TEST_F(ProblemReporterTest, CleanExitClearsTheFlagAndWritesQuitThrough) {
    auto reporter = makeReporter(defaults());
    reporter->launch(countOffers());
    reporter->cleanExit();
    EXPECT_EQ(defaults()->boolean(CrashCheck::runningKey), false);
    EXPECT_EQ(defaults()->date(CrashCheck::launchedAtKey), launchTime);
    // Written through by cleanExit itself, without any flush by the test.
    const std::string text = platform::readFile(logs / "Quorvane.log");
    const std::string lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
    ASSERT_EQ(lastLine.size(), 24 + std::string(" notice [app] quit\n").size()) << text;
    EXPECT_EQ(lastLine.substr(24), " notice [app] quit\n");
}

TEST_F(ProblemReporterTest, ShowReportKeepsTheFailureUntilALaterSuccess) {
    previousRunCrashed();
    writeCrashReport("Quorvane-1.ips", crashedRunStart + 1s);
    int changes = 0;
    auto reporter = makeReporter(defaults());
    reporter->setOnChange([&changes] { ++changes; });
    reporter->launch(countOffers());
    clock.advance(2s);
    EXPECT_EQ(changes, 1);  // the crash reports arrived

    archiver = failingArchiver(folder.path(), 1);
    auto failing = makeReporter(defaults());
    failing->setOnChange([&changes] { ++changes; });
    failing->launch(countOffers());  // pending: the same report
    changes = 0;
    failing->showReportInFinder();
    EXPECT_EQ(failing->failure(), "Couldn't zip the report (ditto 1).");
    EXPECT_EQ(system->messages().back(), "problem report: Couldn't zip the report (ditto 1).");
    EXPECT_EQ(system->entries().back().level, LogLevel::error);
    EXPECT_TRUE(revealed.empty());
    failing->showReportInFinder();  // the same failure again: cleared, then set
    EXPECT_EQ(changes, 3);

    reporter->showReportInFinder();
    EXPECT_EQ(reporter->failure(), std::nullopt);
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0], logs / "Reports" / "Quorvane-Report-2026-12-15T06-55-05Z.zip");
    EXPECT_EQ(system->messages().back(), "problem report: built, shown in File Manager");
    const auto entries = zipEntries(revealed[0]);
    EXPECT_TRUE(entries.contains("Quorvane-Report-2026-12-15T06-55-05Z/Quorvane-1.ips"));
    EXPECT_TRUE(entries.contains("Quorvane-Report-2026-12-15T06-55-05Z/Quorvane.log"));
    EXPECT_EQ(platform::readFile(logs / "Reports" / "Quorvane-Report-2026-12-15T06-55-05Z" / "info.txt"),
              ProblemReport::systemInfo(launchTime + 2s, testMachine()));

    // Built, but nothing on the computer can show it: the window says so.
    revealing = false;
    reporter->showReportInFinder();
    EXPECT_EQ(reporter->failure(), std::string(noOpenerText));
    EXPECT_EQ(system->messages().back(), "problem report: built, but nothing can show it");
    EXPECT_EQ(system->entries().back().level, LogLevel::error);

    failing->dismissCrashNotice();
    EXPECT_EQ(failing->failure(), std::nullopt);
}

// No file manager on the session bus, and an xdg-open that starts and then fails: the report is
// built, and the window tells why it is not shown instead of nothing.
TEST_F(ProblemReporterTest, AReportThatXdgOpenFailsToShowSaysWhy) {
    test_support::qt::ensureApplication();
    const fs::path bin = folder.path() / "bin";
    platform::createPrivateDirectories(bin);
    platform::writeFileAtomically(bin / "xdg-open",
                                  "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", 0700);
    test_support::ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    test_support::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (bin / "no-bus").string());
    ProblemReporter::Options options;
    options.fileLog = fileLog;
    options.reportsFolder = logs / "Reports";
    options.machineFacts = testMachine;
    options.log = AppLog(logCategory::app, system, fileLog);
    ProblemReporter reporter(CrashCheck(defaults(), crashReports, "Quorvane"), clock, std::move(options));

    reporter.showReportInFinder();
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return reporter.failure().has_value(); }));
    const std::string shown = (logs / "Reports").string();
    EXPECT_EQ(reporter.failure(),
              "xdg-open couldn't open " + shown + ": xdg-open: no method available for opening '" + shown + "'.");
    EXPECT_EQ(system->entries().back().level, LogLevel::error);
}

TEST_F(ProblemReporterTest, DestroyingTheReporterCancelsItsChecks) {
    previousRunCrashed();
    auto reporter = makeReporter(defaults());
    reporter->launch(countOffers());
    reporter.reset();
    writeCrashReport("Quorvane-1.ips", crashedRunStart + 1s);
    clock.advance(200s);
    EXPECT_EQ(offers, 0);
}

// A real crash: a child process installs the handler and dies of SIGSEGV; the
// next launch finds its report and offers it.
TEST_F(ProblemReporterTest, ACrashedRunIsOfferedAtTheNextLaunch) {
    GTEST_FLAG_SET(death_test_style, "fast");
    fileLog.reset();  // no other thread while the child forks
    EXPECT_EXIT(
        {
            const CrashCheck check(defaults(), crashReports, "Quorvane");
            // File times come from a coarse kernel clock: launch a moment
            // earlier, as a real run does long before it crashes.
            check.launch(std::chrono::system_clock::now() - 1s);
            crashHandler::install(crashReports, "Quorvane", "Version: 1.4, build 212\n");
            ::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");

    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(crashReports)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    const std::string name = written[0].filename().string();
    EXPECT_TRUE(name.starts_with("Quorvane-20") && name.ends_with(".ips") && name.size() == 30) << name;
    EXPECT_EQ(modeOf(written[0]), 0600u);
    const std::string text = platform::readFile(written[0]);
    EXPECT_NE(text.find("Process: Quorvane\nVersion: 1.4, build 212\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Signal: SIGSEGV (11)"), std::string::npos) << text;
    EXPECT_NE(text.find("Backtrace:\n"), std::string::npos) << text;

    fileLog = std::make_shared<FileLog>(logs, 1'000'000, 3);
    auto reporter = makeReporter(defaults(), CrashCheck::fileCreationDate);
    clock = VirtualClock(std::chrono::system_clock::now());
    reporter->launch(countOffers());
    clock.advance(2s);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(reporter->crashReports(), written);
}

// Recurses until the stack runs out; the volatile frame keeps the compiler from
// turning it into a loop.
[[gnu::noinline]] int overflowStack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (frame[0] == 1 && depth == -1) return 0;
    return overflowStack(depth + 1) + frame[0];
}

// A stack overflow leaves the handler no room on the crashing thread's own stack.
TEST_F(ProblemReporterTest, AStackOverflowOnAnotherThreadLeavesAReport) {
    GTEST_FLAG_SET(death_test_style, "fast");
    fileLog.reset();  // no other thread while the child forks
    EXPECT_EXIT(
        {
            crashHandler::install(crashReports, "Quorvane", "Version: 1.4, build 212\n");
            std::thread worker([] { overflowStack(0); });
            worker.join();
        },
        testing::KilledBySignal(SIGSEGV), "");

    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(crashReports)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    const std::string text = platform::readFile(written[0]);
    EXPECT_NE(text.find("Signal: SIGSEGV (11)"), std::string::npos) << text;
    EXPECT_NE(text.find("Backtrace:\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace quorvane::diagnostics
