#include "app/diagnostics/problem_reporter.hpp"

#include <exception>

#include "app/diagnostics/file_browser.hpp"

namespace quorvane::diagnostics {

ProblemReporter::ProblemReporter(CrashCheck check, Clock& clock)
    : ProblemReporter(std::move(check), clock, Options()) {}

ProblemReporter::ProblemReporter(CrashCheck check, Clock& clock, Options options)
    : check_(std::move(check)),
      clock_(clock),
      fileLog_(options.fileLog ? *options.fileLog : FileLog::shared()),
      reportsFolder_(options.reportsFolder ? *options.reportsFolder : FileLog::defaultDirectory() / "Reports"),
      reveal_(options.reveal ? std::move(options.reveal)
                             : [](const std::filesystem::path& file, OpenFailed failed) {
                                   return showInFileBrowser(file, std::move(failed));
                               }),
      readMachineFacts_(options.machineFacts ? std::move(options.machineFacts) : MachineFacts::current),
      log_(options.log ? std::move(*options.log) : AppLog(logCategory::app)),
      archiver_(std::move(options.archiver)) {}

const MachineFacts& ProblemReporter::machineFacts() const {
    if (!machineFacts_) machineFacts_ = readMachineFacts_();
    return *machineFacts_;
}

void ProblemReporter::launch(std::function<void()> offer) {
    setCrashReports(check_.pending());
    const std::optional<platform::Date> previous = check_.launch(clock_.now());
    const MachineFacts& facts = machineFacts();
    log_.notice({"launch: ", publicValue(ProblemReport::appVersion(facts.bundle)), ", ",
                 publicValue(facts.displayedOperatingSystemVersion()),
                 publicValue(previous ? "; the previous run didn't quit cleanly" : "")});
    if (crashReports_.empty() && !previous) return;
    nextCheck_ = clock_.after(checkWaits[0], waitTolerance,
                              [this, previous, offer = std::move(offer)] { check(previous, 0, offer); });
}

void ProblemReporter::check(std::optional<platform::Date> previous, int checksDone, std::function<void()> offer) {
    if (previous) setCrashReports(check_.collect(*previous));
    if (!crashReports_.empty()) {
        log_.notice({"crash reports to offer: ", publicValue(crashReports_.size())});
        nextCheck_.reset();
        if (offer) offer();
        return;
    }
    const int done = checksDone + 1;
    if (done >= static_cast<int>(std::size(checkWaits))) {
        nextCheck_.reset();
        return;
    }
    nextCheck_ = clock_.after(checkWaits[done], waitTolerance,
                              [this, previous, done, offer = std::move(offer)] { check(previous, done, offer); });
}

void ProblemReporter::cleanExit() {
    log_.notice({"quit"});
    check_.defaults()->set(CrashCheck::runningKey, false);
    if (fileLog_) fileLog_->flush();
}

void ProblemReporter::showReportInFinder() {
    setFailure(std::nullopt);
    std::vector<std::filesystem::path> logFiles;
    if (fileLog_) logFiles = fileLog_->files();
    const platform::Date now = clock_.now();
    try {
        const ProblemReport report(crashReports_, std::move(logFiles), archiver_);
        const ProblemReport::Built built =
            report.build(reportsFolder_, now, ProblemReport::systemInfo(now, machineFacts()));
        // xdg-open, where no file manager answers, tells only at its end that it failed.
        const auto failed = [this, alive = std::weak_ptr<bool>(alive_)](const std::string& why) {
            if (alive.expired()) return;
            log_.error({"problem report: built, but xdg-open couldn't show it"});
            setFailure(why);
        };
        if (!reveal_(built.zip, failed)) {
            log_.error({"problem report: built, but nothing can show it"});
            setFailure(std::string(noOpenerText));
            return;
        }
        log_.notice({"problem report: built, shown in File Manager"});
    } catch (const std::exception& error) {
        log_.error({"problem report: ", publicValue(error)});
        setFailure(std::string(error.what()));
    }
}

void ProblemReporter::dismissCrashNotice() {
    check_.defaults()->remove(CrashCheck::pendingKey);
    setCrashReports({});
    setFailure(std::nullopt);
}

void ProblemReporter::setCrashReports(std::vector<std::filesystem::path> reports) {
    if (reports == crashReports_) return;
    crashReports_ = std::move(reports);
    if (onChange_) onChange_();
}

void ProblemReporter::setFailure(std::optional<std::string> failure) {
    if (failure == failure_) return;
    failure_ = std::move(failure);
    if (onChange_) onChange_();
}

}  // namespace quorvane::diagnostics
