#include "test_support/dbus/notification_server.hpp"

#include <stdexcept>

namespace test_support::dbus {
namespace {

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";

}  // namespace

NotificationServer::NotificationServer(QDBusConnection connection) : connection_(std::move(connection)) {
    if (!connection_.registerObject(path, this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                        QDBusConnection::ExportAllProperties) ||
        !connection_.registerService(service)) {
        throw std::runtime_error("couldn't register the notification server: " +
                                 connection_.lastError().message().toStdString());
    }
}

NotificationServer::~NotificationServer() {
    connection_.unregisterService(service);
    connection_.unregisterObject(path);
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                                const QString& body, const QStringList& actions, const QVariantMap& hints,
                                int expireTimeout) {
    if (!notifyError_.isEmpty() && calledFromDBus()) {
        sendErrorReply(notifyError_, notifyErrorMessage_);
        return 0;
    }
    const uint id = replacesId != 0 ? replacesId : nextId_++;
    notifications_.push_back({id, appName, appIcon, summary, body, actions, hints, expireTimeout});
    return id;
}

QStringList NotificationServer::GetCapabilities() { return {"actions", "body", "sound"}; }

QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "Quorvane tests";
    version = "1";
    specVersion = "1.2";
    return "test-notifications";
}

void NotificationServer::CloseNotification(uint id) { emit NotificationClosed(id, 3); }

void NotificationServer::invokeAction(uint id, const QString& actionKey) { emit ActionInvoked(id, actionKey); }

}  // namespace test_support::dbus
