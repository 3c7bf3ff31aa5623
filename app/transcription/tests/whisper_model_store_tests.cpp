#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/whisper_model_store.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::transcription {
namespace {

using Kind = WhisperModelStore::State::Kind;

using test_support::qt::ensureApplication;

using testing_support::pumpUntil;

const std::string folderInRepo = std::string(WhisperModelStore::variant) + "/";

class WhisperModelStoreTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        services.preferences = std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
        services.buildKey = [] { return std::string("1000-1700000000"); };
        services.download = WhisperModelStore::hubDownload(hub.endpoint());
        // Stands in for the engine's load: saves the tokenizer as the real one does.
        services.prepare = [this](const std::filesystem::path&, const std::filesystem::path& base) {
            ++preparations;
            if (saveTokenizer) {
                platform::createPrivateDirectories(base / "models/openai/whisper-large-v3");
                platform::writeFileAtomically(base / "models/openai/whisper-large-v3/tokenizer.json", "{}");
            }
        };
    }

    void serveModel(bool withConfig = true) {
        for (const char* file : {"AudioEncoder.mlmodelc/coremldata.bin", "TextDecoder.mlmodelc/coremldata.bin",
                                 "MelSpectrogram.mlmodelc/coremldata.bin"}) {
            hub.addFile(WhisperModelStore::repository, folderInRepo + file, "weights");
        }
        if (withConfig) hub.addFile(WhisperModelStore::repository, folderInRepo + "config.json", "{}");
    }

    // Waits on the store; `message` gets the error the waiter is resumed with.
    static void waitForError(WhisperModelStore& store, std::optional<std::string>& message) {
        store.waitUntilReady([&message](std::exception_ptr error) {
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message = e.what();
            }
        });
    }

    std::filesystem::path base() const { return folder.path() / "Models"; }

    // A loopback-only machine would otherwise send the hub client offline.
    tarvenic::hub::testing_support::NetworkMonitorOff monitorOff;
    platform::TemporaryFolder folder;
    test_support::FakeModelHub hub;
    WhisperModelStore::Services services;
    int preparations = 0;
    bool saveTokenizer = true;
    test_support::AppLogLines transcriptionLog{"transcription"};
};

TEST_F(WhisperModelStoreTest, DownloadsFromTheHubThenPreparesAndReleasesWaiters) {
    serveModel();
    WhisperModelStore store(base(), services);
    EXPECT_EQ(store.state().kind, Kind::notDownloaded);
    int readyWaiters = 0;
    store.download();
    EXPECT_EQ(store.state().kind, Kind::downloading);
    store.waitUntilReady([&](std::exception_ptr error) { readyWaiters += error ? 0 : 1; });
    store.waitUntilReady([&](std::exception_ptr error) { readyWaiters += error ? 0 : 1; });
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::ready || store.state().kind == Kind::failed; }));

    EXPECT_EQ(store.state().kind, Kind::ready) << store.state().message;
    EXPECT_TRUE(store.isDownloaded());
    EXPECT_EQ(readyWaiters, 2);
    EXPECT_EQ(preparations, 1);
    EXPECT_EQ(services.preferences->string(WhisperModelStore::preparedForKey), "1000-1700000000");
    const auto lines = transcriptionLog.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "whisper model: downloaded"), lines.end());
    EXPECT_EQ(lines.back(), "whisper model: ready in 0s");

    // A new store over the same files and build is ready at once.
    WhisperModelStore again(base(), services);
    EXPECT_EQ(again.state().kind, Kind::ready);
}

TEST_F(WhisperModelStoreTest, ADownloadWithoutConfigFailsAsIncomplete) {
    serveModel(false);
    WhisperModelStore store(base(), services);
    std::optional<std::string> waiterError;
    store.download();
    waitForError(store, waiterError);
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::failed; }));
    EXPECT_EQ(store.state().message, "Download failed: The download is incomplete.");
    EXPECT_EQ(waiterError, "The Whisper model isn't ready.");
    EXPECT_EQ(transcriptionLog.messages().back(), "whisper model: download failed: The download is incomplete.");
}

