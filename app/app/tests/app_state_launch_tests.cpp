#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/app/setup_view.hpp"
#include "app/app/tests/app_state_test_support.hpp"
#include "app/diagnostics/crash_check.hpp"
#include "app/hotkey/shortcut_name.hpp"
#include "app/library/database_queue.hpp"
#include "app/library/library_database.hpp"
#include "app/mute/pulse_mic_backend.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using storage::RecordingMeta;
using storage::RecordingStore;
using test_support::AppLogLines;
using test_support::joined;
using test_support::qt::processEventsUntil;
using state_testing::NetworkMonitorOff;
using state_testing::ScopedEnvironment;
using state_testing::StateHarness;
using Model = transcription::WhisperModelStore;

const std::string newerText = "The library index is from a newer version, so search and People are off.";

fs::path applicationFolder() { return RecordingStore::defaultRoot(); }

// A library index that a newer version wrote.
void writeNewerDatabase() {
    fs::create_directories(applicationFolder());
    auto queue = library::DatabaseQueue::open(applicationFolder() / "Library.sqlite");
    library::LibraryDatabase::migrator().migrate(queue);
    queue.write([](library::Database& db) { db.execute("INSERT INTO schema_migrations VALUES (?)", "v99 newer"); });
}

// The Whisper model's files, present under the store's base.
void writeModelFiles() {
    const fs::path folder = applicationFolder() / "Models" / "models" / Model::repository / Model::variant;
    for (const char* name : {"AudioEncoder.mlmodelc", "TextDecoder.mlmodelc", "MelSpectrogram.mlmodelc"}) {
        fs::create_directories(folder / name);
    }
    std::ofstream(folder / "config.json") << "{}";
}

TEST(AppStateLaunch, UnderATestHostTheStateIsCompleteButStartsNothing) {
    StateHarness harness;
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");  // empty counts
    writeNewerDatabase();
    writeModelFiles();
    auto environment = harness.environment();
    environment.updaterEnvironment = [&] {
        Updater::Environment updates;
        updates.publicKey = "a2V5";
        updates.controller.defaults = harness.preferences;
        updates.controller.downloadFolder = harness.folder.path() / "updates";
        return updates;
    };
    const AppLogLines log;
    AppState state(environment);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    EXPECT_EQ(state.phase(), AppState::Phase::idle());
    EXPECT_FALSE(state.library().database());
    EXPECT_FALSE(state.library().databaseIsNewer());
    EXPECT_FALSE(state.hasHotkeys());
    EXPECT_FALSE(harness.muteBackend->isObserved());
    EXPECT_EQ(state.models().state().kind, Model::State::Kind::preparing);  // not started
    EXPECT_FALSE(fs::exists(diagnostics::CrashCheck::defaultReportsDirectory()));
    EXPECT_EQ(state.windowRequest(), std::nullopt);
    EXPECT_EQ(state.mainSection(), MainSection::recordings());
    EXPECT_EQ(state.settingsTab(), SettingsView::Page::general);
    EXPECT_TRUE(log.lines().empty()) << joined(log.lines());
    // Made when first read, and then not started.
    EXPECT_EQ(state.updater().controller(), nullptr);
    EXPECT_EQ(&state.updater(), &state.updater());
}

