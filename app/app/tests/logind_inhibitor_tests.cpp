#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include "app/app/logind_inhibitor.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/dbus/private_session_bus.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::app {
namespace {

using test_support::AppLogLines;
using test_support::qt::processEventsUntil;

struct Inhibitor {
    QString what, who, why, mode;
    friend bool operator==(const Inhibitor&, const Inhibitor&) = default;
};

// logind's own list of the locks it holds.
std::vector<Inhibitor> listInhibitors(QDBusConnection bus) {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                               "org.freedesktop.login1.Manager", "ListInhibitors");
    const QDBusMessage reply = bus.call(call);
    std::vector<Inhibitor> result;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return result;
    const auto list = qvariant_cast<QDBusArgument>(reply.arguments().first());
    list.beginArray();
    while (!list.atEnd()) {
        Inhibitor entry;
        uint uid = 0;
        uint pid = 0;
        list.beginStructure();
        list >> entry.what >> entry.who >> entry.why >> entry.mode >> uid >> pid;
        list.endStructure();
        result.push_back(entry);
    }
    list.endArray();
    return result;
}

class LogindInhibitorTest : public testing::Test {
protected:
    LogindInhibitorTest() { test_support::qt::ensureApplication(); }

    // python3-dbusmock's stand-in for logind on the private bus.
    void startLogind() {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus.address()));
        logind.setProcessEnvironment(environment);
        logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        logind.start("/usr/bin/python3", {"-m", "dbusmock", "--session", "--template", "logind"});
        ASSERT_TRUE(processEventsUntil(
            [&] { return client.interface()->isServiceRegistered("org.freedesktop.login1").value(); }))
            << "dbusmock's logind did not come up";
    }

    ~LogindInhibitorTest() override {
        logind.kill();
        logind.waitForFinished();
    }

    test_support::dbus::PrivateSessionBus bus;
    QDBusConnection client = bus.connect("client");
    QProcess logind;
};

TEST_F(LogindInhibitorTest, HoldsABlockingSleepAndIdleLockWhileTheTokenLives) {
    startLogind();
    auto token = LogindInhibitor::begin(client, "Recording a call");
    ASSERT_NE(token, nullptr);
    const std::vector<Inhibitor> held{{"sleep:idle", "Quorvane", "Recording a call", "block"}};
    EXPECT_EQ(listInhibitors(client), held);
    token.reset();
    EXPECT_TRUE(processEventsUntil([&] { return listInhibitors(client).empty(); }));
}

TEST_F(LogindInhibitorTest, WithoutLogindTheRecordingGoesOnAfterOneNotice) {
    const AppLogLines log("app");
    EXPECT_EQ(LogindInhibitor::begin(client, "Recording a call"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("notice: recording: the machine may sleep during this recording (no logind lock: "))
        << log.lines()[0];
}

}  // namespace
}  // namespace quorvane::app
