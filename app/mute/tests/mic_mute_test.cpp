#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics/virtual_clock.hpp"
#include "app/mute/fake_mic_backend.hpp"
#include "app/mute/mic_mute.hpp"
#include "app/mute/tests/mute_testing.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::mute {
namespace {

using namespace std::chrono_literals;
using Control = InputDevice::Control;
using Lines = std::vector<std::string>;

InputDevice withMute(std::string uid, bool muted = false) {
    return {uid, uid + " Mic", Control::mute, muted, std::nullopt};
}
InputDevice withVolume(std::string uid, std::optional<float> volume, bool muted = false) {
    return {uid, uid + " Mic", Control::volume, muted, volume};
}
InputDevice withoutControl(std::string uid) { return {uid, uid + " Mic", Control::none, false, std::nullopt}; }

// Counts the listings, so a test can tell how many reconciles ran.
class CountingBackend : public FakeMicBackend {
public:
    std::vector<InputDevice> inputDevices() override {
        ++listings;
        return FakeMicBackend::inputDevices();
    }
    int listings = 0;
};

class MicMuteTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    std::shared_ptr<platform::Preferences> defaults =
        std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    std::shared_ptr<CountingBackend> backend = std::make_shared<CountingBackend>();
    diagnostics::VirtualClock clock{*platform::parseIso8601("2026-12-16T09:00:00Z")};
    test_support::AppLogLines log{"mute"};

    std::unique_ptr<MicMute> makeService() { return std::make_unique<MicMute>(backend, defaults, clock); }
    std::string storedRecords() const { return defaults->data(MicMute::mutedByUsKey).value_or("<none>"); }
    void storeRecords(const std::string& json) {
        defaults->set(MicMute::mutedByUsKey, platform::PreferenceData{json});
    }
};

TEST_F(MicMuteTest, MutingRecordsWhatToRestoreAndUnmutingGivesItBack) {
    backend->devices = {withMute("mic-a"), withVolume("mic-b", 0.6f)};
    auto service = makeService();
    service->setMuted(true);

    EXPECT_EQ(storedRecords(), R"({"mic-a":{"unmute":{}},"mic-b":{"volume":{"_0":0.6}}})");
    EXPECT_EQ(backend->writes, (Lines{"mute mic-a on", "volume mic-b 0"}));
    EXPECT_TRUE(service->isMuted());
    EXPECT_EQ(service->status(), MicMute::Status::on);
    EXPECT_FALSE(service->isPartial());

    service->setMuted(false);
    EXPECT_EQ(backend->writes, (Lines{"mute mic-a on", "volume mic-b 0", "mute mic-a off", "volume mic-b 0.6"}));
    EXPECT_TRUE(service->mutedByUs().empty());
    EXPECT_FALSE(service->isMuted());
    EXPECT_EQ(service->status(), MicMute::Status::off);
    EXPECT_EQ(log.lines(), (Lines{"notice: mic mute: 2 input devices", "notice: mic unmute: 2 input devices"}));
}

struct VolumeCase {
    const char* label;
    std::optional<float> reported;
    float restored;
};
class RecordedVolume : public MicMuteTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(RecordedVolume, IsTheDeviceVolumeOrFullWhenItHasNone) {
    backend->devices = {withVolume("mic", GetParam().reported)};
    auto service = makeService();
    service->setMuted(true);
    const auto records = service->mutedByUs();
    ASSERT_EQ(records.count("mic"), 1u) << GetParam().label;
    EXPECT_EQ(records.at("mic"), MicMute::Restore::volumeOf(GetParam().restored)) << GetParam().label;
    service->setMuted(false);
    EXPECT_EQ(backend->device("mic").volume, GetParam().restored) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, RecordedVolume,
    testing::Values(VolumeCase{"readable", 0.35f, 0.35f}, VolumeCase{"unreadable", std::nullopt, 1.0f},
                    VolumeCase{"not a number", std::numeric_limits<float>::quiet_NaN(), 1.0f},
                    VolumeCase{"above full", 1.5f, 1.0f}));

TEST_F(MicMuteTest, DevicesAlreadyMutedAreNotOurs) {
    backend->devices = {withMute("mic-a", true), withVolume("mic-b", 0.0f, true), withMute("mic-c")};
    auto service = makeService();
    service->setMuted(true);
    EXPECT_EQ(storedRecords(), R"({"mic-c":{"unmute":{}}})");
    EXPECT_EQ(backend->writes, (Lines{"mute mic-c on"}));

    // Unmuting asks for microphones back: a mute switch is switched off anyway,
    // a volume we did not lower stays where it is.
    service->setMuted(false);
    EXPECT_EQ(backend->writes, (Lines{"mute mic-c on", "mute mic-a off", "mute mic-c off"}));
    EXPECT_TRUE(backend->device("mic-b").muted);
}

