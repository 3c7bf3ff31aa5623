#include "app/diagnostics/crash_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "platform/base/xdg_folders.hpp"

namespace quorvane::diagnostics {
namespace {

platform::Date dateOf(const struct statx_timestamp& stamp) {
    return platform::Date(std::chrono::duration_cast<platform::Date::duration>(
        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

}  // namespace

CrashCheck::CrashCheck(std::shared_ptr<platform::Preferences> defaults, std::filesystem::path reportsDirectory,
                       std::string processName, CreationDate creationDate)
    : defaults_(std::move(defaults)),
      reportsDirectory_(std::move(reportsDirectory)),
      processName_(std::move(processName)),
      creationDate_(std::move(creationDate)) {}

std::filesystem::path CrashCheck::defaultReportsDirectory() {
    return platform::xdg::stateHome() / "Quorvane" / "DiagnosticReports";
}

std::optional<platform::Date> CrashCheck::fileCreationDate(const std::filesystem::path& file) {
    struct statx info {};
    if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0) {
        return std::nullopt;
    }
    // Overlay and some other file systems keep no birth time; the modification
    // time of a report written once is the same moment.
    if (info.stx_mask & STATX_BTIME) return dateOf(info.stx_btime);
    if (info.stx_mask & STATX_MTIME) return dateOf(info.stx_mtime);
    return std::nullopt;
}

std::optional<platform::Date> CrashCheck::launch(platform::Date now) const {
    std::optional<platform::Date> previous;
    if (defaults_->boolean(runningKey).value_or(false)) previous = defaults_->date(launchedAtKey);
    defaults_->set(runningKey, true);
    defaults_->set(launchedAtKey, now);  // stored with its fraction of a second
    return previous;
}

std::optional<std::filesystem::path> CrashCheck::reportPath(const std::filesystem::path& file) const {
    const std::filesystem::path normal = file.lexically_normal();
    if (normal.parent_path() != reportsDirectory_.lexically_normal()) return std::nullopt;
    const std::string name = normal.filename().string();
    if (normal.extension() != ".ips" || !name.starts_with(processName_ + "-")) return std::nullopt;
    std::error_code error;
    if (std::filesystem::symlink_status(normal, error).type() != std::filesystem::file_type::regular) {
        return std::nullopt;
    }
    return reportsDirectory_ / name;
}

std::vector<std::filesystem::path> CrashCheck::pending() const {
    std::vector<std::filesystem::path> existing;
    for (const auto& stored : defaults_->stringArray(pendingKey).value_or(std::vector<std::string>{})) {
        auto report = reportPath(stored);
        if (report && std::find(existing.begin(), existing.end(), *report) == existing.end()) {
            existing.push_back(std::move(*report));
        }
    }
    return existing;
}

std::vector<std::filesystem::path> CrashCheck::reports(platform::Date since) const {
    struct Found {
        std::filesystem::path path;
        platform::Date created;
    };
    std::vector<Found> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(reportsDirectory_, error), end; !error && entries != end;
         entries.increment(error)) {
        const auto report = reportPath(entries->path());
        if (!report) continue;
        const auto created = creationDate_(*report);
        if (created && *created > since) found.push_back({*report, *created});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.created < b.created; });
    std::vector<std::filesystem::path> paths;
    for (auto& report : found) paths.push_back(std::move(report.path));
    return paths;
}

std::vector<std::filesystem::path> CrashCheck::collect(platform::Date since) const {
    std::vector<std::filesystem::path> result = pending();
    for (auto& report : reports(since)) {
        if (std::find(result.begin(), result.end(), report) == result.end()) result.push_back(std::move(report));
    }
    std::vector<std::string> paths;
    for (const auto& report : result) paths.push_back(report.string());
    defaults_->set(pendingKey, paths);
    return result;
}

}  // namespace quorvane::diagnostics
