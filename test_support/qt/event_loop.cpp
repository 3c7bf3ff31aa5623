#include "test_support/qt/event_loop.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>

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
    }
    return true;
}

}  // namespace test_support::qt