TEST_F(MicMuteTest, ADeviceThatRefusesToMuteGetsNoRecordAndMakesTheStatePartial) {
    backend->devices = {withMute("mic-a"), withMute("mic-b")};
    backend->refusing = {"mic-a"};
    auto service = makeService();
    service->setMuted(true);

    EXPECT_EQ(storedRecords(), R"({"mic-b":{"unmute":{}}})");
    EXPECT_EQ(service->status(), MicMute::Status::partial);
    EXPECT_TRUE(service->isMuted());
    EXPECT_TRUE(service->isPartial());
    EXPECT_EQ(log.lines(), (Lines{"notice: mic mute: 2 input devices",
                                  "error: couldn't mute mic-a Mic: write to mic-a failed: OSStatus 1852797029 'nope'"}));
}

TEST_F(MicMuteTest, AFailedUnmuteKeepsTheRecordUntilTheDeviceIsGivenBack) {
    backend->devices = {withMute("mic-a"), withVolume("mic-b", 0.6f)};
    auto service = makeService();
    service->setMuted(true);

    backend->refusing = {"mic-b"};
    service->setMuted(false);
    EXPECT_EQ(storedRecords(), R"({"mic-b":{"volume":{"_0":0.6}}})");
    EXPECT_EQ(log.lines().back(),
              "error: couldn't unmute mic-b Mic: write to mic-b failed: OSStatus 1852797029 'nope'");

    // At quit the device accepts again: the kept record still knows the volume.
    backend->refusing.clear();
    service->unmuteOurs();
    EXPECT_EQ(backend->device("mic-b").volume, 0.6f);
    EXPECT_TRUE(service->mutedByUs().empty());
    EXPECT_EQ(log.lines().back(), "notice: unmuting 1 devices muted by us");
}

TEST_F(MicMuteTest, ANewMicrophoneWhileMutedIsMutedAQuarterSecondAfterTheChange) {
    backend->devices = {withMute("mic-a")};
    auto service = makeService();
    service->start();
    service->setMuted(true);

    backend->devices.push_back(withMute("usb", false));
    backend->change();
    clock.advance(249ms);
    EXPECT_FALSE(backend->device("usb").muted);
    clock.advance(1ms);
    EXPECT_TRUE(backend->device("usb").muted);
    EXPECT_EQ(service->mutedByUs().count("usb"), 1u);
    EXPECT_EQ(log.lines().back(), "notice: new input device while muted: usb Mic");
}

TEST_F(MicMuteTest, ABurstOfChangesGivesOneReconcileAfterItsFirstChange) {
    backend->devices = {withMute("mic-a")};
    auto service = makeService();
    service->start();
    service->setMuted(true);
    const int listingsBefore = backend->listings;

    backend->change();
    clock.advance(50ms);
    backend->change();
    clock.advance(50ms);
    backend->devices.push_back(withMute("late"));
    backend->change();
    clock.advance(150ms);  // 0.25 s after the first change

    EXPECT_TRUE(backend->device("late").muted);
    EXPECT_EQ(backend->listings - listingsBefore, 2) << "one reconcile lists the devices twice";
    EXPECT_FALSE(clock.hasScheduledWork());
}

TEST_F(MicMuteTest, LaunchRestoresWhatAnEarlierRunLeftMuted) {
    backend->devices = {withMute("mic-a", true), withVolume("mic-b", 0.0f, true), withMute("mic-c", true)};
    storeRecords(R"({"mic-a":{"unmute":{}},"mic-b":{"volume":{"_0":0.4}},"gone":{"unmute":{}}})");
    auto service = makeService();
    service->start();

    EXPECT_FALSE(backend->device("mic-a").muted);
    EXPECT_EQ(backend->device("mic-b").volume, 0.4f);
    EXPECT_TRUE(backend->device("mic-c").muted) << "muted by someone else, not ours";
    // The absent device keeps its record for a later launch.
    EXPECT_EQ(storedRecords(), R"({"gone":{"unmute":{}}})");
    EXPECT_EQ(log.lines(), (Lines{"notice: unmuting mic-a Mic, left muted by an earlier run",
                                  "notice: unmuting mic-b Mic, left muted by an earlier run"}));
    EXPECT_EQ(service->status(), MicMute::Status::partial);
    EXPECT_FALSE(service->isMuted()) << "a partial state is not adopted";
}

