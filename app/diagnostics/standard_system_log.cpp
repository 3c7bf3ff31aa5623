#include "app/diagnostics/standard_system_log.hpp"

#include <mutex>

#include "app/diagnostics/journal_log.hpp"
#include "app/diagnostics/stream_log.hpp"

namespace quorvane::diagnostics {
namespace {

std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SystemLog>& standardLog() {
    static std::shared_ptr<SystemLog> log =
        std::make_shared<JournalLog>(std::make_shared<StreamLog>(stderr));
    return log;
}

}  // namespace

std::shared_ptr<SystemLog> standardSystemLog() {
    std::lock_guard lock(standardMutex());
    return standardLog();
}

void setStandardSystemLog(std::shared_ptr<SystemLog> log) {
    std::lock_guard lock(standardMutex());
    standardLog() = std::move(log);
}

}  // namespace quorvane::diagnostics
