#pragma once

// A private D-Bus session bus for tests: a `dbus-daemon --session` listening on
// a socket in its own temporary folder, killed when the object goes away (and
// with the test process, should that die first).
//
//   test_support::dbus::PrivateSessionBus bus;
//   QDBusConnection client = bus.connect("client");
//   NotificationServer server(bus.connect("server"));

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/temporary_folder.hpp"

namespace test_support::dbus {

class PrivateSessionBus {
public:
    // Starts the daemon and waits until it accepts clients; throws
    // std::runtime_error when it does not come up. Needs a QCoreApplication.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& address() const { return address_; }
    // A new connection to this bus under a name unique in the process.
    QDBusConnection connect(const QString& name);

private:
    platform::TemporaryFolder folder_{"qvn-dbus-"};
    std::string address_;
    std::unique_ptr<QProcess> daemon_;
    QStringList connections_;
};

}  // namespace test_support::dbus
