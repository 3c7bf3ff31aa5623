#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <thread>

#include "app/app/tests/app_log_lines.hpp"
#include "app/app/updater.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "platform/base/base64.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/dbus/private_session_bus.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using test_support::dbus::processEventsUntil;
using testing_support::AppLogLines;
using testing_support::joined;

const std::string refused = "notice: updates: check ended: The update is improperly signed and could not be validated.";

// An update feed over https on 127.0.0.1 with a certificate made for the test,
// offering one package signed with a key made for the test.
class UpdateControllerTest : public testing::Test {
public:
    void SetUp() override {
        test_support::dbus::ensureApplication();
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  QString::fromStdString(keyFile().string()), "-out",
                                  QString::fromStdString(certificateFile().string())});
        ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0) << openssl.readAllStandardError().data();

        server = std::make_unique<httplib::SSLServer>(certificateFile().c_str(), keyFile().c_str());
        server->Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed(), "application/rss+xml");
        });
        server->Get("/q-1.5.deb", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(package, "application/octet-stream");
        });
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server->listen_after_bind(); });
        signWith(package);
    }
    void TearDown() override {
        server->stop();
        listener.join();
    }

    fs::path keyFile() const { return folder.path() / "key.pem"; }
    fs::path certificateFile() const { return folder.path() / "cert.pem"; }
    std::string base(int onPort) const { return "https://127.0.0.1:" + std::to_string(onPort); }

    void signWith(const std::string& bytes) {
        unsigned char value[crypto_sign_BYTES];
        crypto_sign_detached(value, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secretKey);
        signature = platform::base64Encode(std::string(reinterpret_cast<char*>(value), sizeof value));
    }

    std::string feed() const {
        return R"(<?xml version="1.0"?><rss version="2.0" xmlns:qvn="https://quorvane.app/xml/updates"><channel>)"
               R"(<item><title>1.5</title><enclosure url=")" +
               base(port) + R"(/q-1.5.deb" length=")" + std::to_string(package.size()) +
               R"(" qvn:version="300" qvn:shortVersionString="1.5" qvn:signature=")" + signature +
               R"("/></item></channel></rss>)";
    }

    Updater::Environment environment() {
        Updater::Environment value;
        value.publicKey = platform::base64Encode(std::string(reinterpret_cast<char*>(publicKey), sizeof publicKey));
        auto& controller = value.controller;
        controller.feedURL = base(port) + "/appcast.xml";
        controller.publicKey = *value.publicKey;
        controller.currentBuild = "212";
        controller.downloadFolder = folder.path() / "cache" / "Updates";
        controller.transfer.certificateAuthorities = certificateFile().string();
        controller.defaults = std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
        controller.clock = &clock;
        controller.install = [this](const fs::path& file, const UpdateItem& item) {
            installed.push_back(item.displayVersion);
            installedBytes = platform::readFile(file);
            installedMode = fs::status(file).permissions();
        };
        return value;
    }

    platform::TemporaryFolder folder;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    std::string package = "a package of version 1.5";
    std::string signature;
    std::unique_ptr<httplib::SSLServer> server;
    int port = 0;
    std::thread listener;
    diagnostics::VirtualClock clock{platform::Date{}};

    std::vector<std::string> installed;
    std::string installedBytes;
    fs::perms installedMode{};
    Observed<bool> recording{false};
    std::function<bool()> isBusy = [this] { return recording.get(); };
    AppLogLines log{"updates"};
};

TEST_F(UpdateControllerTest, AVerifiedPackageIsHandedOverOnceAndKeptPrivate) {
    Updater updater(true, isBusy, environment());
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    ASSERT_TRUE(processEventsUntil([&] { return !installed.empty() && updater.canCheckForUpdates(); }))
        << joined(log.lines());
    EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
    EXPECT_EQ(installedBytes, package);
    EXPECT_EQ(installedMode & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: updates: feed " + base(port) + "/appcast.xml"});
}

TEST_F(UpdateControllerTest, APackageWhoseSignatureDoesNotVerifyIsRefusedAndLogged) {
    struct Case {
        const char* name;
        void (*tamper)(UpdateControllerTest& test);
    };
    const Case cases[] = {
        {"signed other bytes", [](UpdateControllerTest& t) { t.signWith("something else"); }},
        {"package changed after signing", [](UpdateControllerTest& t) { t.package = "a package of version 1.6"; }},
        {"no signature", [](UpdateControllerTest& t) { t.signature.clear(); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.tamper(*this);
        const AppLogLines lines("updates");
        Updater updater(true, isBusy, environment());
        updater.checkForUpdates();
        ASSERT_TRUE(processEventsUntil([&] { return lines.contains(refused); })) << joined(lines.lines());
        EXPECT_TRUE(installed.empty());
        EXPECT_TRUE(fs::is_empty(folder.path() / "cache" / "Updates"));
        package = "a package of version 1.5";
        signWith(package);
    }
}

TEST_F(UpdateControllerTest, AnUntrustedServerEndsTheCheck) {
    auto untrusting = environment();
    untrusting.controller.transfer.certificateAuthorities = keyFile().string();  // not our certificate
    Updater updater(true, isBusy, std::move(untrusting));
    updater.checkForUpdates();
    const std::string prefix = "notice: updates: check ended: couldn't download " + base(port) + "/appcast.xml: ";
    ASSERT_TRUE(processEventsUntil([&] {
        const auto all = log.lines();
        return all.size() == 2 && all[1].rfind(prefix, 0) == 0;
    })) << joined(log.lines());
    EXPECT_TRUE(installed.empty());
    EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST_F(UpdateControllerTest, TheInstallingRelaunchWaitsForTheRecordingToEnd) {
    Updater updater(true, isBusy, environment());
    recording.set(true);
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return updater.installsWhenIdle() && updater.canCheckForUpdates(); }));
    EXPECT_TRUE(installed.empty());
    recording.set(false);
    ASSERT_TRUE(processEventsUntil([&] { return !installed.empty(); }));
    EXPECT_TRUE(log.contains("notice: updates: 1.5 waits for the recording / queue to finish"));
    EXPECT_EQ(log.lines().back(), "notice: updates: work finished, relaunching to install");
}

TEST_F(UpdateControllerTest, AScheduledFindOutOfFocusBecomesAReminderUntilTheUserAsks) {
    Updater updater(true, isBusy, environment());
    EXPECT_TRUE(updater.automaticallyChecks());
    clock.advance(std::chrono::hours(24));
    ASSERT_TRUE(processEventsUntil([&] { return updater.availableVersion().has_value(); })) << joined(log.lines());
    EXPECT_EQ(updater.availableVersion(), "1.5");
    EXPECT_TRUE(log.contains("notice: updates: 1.5 available (reminder)"));
    EXPECT_TRUE(installed.empty());

    updater.checkForUpdates();
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !installed.empty(); }));
    EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
}

TEST_F(UpdateControllerTest, WithAutomaticChecksOffNothingIsScheduled) {
    Updater updater(true, isBusy, environment());
    updater.setAutomaticallyChecks(false);
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_FALSE(clock.hasScheduledWork());
    updater.setAutomaticallyChecks(true);
    EXPECT_TRUE(clock.hasScheduledWork());
}

}  // namespace
}  // namespace quorvane::app
