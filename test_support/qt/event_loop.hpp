#pragma once

// The Qt event loop for tests: the one application object of the test
// program, and a bounded run of the loop until something has happened.

#include <chrono>
#include <functional>

namespace test_support::qt {

// The process's QCoreApplication, made on first use; an application the test
// program made itself (a QApplication, say) is kept.
void ensureApplication();

// Runs this thread's event loop until `condition` holds; false when it still
// does not after `limit`, so a stuck peer fails the test instead of hanging it.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace test_support::qt
