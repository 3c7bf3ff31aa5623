#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quorvane::app {

// The application's one contact with the desktop's notification server
// (org.freedesktop.Notifications on the session bus). It posts the one
// notification the application knows and turns a click on it into a request
// for the set-up window. Main thread only; every bus call is asynchronous, so
// posting never blocks the event loop.
class Notifier : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view noSystemAudioIdentifier = "no-system-audio";
    static constexpr std::string_view noSystemAudioTitle = "No sound from the other side";
    static constexpr std::string_view noSystemAudioBody =
        "Other apps are playing, but Quorvane records only silence. "
        "Click to run the system audio test in Set Up.";

    // Listens for clicks on our notifications unless the process is a test host.
    explicit Notifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Called on the main thread when the user clicks the notification.
    std::function<void()> onOpenSetup;

    // Logs, then asks the server whether notifications may show and posts one;
    // returns at once. Failures are logged only.
    void notifyNoSystemAudio();

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Request {
        std::string identifier;
        QString title;
        QString body;
    };

    void requestAuthorization(std::function<void(bool granted)> then);
    void add(const Request& request);

    QDBusConnection bus_;
    std::map<uint, std::string> shown_;  // server id of each notification still on screen
};

}  // namespace quorvane::app
