#include "app/app/notifier.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

#include "app/app/application_id.hpp"
#include "app/app/core_log.hpp"
#include "app/diagnostics/test_host.hpp"

namespace quorvane::app {
namespace {

using diagnostics::publicValue;

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
const QString interface = "org.freedesktop.Notifications";

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Runs `then` with the finished call on this thread's event loop.
void whenFinished(QObject* owner, const QDBusPendingCall& call, std::function<void(QDBusPendingCallWatcher&)> then) {
    auto* watcher = new QDBusPendingCallWatcher(call, owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                         then(*finished);
                         finished->deleteLater();
                     });
}

}  // namespace

Notifier::Notifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (diagnostics::isTestHost()) return;
    bus_.connect(service, path, interface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
    bus_.connect(service, path, interface, "NotificationClosed", this, SLOT(notificationClosed(uint, uint)));
}

void Notifier::notifyNoSystemAudio() {
    appLog().notice({"notifying: no system audio after repeated rebuilds"});
    Request request{std::string(noSystemAudioIdentifier), qText(noSystemAudioTitle), qText(noSystemAudioBody)};
    requestAuthorization([this, request](bool granted) {
        if (!granted) {
            appLog().notice({"notifications not allowed; the menu shows the warning"});
            return;
        }
        add(request);
    });
}

// The desktop has no per-application consent: a server that answers allows
// notifications unless it reports do-not-disturb ("Inhibited"). No answer at
// all is the failure.
void Notifier::requestAuthorization(std::function<void(bool granted)> then) {
    const auto information = QDBusMessage::createMethodCall(service, path, interface, "GetServerInformation");
    whenFinished(this, bus_.asyncCall(information), [this, then](QDBusPendingCallWatcher& answer) {
        if (answer.isError()) {
            appLog().error({"notification failed: ", publicValue(answer.error().message().toStdString())});
            return;
        }
        auto get = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << interface << QString("Inhibited");
        whenFinished(this, bus_.asyncCall(get), [then](QDBusPendingCallWatcher& inhibited) {
            const QDBusPendingReply<QDBusVariant> reply = inhibited;
            const bool doNotDisturb = !reply.isError() && reply.value().variant().toBool();
            then(!doNotDisturb);
        });
    });
}

void Notifier::add(const Request& request) {
    // Posting again replaces the notification of the same identifier still on screen.
    uint replaces = 0;
    for (const auto& [id, identifier] : shown_) {
        if (identifier == request.identifier) replaces = id;
    }
    auto notify = QDBusMessage::createMethodCall(service, path, interface, "Notify");
    // The desktop entry gives the server the program's name and icon; the icon
    // is named as well for servers that do not read the entry.
    const QString id = qText(applicationId());
    const QVariantMap hints{{"sound-name", QString("message-new-instant")},
                            {"desktop-entry", id},
                            {"urgency", QVariant::fromValue(uchar(1))}};
    notify << QString("Quorvane") << replaces << id << request.title << request.body
           << QStringList{"default", "Open Set Up"} << hints << -1;
    whenFinished(this, bus_.asyncCall(notify), [this, identifier = request.identifier](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<uint> reply = answer;
        if (reply.isError()) {
            appLog().error({"notification failed: ", publicValue(reply.error().message().toStdString())});
            return;
        }
        shown_[reply.value()] = identifier;
    });
}

void Notifier::actionInvoked(uint id, const QString&) {
    const auto found = shown_.find(id);
    if (found == shown_.end()) return;  // another program's notification
    if (found->second == noSystemAudioIdentifier && onOpenSetup) onOpenSetup();
}

void Notifier::notificationClosed(uint id, uint) { shown_.erase(id); }

}  // namespace quorvane::app