TEST_F(MicMuteTest, ARecordOfAnEarlierRunIsKeptWhileTheServiceIsMuted) {
    backend->devices = {withMute("mic-a")};
    auto service = makeService();
    service->start();
    service->setMuted(true);

    // A device that comes back with an old record is muted, not restored.
    storeRecords(R"({"mic-a":{"unmute":{}},"old":{"unmute":{}}})");
    backend->devices.push_back(withMute("old", true));
    backend->change();
    clock.advance(250ms);
    EXPECT_TRUE(backend->device("old").muted);
    EXPECT_EQ(service->mutedByUs().count("old"), 1u);
}

TEST_F(MicMuteTest, ChangesByOtherProgramsAreAdopted) {
    backend->devices = {withMute("mic-a"), withMute("mic-b")};
    auto service = makeService();
    service->start();
    service->setMuted(true);

    backend->device("mic-a").muted = false;
    backend->change();
    clock.advance(250ms);
    EXPECT_EQ(service->status(), MicMute::Status::partial);
    EXPECT_TRUE(service->isMuted());

    backend->device("mic-b").muted = false;
    backend->change();
    clock.advance(250ms);
    EXPECT_EQ(service->status(), MicMute::Status::off);
    EXPECT_FALSE(service->isMuted());

    backend->device("mic-a").muted = true;
    backend->device("mic-b").muted = true;
    backend->change();
    clock.advance(250ms);
    EXPECT_TRUE(service->isMuted());
    EXPECT_EQ(log.lines(), (Lines{"notice: mic mute: 2 input devices", "notice: mic mute changed from outside: unmuted",
                                  "notice: mic mute changed from outside: muted"}));
}

TEST_F(MicMuteTest, NothingHappensWhileTheFeatureIsOff) {
    defaults->set(MicMute::enabledKey, false);
    backend->devices = {withMute("mic-a")};
    auto service = makeService();
    EXPECT_FALSE(service->isEnabled());
    service->setMuted(true);
    EXPECT_FALSE(service->isMuted());
    EXPECT_TRUE(backend->writes.empty());
    EXPECT_EQ(storedRecords(), "<none>");
    EXPECT_TRUE(log.lines().empty());
}

struct EnabledCase {
    const char* label;
    std::optional<platform::PreferenceValue> stored;
    bool enabled;
};
class EnabledPreference : public MicMuteTest, public testing::WithParamInterface<EnabledCase> {};

