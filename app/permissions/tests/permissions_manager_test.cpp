#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include <QObject>

#include "app/permissions/permissions_manager.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/pulse/no_sound_server.hpp"
#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/pulse/silent_sound_server.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::permissions {
namespace {

namespace fs = std::filesystem;
using test_support::pulse::DaemonOptions;
using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using MicStatus = PermissionsManager::MicStatus;

TEST(PermissionsManagerMicrophone, GrantedOnlyWithARealInputSourceOnAReachableServer) {
    {
        PulseDaemon pulse(DaemonOptions({{"qv_out"}}, {SourceSpec("qv_mic")}));
        EXPECT_EQ(PermissionsManager::micStatus(), MicStatus::granted);
        EXPECT_TRUE(PermissionsManager::requestMic());
    }
    {
        PulseDaemon pulse;  // a sink's monitor is no microphone
        EXPECT_EQ(PermissionsManager::micStatus(), MicStatus::denied);
        EXPECT_FALSE(PermissionsManager::requestMic());
    }
    const test_support::pulse::NoSoundServer noServer;
    EXPECT_EQ(PermissionsManager::micStatus(), MicStatus::denied);
    EXPECT_FALSE(PermissionsManager::requestMic());
}

// A server that never answers counts as none: denied once the time-out has passed, and the
// check off the main thread brings that answer back to it.
TEST(PermissionsManagerMicrophone, AServerThatNeverAnswersIsDeniedAtTheTimeOut) {
    test_support::pulse::SilentSoundServer silent;
    EXPECT_EQ(PermissionsManager::micStatus(std::chrono::milliseconds(200)), MicStatus::denied);
    test_support::qt::ensureApplication();
    QObject context;
    std::optional<MicStatus> answer;
    PermissionsManager::checkMic(&context, [&](MicStatus status) { answer = status; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(answer) << "answered on the caller's thread";
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(answer, MicStatus::denied);
    EXPECT_EQ(silent.accepted(), 2);
}

// A recording asks through requireMic(): a server it cannot ask is a reason of its own,
// never "no microphone".
TEST(PermissionsManagerMicrophone, RequireMicSaysWhyTheServerGaveNoAnswer) {
    const auto reason = [](std::chrono::milliseconds timeout) -> std::string {
        try {
            PermissionsManager::requireMic(timeout);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    };
    {
        PulseDaemon pulse(DaemonOptions({{"qv_out"}}, {SourceSpec("qv_mic")}));
        EXPECT_TRUE(PermissionsManager::requireMic());
    }
    {
        PulseDaemon pulse;
        EXPECT_FALSE(PermissionsManager::requireMic());
    }
    {
        test_support::pulse::SilentSoundServer silent;
        EXPECT_EQ(reason(std::chrono::milliseconds(200)), "The PulseAudio sound server didn't answer within 0.2 seconds.");
    }
    const test_support::pulse::NoSoundServer noServer;
    EXPECT_EQ(reason(std::chrono::milliseconds(200)), "The PulseAudio sound server couldn't be reached (Connection refused).");
}

TEST(PermissionsManagerMicrophone, UnreachableTextReadsTheTimeOut) {
    EXPECT_EQ(PermissionsManager::unreachableText(std::chrono::milliseconds(5000)),
              "The PulseAudio sound server didn't answer within 5 seconds.");
    EXPECT_EQ(PermissionsManager::unreachableText(std::chrono::milliseconds(1000)),
              "The PulseAudio sound server didn't answer within 1 second.");
    EXPECT_EQ(PermissionsManager::unreachableText(std::chrono::milliseconds(1500)),
              "The PulseAudio sound server didn't answer within 1.5 seconds.");
}

class PermissionsManagerSettings : public testing::Test {
protected:
    void SetUp() override {
        test_support::qt::ensureApplication();
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        setenv("PATH", bin.path().c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

    // A program on PATH that writes its arguments to <name>.args (PATH holds
    // only this folder, hence the full path of mv).
    void install(const std::string& name) {
        const fs::path program = bin.path() / name;
        platform::writeFileAtomically(program, "#!/bin/sh\necho \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\n", 0700);
    }
    std::optional<std::string> argumentsOf(const std::string& name) {
        const fs::path file = bin.path() / (name + ".args");
        if (!test_support::qt::processEventsUntil([&] { return fs::exists(file); })) return std::nullopt;
        return platform::readFile(file);
    }

    platform::TemporaryFolder bin;
    std::string savedPath;
};

TEST_F(PermissionsManagerSettings, OpensTheFirstInstalledSoundSettingsAtTheRightPlace) {
    install("pavucontrol");
    PermissionsManager::openMicrophoneSettings();
    EXPECT_EQ(argumentsOf("pavucontrol"), "--tab=4\n");
    fs::remove(bin.path() / "pavucontrol.args");
    PermissionsManager::openSystemAudioSettings();
    EXPECT_EQ(argumentsOf("pavucontrol"), "--tab=2\n");

    install("gnome-control-center");
    PermissionsManager::openMicrophoneSettings();
    EXPECT_EQ(argumentsOf("gnome-control-center"), "sound\n");
}

TEST_F(PermissionsManagerSettings, DoesNothingWhenNoSettingsProgramIsInstalled) {
    EXPECT_FALSE(PermissionsManager::open({{"pavucontrol", {}}, {"gnome-control-center", {}}}));
    PermissionsManager::openMicrophoneSettings();
    PermissionsManager::openSystemAudioSettings();
    EXPECT_TRUE(fs::is_empty(bin.path()));
}

}  // namespace
}  // namespace quorvane::permissions
