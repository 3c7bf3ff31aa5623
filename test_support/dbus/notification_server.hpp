#pragma once

// A small freedesktop notification server ("org.freedesktop.Notifications")
// for tests: it keeps every notification it is sent and lets the test answer
// one as a user would, by invoking an action. Lives on the thread that made it.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace test_support::dbus {

class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)

public:
    struct Notification {
        uint id = 0;
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // Registers the object and the service name on the connection; throws
    // std::runtime_error when the name is taken.
    explicit NotificationServer(QDBusConnection connection);
    ~NotificationServer() override;

    const std::vector<Notification>& notifications() const { return notifications_; }
    // Do-not-disturb as the desktop reports it in the "Inhibited" property.
    void setInhibited(bool inhibited) { inhibited_ = inhibited; }
    bool inhibited() const { return inhibited_; }
    // Answers every Notify call with this D-Bus error and message (an empty
    // name answers normally).
    void failNotify(const QString& errorName, const QString& message) {
        notifyError_ = errorName;
        notifyErrorMessage_ = message;
    }

    // What a click on the notification sends.
    void invokeAction(uint id, const QString& actionKey);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection connection_;
    std::vector<Notification> notifications_;
    bool inhibited_ = false;
    QString notifyError_;
    QString notifyErrorMessage_;
    uint nextId_ = 1;
};

}  // namespace test_support::dbus