TEST_P(EnabledPreference, IsOnUnlessAFalseBooleanIsStored) {
    if (GetParam().stored) defaults->set(MicMute::enabledKey, *GetParam().stored);
    EXPECT_EQ(makeService()->isEnabled(), GetParam().enabled) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(Values, EnabledPreference,
                         testing::Values(EnabledCase{"absent", std::nullopt, true},
                                         EnabledCase{"false", platform::PreferenceValue(false), false},
                                         EnabledCase{"true", platform::PreferenceValue(true), true},
                                         EnabledCase{"text", platform::PreferenceValue("false"), true},
                                         EnabledCase{"number", platform::PreferenceValue(0), true}));

TEST_F(MicMuteTest, SwitchingTheFeatureOffGivesBackOursAndClearsTheState) {
    backend->devices = {withMute("mic-a"), withMute("held", true), withoutControl("webcam")};
    auto service = makeService();
    service->start();
    service->setMuted(true);
    ASSERT_TRUE(service->isPartial());
    ASSERT_EQ(service->unsupportedWarning(), Lines{"webcam Mic"});

    int mutedSignals = 0;
    QObject::connect(service.get(), &MicMute::isMutedChanged, [&](bool) { ++mutedSignals; });
    service->setEnabled(false);
    service->setEnabled(false);

    EXPECT_FALSE(backend->device("mic-a").muted);
    EXPECT_TRUE(backend->device("held").muted) << "not muted by us";
    EXPECT_FALSE(service->isMuted());
    EXPECT_EQ(mutedSignals, 1);
    EXPECT_EQ(service->status(), MicMute::Status::off);
    EXPECT_TRUE(service->unmutableDevices().empty());
    EXPECT_TRUE(service->unsupportedWarning().empty());
    EXPECT_TRUE(service->mutedByUs().empty());
    EXPECT_EQ(defaults->boolean(MicMute::enabledKey), false);
    EXPECT_EQ(makeService()->isEnabled(), false) << "the switch outlives the run";

    // While off, a reconcile only gives back; back on, the state follows the devices.
    backend->change();
    clock.advance(250ms);
    EXPECT_FALSE(service->isMuted());
    service->setEnabled(true);
    EXPECT_EQ(service->status(), MicMute::Status::partial);
    EXPECT_FALSE(service->isMuted());
    EXPECT_EQ(service->unmutableDevices(), Lines{"webcam Mic"});
}

TEST_F(MicMuteTest, ADeviceWithoutControlsIsReportedEveryTimeButWarnedAboutOnce) {
    backend->devices = {withoutControl("webcam"), withMute("mic-a")};
    auto service = makeService();
    int warningSignals = 0;
    QObject::connect(service.get(), &MicMute::unsupportedWarningChanged, [&] { ++warningSignals; });
    service->setMuted(true);
    service->setMuted(false);
    service->setMuted(true);

    EXPECT_EQ(service->unsupportedWarning(), Lines{"webcam Mic"});
    EXPECT_EQ(warningSignals, 1);
    EXPECT_EQ(defaults->stringArray(MicMute::warnedDevicesKey), Lines{"webcam Mic"});
    EXPECT_EQ(service->unmutableDevices(), Lines{"webcam Mic"});
    EXPECT_TRUE(service->isPartial());
    EXPECT_EQ(service->status(), MicMute::Status::on) << "only controllable devices count";
    int notices = 0;
    for (const auto& line : log.lines()) notices += line == "notice: can't mute webcam Mic: no mute or volume control";
    EXPECT_EQ(notices, 2);

    // A later run remembers that the user was warned.
    auto later = makeService();
    later->setMuted(true);
    EXPECT_TRUE(later->unsupportedWarning().empty());
}

TEST_F(MicMuteTest, UnmutingOursWithoutRecordsLogsNothing) {
    backend->devices = {withMute("mic-a", true)};
    auto service = makeService();
    service->unmuteOurs();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(backend->writes.empty());
}

TEST_F(MicMuteTest, AServiceThatIsGoneIgnoresLaterChanges) {
    backend->devices = {withMute("mic-a")};
    auto service = makeService();
    service->start();
    backend->change();
    service.reset();
    clock.advance(1s);
    backend->change();
    clock.advance(1s);
    EXPECT_FALSE(clock.hasScheduledWork());
    EXPECT_TRUE(backend->writes.empty());
}

struct StoredRecordsCase {
    const char* label;
    const char* json;
    std::map<std::string, MicMute::Restore> records;
};
class StoredRecords : public MicMuteTest, public testing::WithParamInterface<StoredRecordsCase> {};

TEST_P(StoredRecords, DecodeOnlyWhenEveryRecordIsWellFormed) {
    storeRecords(GetParam().json);
    EXPECT_EQ(makeService()->mutedByUs(), GetParam().records) << GetParam().label;
}

using R = MicMute::Restore;
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredRecords,
    testing::Values(
        StoredRecordsCase{"both cases", R"({"a":{"unmute":{}},"b":{"volume":{"_0":0.25}}})",
                          {{"a", R::unmute()}, {"b", R::volumeOf(0.25f)}}},
        StoredRecordsCase{"not JSON", "{\"a\":", {}},
        StoredRecordsCase{"not an object", R"([{"unmute":{}}])", {}},
        StoredRecordsCase{"record without case", R"({"a":{"unmute":{}},"b":{}})", {}},
        StoredRecordsCase{"record with two cases", R"({"a":{"unmute":{},"volume":{"_0":1}}})", {}},
        StoredRecordsCase{"unknown case", R"({"a":{"mute":{}}})", {}},
        StoredRecordsCase{"volume without value", R"({"a":{"volume":{}}})", {}},
        StoredRecordsCase{"volume as text", R"({"a":{"volume":{"_0":"0.5"}}})", {}},
        StoredRecordsCase{"unmute payload not an object", R"({"a":{"unmute":true}})", {}},
        StoredRecordsCase{"volume above full", R"({"a":{"volume":{"_0":5}},"b":{"unmute":{}}})",
                          {{"a", R::volumeOf(1)}, {"b", R::unmute()}}},
        StoredRecordsCase{"volume near the largest float", R"({"a":{"volume":{"_0":3.4e38}}})", {{"a", R::volumeOf(1)}}},
        StoredRecordsCase{"volume below silence", R"({"a":{"volume":{"_0":-0.5}}})", {{"a", R::volumeOf(0)}}}));

}  // namespace
}  // namespace quorvane::mute
