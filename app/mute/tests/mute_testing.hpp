#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace quorvane::mute {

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