// Once the state is made, FFmpeg's own messages are lines of the application log: an encoder's
// statistics at debug level, a decoder's complaints about a damaged file at notice level.
TEST(AppStateLaunch, FfmpegsMessagesGoIntoTheApplicationLog) {
    StateHarness harness;
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    AppState state(harness.environment());
    const AppLogLines log("ffmpeg");
    const fs::path track = harness.folder.path() / "tone.m4a";
    postprocess::fixtures::writeM4a(track, postprocess::fixtures::sine(440, 48000, 48000), 48000, 1);
    std::string bytes;
    {
        std::ifstream in(track, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto audio = bytes.find("mdat");
    ASSERT_NE(audio, std::string::npos);
    for (std::size_t i = audio + 100; i < bytes.size() && i < audio + 4000; i += 3) bytes[i] = static_cast<char>(0xC3);
    std::ofstream(harness.folder.path() / "damaged.m4a", std::ios::binary) << bytes;
    try {
        postprocess::fixtures::decode(harness.folder.path() / "damaged.m4a");
    } catch (const std::exception&) {
        // Refused or decoded in part: what FFmpeg said on the way is what counts.
    }
    const auto lines = log.lines();
    const auto has = [&](const std::string& start, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(start) && line.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("debug: [aac @ ", "] Qavg: ")) << joined(lines);
    EXPECT_TRUE(has("notice: [aac @ ", "]")) << joined(lines);
}

// The program's environment takes its model hub from HUB_ENDPOINT: the Whisper model comes from
// the hub it names (here one of the test's own on 127.0.0.1).
TEST(AppStateLaunch, TheWhisperModelDownloadsFromTheHubThatHubEndpointNames) {
    test_support::FakeModelHub hub;
    for (const char* file : {"AudioEncoder.mlmodelc/coremldata.bin", "TextDecoder.mlmodelc/coremldata.bin",
                             "MelSpectrogram.mlmodelc/coremldata.bin", "config.json"}) {
        hub.addFile(Model::repository, std::string(Model::variant) + "/" + file, "weights");
    }
    StateHarness harness;
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    ScopedEnvironment endpoint("HUB_ENDPOINT", hub.endpoint());
    // A loopback-only machine would otherwise send the hub client offline.
    NetworkMonitorOff monitorOff;
    ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", harness.bus.address());
    auto environment = harness.environment();
    environment.hubEndpoint = AppState::Environment::standard().hubEndpoint;
    EXPECT_EQ(environment.hubEndpoint, hub.endpoint());
    AppState state(std::move(environment));
    state.models().download();
    // A hang guard: the files are tiny, the hub is local.
    ASSERT_TRUE(processEventsUntil([&] { return state.models().state().kind != Model::State::Kind::downloading; },
                                   std::chrono::seconds(60)));
    EXPECT_TRUE(state.models().isDownloaded()) << state.models().state().message;
    EXPECT_FALSE(hub.requests().empty());
}

TEST(AppStateLaunch, TheLibraryIndexOfANewerVersionTurnsSearchOffWithItsWarning) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    test_support::pulse::PulseDaemon pulse;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool newer;
    };
    const Case cases[] = {
        {"newer", writeNewerDatabase, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(applicationFolder());
        fs::create_directories(applicationFolder());
        c.prepare();
        AppState state(harness.environment());
        EXPECT_FALSE(state.library().database());
        EXPECT_EQ(state.library().databaseIsNewer(), c.newer);
        EXPECT_EQ(state.library().newerDataWarning(), c.newer ? std::optional<std::string>(newerText) : std::nullopt);
    }
}

class AppStateLaunchTest : public ::testing::Test {
protected:
    StateHarness harness;
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
    test_support::pulse::PulseDaemon pulse{
        {{{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, test_support::pulse::SourceSpec::Kind::fed}}}};

    AppState::Environment environment() {
        auto value = harness.environment();
        value.makeMuteBackend = [] { return std::make_shared<mute::PulseMicBackend>(); };
        return value;
    }
};

TEST_F(AppStateLaunchTest, ALaunchStartsTheServicesAndRecoversAnUnfinishedRecording) {
    // A recording whose run ended before its stop.
    const fs::path left = harness.recordings() / "2026-03-03T06-05-09Z";
    fs::create_directories(left);
    const auto samples = postprocess::fixtures::sine(440, 48000, 48000);
    postprocess::fixtures::writeCaf(left / "system.caf", samples, 48000, 1);
    postprocess::fixtures::writeCaf(left / "mic.caf", samples, 48000, 1);
    auto meta = postprocess::fixtures::meta({"system.caf"}, {"mic.caf"});
    meta.status = RecordingMeta::Status::recording;
    meta.write(left);
    // Muted by an earlier run that ended without giving it back.
    pulse.pactl({"set-source-mute", "qv_mic", "1"});
    harness.preferences->set(mute::MicMute::mutedByUsKey, platform::PreferenceData{R"({"qv_mic":{"unmute":{}}})"});
    const AppLogLines log;

    // The program installs its crash handler before it makes the state.
    AppState::installCrashReports();
    EXPECT_TRUE(fs::is_directory(diagnostics::CrashCheck::defaultReportsDirectory()));
    AppState state(environment());
    EXPECT_TRUE(state.hasHotkeys());
    EXPECT_TRUE(state.library().database());
    EXPECT_TRUE(log.contains("notice: updates: off, no QVNUpdatePublicKey in this build")) << joined(log.lines());
    ASSERT_TRUE(processEventsUntil(
        [&] { return RecordingStore::readMeta(left).status == RecordingMeta::Status::done; },
        std::chrono::seconds(30)))
        << joined(log.lines());
    EXPECT_TRUE(fs::exists(left / "mix.m4a"));
    EXPECT_TRUE(log.contains("notice: recovering 1 session(s) on launch")) << joined(log.lines());
    EXPECT_EQ(pulse.pactlOutput({"get-source-mute", "qv_mic"}), "Mute: no\n");

    // A click on the notification asks for the set-up window.
    state.notifier().onOpenSetup();
    EXPECT_EQ(state.windowRequest(), "setup");
}

TEST_F(AppStateLaunchTest, OnlyAModelWaitingForPreparationIsPreparedAtLaunch) {
    writeModelFiles();
    const AppLogLines log("transcription");
    {
        AppState state(environment());
        // The model's folders are empty: the engine's preparation fails and says so.
        ASSERT_TRUE(processEventsUntil([&] { return state.models().state().kind == Model::State::Kind::failed; }))
            << joined(log.lines());
        EXPECT_EQ(state.models().state().message.rfind("Couldn't prepare the model: ", 0), 0u)
            << state.models().state().message;
        EXPECT_TRUE(log.contains("notice: whisper model: preparing")) << joined(log.lines());
    }
    // Prepared for this build: ready, nothing starts.
    harness.preferences->set(Model::preparedForKey, Model::binaryKey("/proc/self/exe"));
    AppLogLines after("transcription");
    AppState ready(environment());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(ready.models().state().kind, Model::State::Kind::ready);
    EXPECT_FALSE(after.contains("notice: whisper model: preparing"));
}

TEST_F(AppStateLaunchTest, TheMuteHotkeyFollowsTheMuteFeature) {
    harness.preferences->set(mute::MicMute::enabledKey, false);
    AppState state(environment());
    const auto& name = hotkey::ShortcutName::toggleMute();
    EXPECT_FALSE(harness.shortcuts.isEnabled(name));
    EXPECT_TRUE(harness.shortcuts.isEnabled(hotkey::ShortcutName::toggleRecording()));
    state.toggleMute();  // the feature is off: nothing
    EXPECT_TRUE(harness.indicator->shown.empty());
    EXPECT_EQ(pulse.pactlOutput({"get-source-mute", "qv_mic"}), "Mute: no\n");

    state.setMuteEnabled(true);
    EXPECT_TRUE(harness.shortcuts.isEnabled(name));
    state.toggleMute();
    EXPECT_EQ(harness.indicator->shown, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(pulse.pactlOutput({"get-source-mute", "qv_mic"}), "Mute: yes\n");
    state.toggleMute();
    EXPECT_EQ(pulse.pactlOutput({"get-source-mute", "qv_mic"}), "Mute: no\n");

    state.setMuteEnabled(false);
    EXPECT_FALSE(harness.shortcuts.isEnabled(name));
}

TEST_F(AppStateLaunchTest, OpeningTheRecordingsFolderCreatesItFirst) {
    AppState state(environment());
    fs::remove_all(harness.recordings());
    state.openRecordingsFolder({});
    ASSERT_EQ(harness.opened.size(), 1u);
    EXPECT_EQ(harness.opened[0].folder, harness.recordings());
    EXPECT_TRUE(harness.opened[0].existed);
}

// A recording in the recordings folder with a finished transcript that says `words`.
platform::Uuid writeTranscribedRecording(const fs::path& folder, const std::string& words) {
    fs::create_directories(folder);
    storage::Transcript transcript;
    transcript.id = platform::Uuid::random();
    transcript.engine = "apple-speechtranscriber";
    transcript.createdAt = platform::Date(std::chrono::seconds(1'800'000'000));
    storage::Transcript::Segment segment;
    segment.speaker = storage::Transcript::Speaker::me();
    segment.start = 1;
    segment.end = 3;
    segment.text = words;
    transcript.segments = {segment};
    transcript.write(folder);
    RecordingMeta meta = postprocess::fixtures::meta({"system.caf"}, {"mic.caf"});
    meta.id = platform::Uuid::random();
    meta.status = RecordingMeta::Status::done;
    meta.durationSec = 3;
    RecordingMeta::TranscriptRef reference;
    reference.id = transcript.id;
    reference.engine = transcript.engine;
    reference.createdAt = transcript.createdAt;
    meta.transcripts = std::vector<RecordingMeta::TranscriptRef>{reference};
    meta.write(folder);
    return meta.id;
}

bool searchFinds(AppState& state, const std::string& word, const platform::Uuid& id) {
    bool found = false;
    // The index catches up with the folder in the background.
    processEventsUntil([&] {
        std::optional<library::Library::SearchResult> result;
        state.library().search(word, [&](library::Library::SearchResult value) { result = std::move(value); });
        processEventsUntil([&] { return result.has_value(); });
        found = result && result->contains(id);
        return found;
    });
    return found;
}

// A damaged library index (garbage, a database cut short, pages of rows overwritten) is moved
// aside and built again from the recordings folder: search finds a transcript's words again, and
// the user is told once. Damage that opening meets is told at start-up; the check of every page
// runs after it, behind the window, and tells what it repaired then.
TEST_F(AppStateLaunchTest, ADamagedLibraryIndexIsBuiltAgainFromTheRecordingsAndToldOnce) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& sound)> damage;
        bool foundAtOpening;
    };
    const Case cases[] = {
        {"garbage", [](const std::string&) { return std::string("plain words, no database"); }, true},
        {"cut short", [](const std::string& sound) { return sound.substr(0, sound.size() / 2); }, true},
        // The last page holds rows of the search index, which opening does not read.
        {"its last page overwritten by zeros",
         [](std::string sound) {
             std::fill(sound.end() - 4096, sound.end(), '\0');
             return sound;
         },
         false},
    };
    const auto id = writeTranscribedRecording(harness.recordings() / "call", "the quarterly budget is approved");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(applicationFolder());
        std::string sound;
        {
            AppState state(environment());  // a sound index of the recording
            ASSERT_TRUE(searchFinds(state, "budget", id));
            EXPECT_TRUE(state.takeStartupRepairs().empty());
        }
        sound = platform::readFile(applicationFolder() / "Library.sqlite");
        platform::writeFileAtomically(applicationFolder() / "Library.sqlite", c.damage(sound));
        const AppLogLines log("library");

        AppState state(environment());
        ASSERT_TRUE(state.library().database());
        auto repairs = state.takeStartupRepairs();
        EXPECT_EQ(repairs.empty(), !c.foundAtOpening) << "told at start-up";
        if (repairs.empty()) processEventsUntil([&] { return !(repairs = state.takeStartupRepairs()).empty(); });
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_TRUE(repairs[0].starts_with("The library index was damaged, so Quorvane built it again from your "
                                           "recordings."))
            << repairs[0];
        EXPECT_NE(repairs[0].find("\u201cLibrary (damaged "), std::string::npos) << repairs[0];
        EXPECT_TRUE(state.takeStartupRepairs().empty()) << "told once";
        EXPECT_TRUE(searchFinds(state, "budget", id));
        EXPECT_EQ(log.countStartingWith("error: Library.sqlite is damaged (SQLite error "), 1u) << joined(log.lines());
        std::vector<fs::path> kept;
        for (const auto& item : fs::directory_iterator(applicationFolder())) {
            if (item.path().filename().string().starts_with("Library (damaged ")) kept.push_back(item.path());
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(platform::readFile(kept[0]), c.damage(sound));
    }
}

// A recording whose meta.json cannot be read stays in the library: the damaged file is kept
// beside a new one written from what of it still reads, logged once, and the user told once
// what was kept and what could not be read.
TEST_F(AppStateLaunchTest, ARecordingWithADamagedDocumentStaysListedAndIsToldOnce) {
    const auto replaced = [](const fs::path& file, const std::string& from, const std::string& to) {
        std::string text = platform::readFile(file);
        text.replace(text.find(from), from.size(), to);
        platform::writeFileAtomically(file, text);
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> damage;
        std::string told;  // before the name of the kept copy
    };
    const std::string said = "The details file of the recording \u201ccall\u201d was damaged, so Quorvane wrote it again ";
    const Case cases[] = {
        {"a length too large to read",
         [&](const fs::path& file) { replaced(file, "\"durationSec\" : 3", "\"durationSec\" : 1e999"); },
         said + "as nothing in it could be read. It is named after the time it began. The transcripts found in "
                "its folder are listed."},
        {"a folder in its place",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         said + "as nothing in it could be read. It is named after the time it began. The transcripts found in "
                "its folder are listed."},
        {"a title of the wrong type",
         [&](const fs::path& file) { replaced(file, "\"title\" : ", "\"title\" : 5, \"was\" : "); },
         said + "with what could still be read: its length and list of transcripts. Its title couldn't be read. "
                "It is named after the time it began."},
        {"a group of the wrong type",
         [&](const fs::path& file) { replaced(file, "\"id\" : ", "\"group\" : [], \"id\" : "); },
         said + "with what could still be read: its title, length and list of transcripts. Its group couldn't "
                "be read."},
        {"cut inside its title",
         [](const fs::path& file) {
             const std::string text = platform::readFile(file);
             platform::writeFileAtomically(file, text.substr(0, text.find("\"title\" : ") + 12));
         },
         said + "with what could still be read: its length. Its title and list of transcripts couldn't be read. "
                "It is named after the time it began. The transcripts found in its folder are listed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(harness.recordings());
        const fs::path folder = harness.recordings() / "call";
        writeTranscribedRecording(folder, "the quarterly budget is approved");
        for (const char* name : {"system.caf", "mic.caf", "mix.m4a"}) platform::writeFileAtomically(folder / name, "audio");
        c.damage(folder / "meta.json");
        const AppLogLines log("library");
        {
            AppState state(environment());
            const auto& entries = state.library().entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].folder, folder);
            const auto repairs = state.takeStartupRepairs();
            ASSERT_EQ(repairs.size(), 1u);
            EXPECT_TRUE(repairs[0].starts_with(c.told + " The damaged file was kept as \u201cmeta (damaged "))
                << repairs[0];
            state.library().reload();
            EXPECT_TRUE(state.takeStartupRepairs().empty()) << "told once";
        }
        AppState again(environment());
        EXPECT_EQ(again.library().entries().size(), 1u);
        EXPECT_TRUE(again.takeStartupRepairs().empty());
        EXPECT_EQ(log.countStartingWith("error: meta.json of "), 1u) << joined(log.lines());
        std::size_t kept = 0;
        for (const auto& item : fs::directory_iterator(folder)) kept += item.path().filename().string().starts_with("meta (damaged ");
        EXPECT_EQ(kept, 1u);
        for (const char* name : {"system.caf", "mic.caf", "mix.m4a"}) EXPECT_EQ(platform::readFile(folder / name), "audio");
    }
}

