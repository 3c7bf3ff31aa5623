#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>

#include "test_support/qt/event_loop.hpp"

namespace quorvane::mute {

// The process's one application object, for the tests that need an event loop.
inline QCoreApplication& application() {
    test_support::qt::ensureApplication();
    return *QCoreApplication::instance();
}

// Runs the event loop until the sound server has done something (not for time
// to pass); gives up after the limit so a broken server fails the test.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    return test_support::qt::processEventsUntil(condition, limit);
}

}  // namespace quorvane::mute