// Without a reachable hub the hub client's own download error already says "Download failed":
// the row and the log say it once, with the reason.
TEST_F(WhisperModelStoreTest, AnUnreachableHubFailsTheDownloadSayingSoOnce) {
    services.download = WhisperModelStore::hubDownload("http://127.0.0.1:9");  // discard: nothing listens
    WhisperModelStore store(base(), services);
    store.download();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::failed; }));
    const auto& message = store.state().message;
    EXPECT_TRUE(message.starts_with("Download failed: ")) << message;
    EXPECT_EQ(message.find("Download failed: ", 1), std::string::npos) << message;
    EXPECT_GT(message.size(), std::string("Download failed: ").size()) << "the reason is kept";
    const auto line = transcriptionLog.messages().back();
    EXPECT_EQ(line, "whisper model: download failed: " + message.substr(std::string("Download failed: ").size()));
}

// A hub that has no such repository: the row says what was missing and where.
TEST_F(WhisperModelStoreTest, AHubWithoutTheRepositorySaysWhichRepositoryWasMissingWhere) {
    WhisperModelStore store(base(), services);
    store.download();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::failed; }));
    EXPECT_EQ(store.state().message, std::string("Download failed: The model repository ") +
                                         WhisperModelStore::repository + " (revision main) wasn't found at " +
                                         hub.endpoint() + ".");
}

TEST(WhisperModelStoreText, AMissingFileIsNamedWithItsRepositoryAndHub) {
    EXPECT_EQ(WhisperModelStore::notFoundText("config.json", "http://127.0.0.1:8080"),
              std::string("The file config.json wasn't found in the model repository ") + WhisperModelStore::repository +
                  " at http://127.0.0.1:8080.");
    EXPECT_EQ(WhisperModelStore::notFoundText("main", ""),
              std::string("The model repository ") + WhisperModelStore::repository +
                  " (revision main) wasn't found at the model hub.");
}

// A repository whose folders leave the engine no single choice fails the download
// with the engine's message; the waiters learn the model isn't ready.
TEST_F(WhisperModelStoreTest, ARepositoryWithoutTheVariantFolderFailsWithTheEnginesMessage) {
    hub.addFile(WhisperModelStore::repository, "config.json", "{}");
    hub.addFile(WhisperModelStore::repository, "openai_whisper-base/config.json", "{}");
    WhisperModelStore store(base(), services);
    std::optional<std::string> waiterError;
    store.download();
    waitForError(store, waiterError);
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::failed; }));
    const std::string unavailable = std::string("No models found matching \"*openai*") + WhisperModelStore::variant +
                                    "/*\" in Repo(id: vantrelhq/osmilune-coreml, type: models)";
    EXPECT_EQ(store.state().message, "Download failed: " + unavailable);
    EXPECT_EQ(waiterError, "The Whisper model isn't ready.");
    EXPECT_EQ(transcriptionLog.messages().back(), "whisper model: download failed: " + unavailable);
    EXPECT_EQ(preparations, 0);
}

// Two folders end in the variant's name; the engine narrows to the one with "openai"
// before the name, which is not the store's model folder, so nothing of it is fetched
// and the download counts as incomplete.
TEST_F(WhisperModelStoreTest, TheEnginesNarrowedChoiceIsWhatGetsFetched) {
    serveModel();
    const std::string mirror = std::string("openai_mirror_") + WhisperModelStore::variant;
    hub.addFile(WhisperModelStore::repository, mirror + "/config.json", "{}");
    WhisperModelStore store(base(), services);
    store.download();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::failed; }));
    EXPECT_EQ(store.state().message, "Download failed: The download is incomplete.");
    EXPECT_TRUE(std::filesystem::exists(base() / "models" / WhisperModelStore::repository / mirror / "config.json"));
    EXPECT_FALSE(std::filesystem::exists(store.modelFolder()));
}