// A damaged preferences file is kept beside the new one, logged, and the user is told which
// settings went back to their defaults; the settings that could be read stay.
TEST(AppStatePreferences, ADamagedFileIsKeptLoggedAndTheResetSettingsNamed) {
    StateHarness harness;
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    const fs::path file = harness.folder.path() / "config" / "preferences.json";
    {
        platform::Preferences whole(file);
        whole.set("MicMute.enabled", false);
        whole.set(storage::RecordingStore::recordingsFolderKey, "Calls");
        whole.set(SetupView::setupCompletedKey, true);
        whole.set(DockPresence::showInDockKey, false);
    }
    const std::string text = platform::readFile(file);
    const std::string damaged = text.substr(0, text.find(SetupView::setupCompletedKey) + 30);  // inside its value
    platform::writeFileAtomically(file, damaged);
    const AppLogLines log("app");

    auto environment = harness.environment();
    environment.preferences = std::make_shared<platform::Preferences>(file);
    AppState state(std::move(environment));
    const auto repairs = state.takeStartupRepairs();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_TRUE(repairs[0].starts_with("The settings file was damaged. Settings that couldn't be read, the set-up "
                                       "steps among them, are back to their defaults; check them in Settings. The "
                                       "damaged file was kept as \u201cpreferences (damaged "))
        << repairs[0];
    EXPECT_FALSE(state.micMute().isEnabled()) << "a setting read from the damaged file";
    ASSERT_EQ(log.entries().size(), 1u) << joined(log.lines());
    EXPECT_EQ(log.entries()[0].first, diagnostics::LogLevel::error);
    EXPECT_TRUE(log.entries()[0].second.starts_with("preferences.json is damaged (")) << log.entries()[0].second;
    EXPECT_TRUE(log.entries()[0].second.ends_with("; reset: QVNSetupCompleted, unreadable parts"))
        << log.entries()[0].second;
    std::vector<fs::path> kept;
    for (const auto& item : fs::directory_iterator(file.parent_path())) {
        if (item.path().filename().string().starts_with("preferences (damaged ")) kept.push_back(item.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(platform::readFile(kept[0]), damaged);
}

}  // namespace
}  // namespace quorvane::app
