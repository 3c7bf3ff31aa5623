#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics/crash_check.hpp"
#include "app/diagnostics/tests/test_date.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CrashCheckTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    fs::path preferencesFile = folder.path() / "preferences.json";
    std::shared_ptr<platform::Preferences> defaults = std::make_shared<platform::Preferences>(preferencesFile);
    fs::path reports = folder.path() / "DiagnosticReports";
    // Creation dates by file name; a name without one has no readable date.
    std::map<std::string, platform::Date> created;
    CrashCheck check{defaults, reports, "Quorvane", [this](const fs::path& file) -> std::optional<platform::Date> {
                         const auto found = created.find(file.filename().string());
                         if (found == created.end()) return std::nullopt;
                         return found->second;
                     }};

    CrashCheckTest() { platform::createPrivateDirectories(reports); }

    fs::path report(const std::string& name, std::optional<platform::Date> date) {
        platform::writeFileAtomically(reports / name, "report");
        if (date) created[name] = *date;
        return reports / name;
    }
};

TEST_F(CrashCheckTest, LaunchReportsOnlyARunThatLeftItsFlagAndTime) {
    const platform::Date earlier = at("2026-12-14T09:00:00.25Z");
    const platform::Date now = at("2026-12-15T06:55:03.123456789Z");
    struct Case {
        const char* name;
        std::optional<platform::PreferenceValue> running;
        std::optional<platform::PreferenceValue> launchedAt;
        std::optional<platform::Date> previous;
    };
    const Case cases[] = {
        {"first launch ever", std::nullopt, std::nullopt, std::nullopt},
        {"after a clean exit", false, earlier, std::nullopt},
        {"after a crash", true, earlier, earlier},
        {"flag without time", true, std::nullopt, std::nullopt},
        {"time of another type", true, "2026-12-14T09:00:00Z", std::nullopt},
        {"flag of another type", "true", earlier, std::nullopt},
    };
    for (const auto& row : cases) {
        defaults->remove(CrashCheck::runningKey);
        defaults->remove(CrashCheck::launchedAtKey);
        if (row.running) defaults->set(CrashCheck::runningKey, *row.running);
        if (row.launchedAt) defaults->set(CrashCheck::launchedAtKey, *row.launchedAt);
        EXPECT_EQ(check.launch(now), row.previous) << row.name;
        EXPECT_EQ(defaults->boolean(CrashCheck::runningKey), true) << row.name;
        EXPECT_EQ(defaults->date(CrashCheck::launchedAtKey), now) << row.name;
    }
    // The stored time keeps its fraction of a second across a reload.
    const platform::Preferences reloaded(preferencesFile);
    EXPECT_EQ(reloaded.date(CrashCheck::launchedAtKey), now);
}

TEST_F(CrashCheckTest, ReportsQualifyByFolderNameExtensionAndStrictlyLaterCreation) {
    const platform::Date since = at("2026-12-15T06:00:00Z");
    report("Quorvane-2026-12-15-065503.ips", since + 1ms);
    report("Quorvane-at-since.ips", since);
    report("Quorvane-before.ips", since - 1s);
    report("Quorvane-no-date.ips", std::nullopt);
    for (const char* name : {"Quorvane-2026-12-15-065503.crash", "OtherApp-2026-12-15.ips", "quorvane-2026-12-15.ips",
                             "QuorvaneTools-2026-12-15.ips", "Quorvane-upper.IPS", "Quorvane.ips"}) {
        report(name, since + 1h);
    }
    fs::create_directory(reports / "Quorvane-folder.ips");
    created["Quorvane-folder.ips"] = since + 1h;
    platform::writeFileAtomically(folder.path() / "someone-elses.ips", "secret");
    fs::create_symlink(folder.path() / "someone-elses.ips", reports / "Quorvane-link.ips");
    created["Quorvane-link.ips"] = since + 1h;
    fs::create_directory(reports / "sub");
    platform::writeFileAtomically(reports / "sub" / "Quorvane-nested.ips", "x");
    created["Quorvane-nested.ips"] = since + 1h;

    EXPECT_EQ(check.reports(since), std::vector<fs::path>{reports / "Quorvane-2026-12-15-065503.ips"});
}

