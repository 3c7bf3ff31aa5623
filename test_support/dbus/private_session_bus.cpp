#include "test_support/dbus/private_session_bus.hpp"

#include "test_support/qt/event_loop.hpp"

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDBusError>
#include <csignal>
#include <stdexcept>

namespace test_support::dbus {

PrivateSessionBus::PrivateSessionBus() : address_("unix:path=" + (folder_.path() / "bus").string()) {
    qt::ensureApplication();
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