TEST_F(WhisperModelStoreTest, ProgressReachesTheStateAsFractionsUpToOne) {
    serveModel();
    WhisperModelStore store(base(), services);
    std::vector<double> fractions;
    QObject::connect(&store, &WhisperModelStore::stateChanged, [&] {
        if (store.state().kind == Kind::downloading) fractions.push_back(store.state().fraction);
    });
    store.download();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::ready || store.state().kind == Kind::failed; }));
    EXPECT_EQ(store.state().kind, Kind::ready) << store.state().message;
    ASSERT_GE(fractions.size(), 2u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    // The last report is queued before the download's end.
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(WhisperModelStoreTest, CancellingADownloadRemovesTheModelsFolder) {
    serveModel();
    hub.updateFaults([](auto& faults) { faults.stallFiles = true; });
    WhisperModelStore store(base(), services);
    std::optional<std::string> waiterError;
    store.download();
    waitForError(store, waiterError);
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(base() / "models"); }));
    store.cancel();
    hub.releaseStall();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::notDownloaded; }));
    EXPECT_FALSE(std::filesystem::exists(base() / "models"));
    EXPECT_EQ(waiterError, "The Whisper model isn't ready.");
    EXPECT_EQ(transcriptionLog.messages().back(), "whisper model: download cancelled");
}

TEST_F(WhisperModelStoreTest, APreparationWithoutTokenizerFailsAndKeepsThePreference) {
    serveModel();
    saveTokenizer = false;
    services.preferences->set(WhisperModelStore::preparedForKey, "old-build");
    WhisperModelStore store(base(), services);
    store.download();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::failed; }));
    EXPECT_EQ(store.state().message, "Couldn't prepare the model: The tokenizer wasn't saved.");
    EXPECT_EQ(services.preferences->string(WhisperModelStore::preparedForKey), "old-build");

    std::optional<std::string> waiterError;
    waitForError(store, waiterError);
    EXPECT_EQ(waiterError, "Download the Whisper model in Settings first.");

    // Another build's preference: the files are prepared again on first wait.
    saveTokenizer = true;
    WhisperModelStore next(base(), services);
    EXPECT_EQ(next.state().kind, Kind::preparing);
    bool ready = false;
    next.waitUntilReady([&](std::exception_ptr error) { ready = !error; });
    ASSERT_TRUE(pumpUntil([&] { return ready; }));
    EXPECT_EQ(next.state().kind, Kind::ready);

    next.remove();
    EXPECT_EQ(next.state().kind, Kind::notDownloaded);
    EXPECT_FALSE(std::filesystem::exists(base() / "models"));
    EXPECT_FALSE(services.preferences->contains(WhisperModelStore::preparedForKey));
}

TEST_F(WhisperModelStoreTest, AJobThreadWaitsForThePreparationAndSeesTheStoresErrors) {
    serveModel();
    WhisperModelStore store(base(), services);
    std::exception_ptr unready;
    std::thread early([&] {
        try {
            store.waitUntilReadyFromWorker({});
        } catch (...) {
            unready = std::current_exception();
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return unready != nullptr; }));
    early.join();
    EXPECT_THROW(std::rethrow_exception(unready), TranscriptionError);

    // Files present, prepared for another build: the wait starts the preparation.
    store.download();
    ASSERT_TRUE(pumpUntil([&] { return store.state().kind == Kind::ready; }));
    services.buildKey = [] { return std::string("2000-1800000000"); };
    WhisperModelStore next(base(), services);
    ASSERT_EQ(next.state().kind, Kind::preparing);
    std::atomic<bool> returned = false;
    std::thread job([&] {
        next.waitUntilReadyFromWorker({});
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return returned.load(); }));
    job.join();
    EXPECT_EQ(next.state().kind, Kind::ready);

    std::stop_source stopped;
    stopped.request_stop();
    services.preferences->remove(WhisperModelStore::preparedForKey);
    WhisperModelStore waiting(base(), services);
    EXPECT_THROW(waiting.waitUntilReadyFromWorker(stopped.get_token()), CancellationError);
}

TEST(WhisperModelStoreBuildKey, IsSizeAndWholeSecondsOrUnknown) {
    platform::TemporaryFolder folder;
    const auto file = folder.path() / "app";
    platform::writeFileAtomically(file, std::string(1000, 'x'));
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                  std::chrono::milliseconds(1'700'000'000'900))));
    EXPECT_EQ(WhisperModelStore::binaryKey(file), "1000-1700000000");
    EXPECT_EQ(WhisperModelStore::binaryKey(folder.path() / "missing"), "unknown");
}

}  // namespace
}  // namespace quorvane::transcription
