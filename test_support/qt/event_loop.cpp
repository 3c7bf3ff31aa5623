#include "test_support/qt/event_loop.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <thread>

namespace test_support::qt {

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "quorvane-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    ensureApplication();
    QDeadlineTimer deadline(limit.count());
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending: give the core to
        // the threads the condition waits for (on a 2-core machine they starve).
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace test_support::qt
