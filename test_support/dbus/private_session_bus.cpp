#include "test_support/dbus/private_session_bus.hpp"

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDBusError>
#include <QDeadlineTimer>
#include <csignal>
#include <stdexcept>

namespace test_support::dbus {

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "quorvane-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit.count());
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

PrivateSessionBus::PrivateSessionBus() : address_("unix:path=" + (folder_.path() / "bus").string()) {
    ensureApplication();
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProgram("dbus-daemon");
    daemon_->setArguments({"--session", "--nofork", "--nopidfile", "--print-address",
                           "--address=" + QString::fromStdString(address_)});
    daemon_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon_->start();
    // The daemon prints its address once it listens.
    if (!daemon_->waitForStarted(10000) || !daemon_->waitForReadyRead(10000)) {
        throw std::runtime_error("dbus-daemon did not start: " + daemon_->readAllStandardError().toStdString());
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const auto& name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_->terminate();
    if (!daemon_->waitForFinished(5000)) {
        daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    connections_.push_back(name);
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(address_), name);
    if (!connection.isConnected()) {
        throw std::runtime_error("couldn't connect to the private bus: " + connection.lastError().message().toStdString());
    }
    return connection;
}

}  // namespace test_support::dbus