TEST_F(CrashCheckTest, ReportsComeOldestFirstWhateverTheListingOrder) {
    const platform::Date since = at("2026-12-15T06:00:00Z");
    // Names sort against their creation order.
    report("Quorvane-a.ips", since + 3s);
    report("Quorvane-b.ips", since + 1s);
    report("Quorvane-c.ips", since + 2s);
    EXPECT_EQ(check.reports(since), (std::vector<fs::path>{reports / "Quorvane-b.ips", reports / "Quorvane-c.ips",
                                                           reports / "Quorvane-a.ips"}));
}

TEST_F(CrashCheckTest, CollectMergesStoresAndNeverListsAReportTwice) {
    const platform::Date since = at("2026-12-15T06:00:00Z");
    const fs::path first = report("Quorvane-1.ips", since + 1s);
    const fs::path second = report("Quorvane-2.ips", since + 2s);
    const std::vector<fs::path> both{first, second};
    EXPECT_EQ(check.collect(since), both);
    EXPECT_EQ(check.collect(since), both);
    EXPECT_EQ(defaults->stringArray(CrashCheck::pendingKey),
              (std::vector<std::string>{first.string(), second.string()}));
    EXPECT_EQ(check.pending(), both);

    // A later crash adds its report after the pending ones, even when it is older.
    const fs::path third = report("Quorvane-3.ips", since + 500ms);
    fs::remove(first);
    EXPECT_EQ(check.pending(), std::vector<fs::path>{second});
    EXPECT_EQ(check.collect(since), (std::vector<fs::path>{second, third}));
    EXPECT_EQ(defaults->stringArray(CrashCheck::pendingKey),
              (std::vector<std::string>{second.string(), third.string()}));
}

TEST_F(CrashCheckTest, PendingIgnoresPathsOutsideTheFolderAndLinks) {
    const fs::path kept = report("Quorvane-kept.ips", std::nullopt);
    platform::writeFileAtomically(folder.path() / "Quorvane-outside.ips", "x");
    platform::writeFileAtomically(folder.path() / "elsewhere.txt", "x");
    fs::create_symlink(folder.path() / "elsewhere.txt", reports / "Quorvane-link.ips");
    defaults->set(CrashCheck::pendingKey,
                  std::vector<std::string>{(folder.path() / "Quorvane-outside.ips").string(),
                                           (reports / ".." / "Quorvane-outside.ips").string(),
                                           (reports / "Quorvane-link.ips").string(), "/etc/passwd",
                                           (reports / "." / "Quorvane-kept.ips").string(), kept.string()});
    EXPECT_EQ(check.pending(), std::vector<fs::path>{kept});
}

TEST_F(CrashCheckTest, AMissingFolderGivesNoReports) {
    const fs::path gone = report("Quorvane-gone.ips", at("2026-12-15T07:00:00Z"));
    defaults->set(CrashCheck::pendingKey, std::vector<std::string>{gone.string()});
    fs::remove_all(reports);
    EXPECT_TRUE(check.reports(at("2000-01-01T00:00:00Z")).empty());
    EXPECT_TRUE(check.collect(at("2000-01-01T00:00:00Z")).empty());
    EXPECT_EQ(defaults->stringArray(CrashCheck::pendingKey), std::vector<std::string>{});
}

TEST(CrashCheckCreationDate, FallsBackToTheModificationTime) {
    platform::TemporaryFolder folder;
    const fs::path file = folder.path() / "Quorvane-1.ips";
    const auto before = std::chrono::system_clock::now() - 5s;
    platform::writeFileAtomically(file, "x");
    const auto modified = std::chrono::file_clock::from_sys(at("2020-01-02T03:04:05.5Z"));
    fs::last_write_time(file, modified);

    const auto date = CrashCheck::fileCreationDate(file);
    ASSERT_TRUE(date.has_value());
    // Either the birth time (now) where the file system keeps one, or the modification time.
    EXPECT_TRUE(*date == at("2020-01-02T03:04:05.5Z") || *date >= before) << platform::formatIso8601(*date);
    EXPECT_FALSE(CrashCheck::fileCreationDate(folder.path() / "missing.ips").has_value());
}

}  // namespace
}  // namespace quorvane::diagnostics
