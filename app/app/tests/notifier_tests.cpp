#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/app/notifier.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/dbus/notification_server.hpp"
#include "test_support/dbus/private_session_bus.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::app {
namespace {

using test_support::dbus::NotificationServer;
using test_support::dbus::PrivateSessionBus;
using test_support::qt::processEventsUntil;
using test_support::AppLogLines;
using test_support::joined;

const std::string posting = "notice: notifying: no system audio after repeated rebuilds";

class NotifierTest : public testing::Test {
protected:
    PrivateSessionBus bus;
    std::optional<NotificationServer> server{std::in_place, bus.connect("server")};
    AppLogLines log{"app"};

    // Posts, then waits for the server to show it (or for `lines` log lines).
    void post(Notifier& notifier, std::size_t lines = 1) {
        notifier.notifyNoSystemAudio();
        ASSERT_TRUE(processEventsUntil([&] { return !server->notifications().empty() || log.lines().size() > lines; }))
            << joined(log.lines());
    }
};

TEST_F(NotifierTest, PostsTheNoSoundNotificationAndAClickOpensSetUpOnce) {
    Notifier notifier(bus.connect("client"));
    int opened = 0;
    notifier.onOpenSetup = [&] { ++opened; };
    post(notifier);

    ASSERT_EQ(server->notifications().size(), 1u);
    const auto& shown = server->notifications()[0];
    EXPECT_EQ(shown.appName, "Quorvane");
    EXPECT_EQ(shown.summary, "No sound from the other side");
    EXPECT_EQ(shown.body, "Other apps are playing, but Quorvane records only silence. "
                          "Click to run the system audio test in Set Up.");
    ASSERT_GE(shown.actions.size(), 2);
    EXPECT_EQ(shown.actions[0], "default");
    EXPECT_TRUE(shown.hints.contains("sound-name"));
    // The installed desktop entry and icon carry the application id.
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "app.quorvane.Quorvane");
    EXPECT_EQ(shown.appIcon, "app.quorvane.Quorvane");
    EXPECT_EQ(log.lines(), std::vector<std::string>{posting});

    // Signals arrive in order, so each wait below shows that the clicks
    // before it were handled: a click on another program's notification, and
    // one on ours after it closed, do nothing.
    server->invokeAction(shown.id + 100, "default");
    server->invokeAction(shown.id, "default");
    ASSERT_TRUE(processEventsUntil([&] { return opened == 1; }));
    server->CloseNotification(shown.id);
    server->invokeAction(shown.id, "default");
    notifier.notifyNoSystemAudio();
    ASSERT_TRUE(processEventsUntil([&] { return server->notifications().size() == 2; }));
    const uint next = server->notifications()[1].id;
    ASSERT_NE(next, shown.id);
    server->invokeAction(next, "default");
    ASSERT_TRUE(processEventsUntil([&] { return opened >= 2; }));
    EXPECT_EQ(opened, 2);
}

TEST_F(NotifierTest, PostingAgainReplacesTheNotificationStillShown) {
    Notifier notifier(bus.connect("client"));
    post(notifier);
    notifier.notifyNoSystemAudio();
    ASSERT_TRUE(processEventsUntil([&] { return server->notifications().size() == 2; }));
    EXPECT_EQ(server->notifications()[1].id, server->notifications()[0].id);
}

TEST_F(NotifierTest, AClickWithoutAHandlerOrUnderATestHostDoesNothing) {
    const QDBusConnection client = bus.connect("client");
    setenv("XCTestConfigurationFilePath", "", 1);
    Notifier underTestHost(client);
    unsetenv("XCTestConfigurationFilePath");
    Notifier withoutHandler(client);
    Notifier last(client);  // on the same connection, so its click is handled after the others
    int opened = 0;
    bool lastOpened = false;
    underTestHost.onOpenSetup = [&] { ++opened; };
    last.onOpenSetup = [&] { lastOpened = true; };

    for (Notifier* notifier : {&underTestHost, &withoutHandler, &last}) {
        const std::size_t before = server->notifications().size();
        notifier->notifyNoSystemAudio();  // posting works under a test host too
        ASSERT_TRUE(processEventsUntil([&] { return server->notifications().size() > before; }));
    }
    for (const auto& shown : server->notifications()) server->invokeAction(shown.id, "default");
    ASSERT_TRUE(processEventsUntil([&] { return lastOpened; }));
    EXPECT_EQ(opened, 0);
}

TEST_F(NotifierTest, EachRefusalIsLoggedAndNothingIsShown) {
    struct Case {
        const char* name;
        void (*prepare)(std::optional<NotificationServer>& server);
        std::string line;
    };
    const Case cases[] = {
        {"do not disturb", [](auto& s) { s->setInhibited(true); },
         "notice: notifications not allowed; the menu shows the warning"},
        {"no server", [](auto& s) { s.reset(); },
         "error: notification failed: The name org.freedesktop.Notifications was not provided by any .service "
         "files"},
        {"server refuses", [](auto& s) { s->failNotify("org.example.Refused", "too many notifications"); },
         "error: notification failed: too many notifications"},
    };
    int connection = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (!server) server.emplace(bus.connect("server-" + QString::number(connection)));
        testCase.prepare(server);
        const AppLogLines lines("app");
        Notifier notifier(bus.connect("client-" + QString::number(connection++)));
        notifier.notifyNoSystemAudio();
        ASSERT_TRUE(processEventsUntil([&] { return lines.lines().size() == 2; })) << joined(lines.lines());
        EXPECT_EQ(lines.lines(), (std::vector<std::string>{posting, testCase.line}));
        if (server) {
            EXPECT_TRUE(server->notifications().empty());
        }
    }
}

}  // namespace
}  // namespace quorvane::app
