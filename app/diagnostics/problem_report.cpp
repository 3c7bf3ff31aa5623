#include "app/diagnostics/problem_report.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/base/file_descriptor.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/text_search.hpp"

extern char** environ;

namespace quorvane::diagnostics {
namespace {

constexpr std::string_view reportPrefix = "Quorvane-Report-";

using platform::FileDescriptor;
using platform::lastError;

// Copies a file's bytes into a new private file; never follows a link at either end.
void copyPrivately(const std::filesystem::path& source, const std::filesystem::path& target) {
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0) throw platform::FileError("copy", source, lastError());
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0) throw platform::FileError("copy", target, lastError());
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(in.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw platform::FileError("copy", source, lastError());
        if (count == 0) return;
        if (!platform::writeAll(out.get(), {buffer, static_cast<std::size_t>(count)})) {
            throw platform::FileError("copy", target, lastError());
        }
    }
}

// Runs the archiver in `folder`: "zip -r -q <name>.zip <name>", which holds the
// report folder at the archive's top. Returns its termination status.
int runArchiver(const std::filesystem::path& archiver, const std::filesystem::path& folder, const std::string& name) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string zipName = name + ".zip";
    std::string arguments[] = {archiver.string(), "-r", "-q", zipName, name};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(),
                    arguments[4].data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, archiver.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw platform::FileError("run", archiver, std::error_code(spawned, std::generic_category()));

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw platform::FileError("run", archiver, lastError());
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return status;
}

}  // namespace

ProblemReport::ProblemReport(std::vector<std::filesystem::path> crashReports,
                             std::vector<std::filesystem::path> logFiles, std::filesystem::path archiver)
    : crashReports_(std::move(crashReports)), logFiles_(std::move(logFiles)), archiver_(std::move(archiver)) {}

std::string ProblemReport::reportName(platform::Date date) {
    std::string stamp = platform::formatIso8601(date);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    return std::string(reportPrefix) + stamp;
}

ProblemReport::Built ProblemReport::build(const std::filesystem::path& reportsFolder, platform::Date date,
                                          std::string_view info) const {
    const std::string name = reportName(date);
    const std::filesystem::path folder = reportsFolder / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // a report of the same second is replaced
    platform::createPrivateDirectories(folder);

    for (const auto* files : {&crashReports_, &logFiles_}) {
        for (const auto& file : *files) copyPrivately(file, folder / file.filename());
    }
    platform::writeFileAtomically(folder / "info.txt", info);

    const std::filesystem::path zip = reportsFolder / (name + ".zip");
    std::filesystem::remove(zip, ignored);
    const int status = runArchiver(archiver_, reportsFolder, name);
    if (status != 0) throw ReportError("Couldn't zip the report (ditto " + std::to_string(status) + ").");
    // zip makes its archive with the umask's mode; the copies inside are private.
    std::filesystem::permissions(zip, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);

    pruneOldReports(reportsFolder, name);
    return {folder, zip};
}

void ProblemReport::pruneOldReports(const std::filesystem::path& reportsFolder, const std::string& keeping) {
    std::set<std::string> names;  // sorted, each report once
    std::error_code error;
    for (std::filesystem::directory_iterator entries(reportsFolder, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string entry = entries->path().filename().string();
        if (entry.starts_with(reportPrefix)) names.insert(platform::unicode::replacingOccurrences(entry, ".zip", ""));
    }
    if (names.size() <= 3) return;
    std::size_t excess = names.size() - 3;
    for (const auto& name : names) {
        if (excess-- == 0) break;
        if (name == keeping) continue;
        std::error_code ignored;
        std::filesystem::remove_all(reportsFolder / name, ignored);
        std::filesystem::remove(reportsFolder / (name + ".zip"), ignored);
    }
}

std::string ProblemReport::systemInfo(platform::Date date) { return systemInfo(date, MachineFacts::current()); }

std::string ProblemReport::systemInfo(platform::Date date, const MachineFacts& facts) {
    const std::uint64_t gibibytes = facts.physicalMemory >> 30;
    return "Quorvane " + appVersion(facts.bundle) + "\n" +
           facts.displayedOperatingSystemVersion() + "\n" +
           facts.model + ", " + std::to_string(gibibytes) + " GB\n" +
           "Created " + platform::formatIso8601(date) + "\n";
}

std::string ProblemReport::appVersion() { return appVersion(BundleInfo::main()); }

std::string ProblemReport::appVersion(const BundleInfo& bundle) {
    const std::string version = bundle.shortVersion.value_or("?");
    // A build made without a number still knows its commit, which names it better than "?".
    if (!bundle.build && bundle.commit) return version + ", commit " + *bundle.commit;
    return version + ", build " + bundle.build.value_or("?");
}

std::string ProblemReport::macModel() { return MachineFacts::current().model; }

}  // namespace quorvane::diagnostics
