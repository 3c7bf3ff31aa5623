#include "app/app/logind_inhibitor.hpp"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include "app/app/core_log.hpp"

namespace quorvane::app {
namespace {

// logind answers at once; a bus that does not must not hold up the recording for long.
constexpr int callTimeoutMs = 3000;

}  // namespace

std::shared_ptr<void> LogindInhibitor::begin(const QDBusConnection& bus, const std::string& why) {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                               "org.freedesktop.login1.Manager", "Inhibit");
    call << QString(what) << QString(who) << QString::fromStdString(why) << QString("block");
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, callTimeoutMs);
    std::string problem;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        problem = reply.errorMessage().isEmpty() ? reply.errorName().toStdString() : reply.errorMessage().toStdString();
    } else if (reply.arguments().isEmpty() || !reply.arguments().first().canConvert<QDBusUnixFileDescriptor>()) {
        problem = "logind's answer carries no lock";
    } else {
        // The message's copy closes with it: keep a descriptor of our own.
        const int fd = ::dup(reply.arguments().first().value<QDBusUnixFileDescriptor>().fileDescriptor());
        if (fd >= 0) {
            return std::shared_ptr<void>(new int(fd), [](void* held) {
                const int* descriptor = static_cast<int*>(held);
                ::close(*descriptor);
                delete descriptor;
            });
        }
        problem = "the lock's descriptor couldn't be kept";
    }
    appLog().notice({"recording: the machine may sleep during this recording (no logind lock: ",
                     diagnostics::publicValue(problem), ")"});
    return nullptr;
}

}  // namespace quorvane::app
