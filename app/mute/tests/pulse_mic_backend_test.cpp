#include <gtest/gtest.h>

#include <QThread>
#include <pulse/error.h>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/capture/core_audio_error.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "app/mute/mic_mute.hpp"
#include "app/mute/pulse_mic_backend.hpp"
#include "app/mute/termination_signals.hpp"
#include "app/mute/tests/mute_testing.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/pulse/silent_sound_server.hpp"

namespace quorvane::mute {
namespace {

using namespace std::chrono_literals;
using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;

test_support::pulse::DaemonOptions twoMicrophones() {
    return {{{"qv_out"}}, {SourceSpec{"qv_mic", 44100, 2}, SourceSpec{"qv_usb", 48000, 1}}};
}

bool sourceMuted(PulseDaemon& pulse, const std::string& source) {
    return pulse.pactlOutput({"get-source-mute", source}) == "Mute: yes\n";
}

std::vector<std::string> uids(const std::vector<InputDevice>& devices) {
    std::vector<std::string> uids;
    for (const auto& device : devices) uids.push_back(device.uid);
    return uids;
}

TEST(PulseMicBackend, ListsTheMicrophonesAndSwitchesTheirMute) {
    PulseDaemon pulse(twoMicrophones());
    pulse.pactl({"load-module", "module-null-source", "source_name=qv_plain"});  // described "Null Input"
    PulseMicBackend backend;

    const auto devices = backend.inputDevices();
    ASSERT_EQ(uids(devices), (std::vector<std::string>{"qv_mic", "qv_usb", "qv_plain"})) << "no monitor of a sink";
    EXPECT_EQ(devices[0], (InputDevice{"qv_mic", "qv_mic", InputDevice::Control::mute, false, std::nullopt}));
    EXPECT_EQ(devices[2].name, "Null Input");

    backend.setMuted(true, "qv_mic");
    EXPECT_TRUE(sourceMuted(pulse, "qv_mic"));
    EXPECT_FALSE(sourceMuted(pulse, "qv_usb"));
    EXPECT_TRUE(backend.inputDevices()[0].muted);
    backend.setMuted(true, "Null Input");  // a uid that is a device's name finds it too
    EXPECT_TRUE(sourceMuted(pulse, "qv_plain"));
    backend.setMuted(false, "qv_mic");
    EXPECT_FALSE(sourceMuted(pulse, "qv_mic"));

    backend.setVolume(0.125f, "qv_mic");  // linear 0.125 is the cube of the 50 % of the volume scale
    EXPECT_NE(pulse.pactlOutput({"get-source-volume", "qv_mic"}).find("/  50% /"), std::string::npos)
        << pulse.pactlOutput({"get-source-volume", "qv_mic"});
}

TEST(PulseMicBackend, AnUnknownDeviceIsThatError) {
    PulseDaemon pulse(twoMicrophones());
    PulseMicBackend backend;
    for (const std::string uid : {"qv_nope", "qv_out.monitor"}) {
        try {
            backend.setMuted(true, uid);
            FAIL() << "muted " << uid;
        } catch (const capture::CoreAudioError& error) {
            EXPECT_EQ(error.description(), "input device " + uid + " not found failed: OSStatus 560227702 '!dev'");
            EXPECT_EQ(error.status(), 560227702);
        }
    }
    EXPECT_THROW(backend.setVolume(0.5f, "qv_nope"), capture::CoreAudioError);
}

TEST(PulseMicBackend, ReportsChangesOnTheMainThread) {
    PulseDaemon pulse(twoMicrophones());
    PulseMicBackend backend;
    int changes = 0;
    bool offMainThread = false;
    backend.observe([&] {
        ++changes;
        offMainThread |= QThread::currentThread() != application().thread();
    });

    pulse.pactl({"set-source-mute", "qv_usb", "1"});
    EXPECT_TRUE(eventually([&] { return changes > 0; }));

    // A device plugged in is listed and watched like the others.
    pulse.pactl({"load-module", "module-null-source", "source_name=qv_new"});
    ASSERT_TRUE(eventually([&] { return backend.inputDevices().size() == 3; }));
    changes = 0;
    pulse.pactl({"set-source-mute", "qv_new", "1"});
    EXPECT_TRUE(eventually([&] { return changes > 0; }));
    EXPECT_FALSE(offMainThread);
}

TEST(PulseMicBackend, ConnectsWhenTheServerComesAndAgainWhenItComesBack) {
    setenv("PULSE_SERVER", "unix:/nonexistent/quorvane-test-socket", 1);
    PulseMicBackend backend;
    int changes = 0;
    backend.observe([&] { ++changes; });
    EXPECT_TRUE(backend.inputDevices().empty());
    try {
        backend.setMuted(true, "qv_mic");
        FAIL() << "muted without a server";
    } catch (const capture::CoreAudioError& error) {
        EXPECT_EQ(error.call(), "pa_context_connect");
    }

    {
        PulseDaemon pulse(twoMicrophones());
        EXPECT_EQ(backend.inputDevices().size(), 2u);
        pulse.pactl({"set-source-mute", "qv_mic", "1"});
        EXPECT_TRUE(eventually([&] { return changes > 0; })) << "subscribed once connected";
    }
    {
        PulseDaemon restarted({{{"qv_out"}}, {SourceSpec{"qv_other"}}});
        changes = 0;
        EXPECT_TRUE(eventually([&] { return uids(backend.inputDevices()) == std::vector<std::string>{"qv_other"}; }));
        EXPECT_TRUE(eventually([&] { return changes > 0; })) << "the observer hears of the new server";
        changes = 0;
        restarted.pactl({"set-source-mute", "qv_other", "1"});
        EXPECT_TRUE(eventually([&] { return changes > 0; }));
    }
    unsetenv("PULSE_SERVER");
}

// A server that lets the client in and never answers holds up the first call only, and no
// longer than the connection wait: the calls after it find the attempt under way and go
// without devices at once, starting no attempt of their own.
TEST(PulseMicBackend, AServerThatNeverAnswersHoldsUpOnlyTheFirstCall) {
    test_support::pulse::SilentSoundServer silent;
    PulseMicBackend backend;
    backend.observe([] {});
    for (int call = 0; call < 3; ++call) EXPECT_TRUE(backend.inputDevices().empty());
    try {
        backend.setMuted(true, "qv_mic");
        FAIL() << "muted without an answer";
    } catch (const capture::CoreAudioError& error) {
        EXPECT_EQ(error.call(), "pa_context_connect");
        EXPECT_EQ(error.status(), PA_ERR_TIMEOUT);
    }
    EXPECT_EQ(silent.accepted(), 1);
    EXPECT_EQ(silent.hungUp(), 0) << "an attempt was given up and made again";
}

// A server that stops answering once connected is dropped at the reply wait; when it answers
// again the next call connects anew and the observer hears of it.
TEST(PulseMicBackend, AServerThatStopsAnsweringIsDroppedAndFoundAgain) {
    PulseDaemon pulse(twoMicrophones());
    PulseMicBackend backend;
    int changes = 0;
    backend.observe([&] { ++changes; });
    ASSERT_EQ(backend.inputDevices().size(), 2u);

    pulse.pause();
    EXPECT_TRUE(backend.inputDevices().empty());
    pulse.resume();
    QCoreApplication::processEvents();
    changes = 0;
    EXPECT_TRUE(eventually([&] { return backend.inputDevices().size() == 2; }));
    EXPECT_TRUE(eventually([&] { return changes > 0; }));
    changes = 0;
    pulse.pactl({"set-source-mute", "qv_usb", "1"});
    EXPECT_TRUE(eventually([&] { return changes > 0; })) << "subscribed on the new connection";
}

class MicMuteOnPulse : public testing::Test {
protected:
    PulseDaemon pulse{twoMicrophones()};
    platform::TemporaryFolder folder;
    std::shared_ptr<platform::Preferences> defaults =
        std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    std::shared_ptr<PulseMicBackend> backend = std::make_shared<PulseMicBackend>();
    diagnostics::VirtualClock clock{*platform::parseIso8601("2026-12-16T09:00:00Z")};
    std::unique_ptr<MicMute> service = std::make_unique<MicMute>(backend, defaults, clock);
    test_support::AppLogLines log{"mute"};

