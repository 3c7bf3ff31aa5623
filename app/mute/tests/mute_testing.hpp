#pragma once

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/diagnostics/tests/recording_system_log.hpp"

namespace quorvane::mute {

inline const std::shared_ptr<diagnostics::RecordingSystemLog>& recordingLog() {
    static const auto log = std::make_shared<diagnostics::RecordingSystemLog>();
    return log;
}

// Before any test: no file log in the user's folders, every entry to the
// recording log (the service keeps its log from first use).
inline const bool logInstalled = [] {
    setenv("XCTestConfigurationFilePath", "", 1);
    diagnostics::SystemLog::setStandard(recordingLog());
    return true;
}();

// The "mute" log lines ("notice: ..." / "error: ...") written since it was made.
class MuteLog {
public:
    MuteLog() : start_(recordingLog()->entries().size()) {}

    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        const auto entries = recordingLog()->entries();
        for (size_t i = start_; i < entries.size(); ++i) {
            if (entries[i].category != "mute") continue;
            lines.push_back((entries[i].level == diagnostics::LogLevel::notice ? "notice: " : "error: ") +
                            entries[i].message);
        }
        return lines;
    }

private:
    size_t start_;
};

// The process's one application object, for the tests that need an event loop.
inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "quorvane_mute_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the sound server has done something (not for time
// to pass); gives up after the limit so a broken server fails the test.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    application();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace quorvane::mute