    // Lets every change the server has announced reach the service, and runs
    // the reconciles they schedule. A query answered by the server comes after
    // the events of every change it made before.
    void settle() {
        for (int round = 0; round < 10; ++round) {
            backend->inputDevices();
            QCoreApplication::processEvents();
            if (!clock.hasScheduledWork()) return;
            clock.advance(MicMute::reconcileDelay);
        }
        FAIL() << "the devices never settled";
    }
};

TEST_F(MicMuteOnPulse, MutesEveryMicrophoneAndFollowsTheServer) {
    application();
    service->start();
    service->setMuted(true);
    EXPECT_TRUE(sourceMuted(pulse, "qv_mic"));
    EXPECT_TRUE(sourceMuted(pulse, "qv_usb"));
    EXPECT_EQ(defaults->data(MicMute::mutedByUsKey), R"({"qv_mic":{"unmute":{}},"qv_usb":{"unmute":{}}})");
    settle();
    EXPECT_TRUE(service->isMuted()) << "our own changes are no outside change";

    pulse.pactl({"load-module", "module-null-source", "source_name=qv_new"});
    settle();
    EXPECT_TRUE(sourceMuted(pulse, "qv_new"));

    for (const char* source : {"qv_mic", "qv_usb", "qv_new"}) pulse.pactl({"set-source-mute", source, "0"});
    settle();
    EXPECT_FALSE(service->isMuted());
    EXPECT_EQ(service->status(), MicMute::Status::off);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"notice: mic mute: 2 input devices",
                                                     "notice: new input device while muted: Null Input",
                                                     "notice: mic mute changed from outside: unmuted"}));
}

TEST_F(MicMuteOnPulse, ATerminationSignalGivesTheMicrophonesBackBeforeTheProcessQuits) {
    auto& app = application();
    service->start();
    service->setMuted(true);
    ASSERT_TRUE(sourceMuted(pulse, "qv_mic"));

    TerminationSignals termination;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, service.get(), [this] { service->unmuteOurs(); });
    QTimer giveUp;  // a lost signal fails the test instead of hanging it
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(15s);
    std::raise(SIGTERM);
    EXPECT_EQ(app.exec(), 0);

    EXPECT_FALSE(sourceMuted(pulse, "qv_mic"));
    EXPECT_FALSE(sourceMuted(pulse, "qv_usb"));
    EXPECT_TRUE(service->mutedByUs().empty());
}

TEST_F(MicMuteOnPulse, TheNextLaunchRestoresWhatAKilledRunLeftMuted) {
    service->setMuted(true);
    service.reset();  // as if killed: nothing given back

    auto next = std::make_unique<MicMute>(std::make_shared<PulseMicBackend>(), defaults, clock);
    next->start();
    EXPECT_FALSE(sourceMuted(pulse, "qv_mic"));
    EXPECT_FALSE(sourceMuted(pulse, "qv_usb"));
    EXPECT_TRUE(next->mutedByUs().empty());
}

}  // namespace
}  // namespace quorvane::mute
