// Model download and model-support lookups against a model hub on 127.0.0.1.
#include "osmilune/core/osmilune.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "test_support/hub/log_lines.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/hub/environment_error.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/fake_model_hub.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace osmilune {
namespace {

namespace fs = std::filesystem;
using tarvenic::hub::testing_support::NetworkMonitorOff;

constexpr const char* appRepo = "vantrelhq/osmilune-coreml";
constexpr const char* appVariant = "openai_whisper-large-v3-v20240930_turbo_632MB";

class OsmiluneHubTest : public ::testing::Test {
protected:
    // A loopback-only machine would otherwise send the hub client offline.
    NetworkMonitorOff monitorOff;
    test_support::FakeModelHub hub;
    platform::TemporaryFolder cache;
    tarvenic::hub::testing_support::LogLines logs;

    fs::path download(const std::string& variant, const std::string& repo,
                      const Osmilune::ProgressCallback& progress = {}, std::stop_token stop = {}) {
        return Osmilune::download(variant, cache.path(), false, repo, std::nullopt, hub.endpoint(), progress, stop);
    }

    static std::string searching(const std::string& pattern, const std::string& repo) {
        return "Searching for models matching \"" + pattern + "\" in Repo(id: " + repo + ", type: models)";
    }
};

TEST_F(OsmiluneHubTest, TheApplicationsVariantIsOneFolderFoundByTheFirstPattern) {
    hub.addFile(appRepo, "config.json", "{}");
    hub.addFile(appRepo, std::string(appVariant) + "/config.json", "{\"variant\":1}");
    hub.addFile(appRepo, std::string(appVariant) + "/AudioEncoder.mlmodelc/weights.bin", "weights");
    hub.addFile(appRepo, "openai_whisper-large-v3-v20240930/config.json", "{}");

    std::vector<double> fractions;
    std::mutex lock;
    const fs::path folder = download(appVariant, appRepo, [&](const tarvenic::hub::Progress& progress) {
        std::lock_guard guard(lock);
        fractions.push_back(progress.fractionCompleted());
    });

    EXPECT_EQ(folder, cache.path() / "models" / "vantrelhq" / "osmilune-coreml" / appVariant);
    EXPECT_EQ(platform::readFile(folder / "config.json"), "{\"variant\":1}");
    EXPECT_EQ(platform::readFile(folder / "AudioEncoder.mlmodelc/weights.bin"), "weights");
    EXPECT_FALSE(fs::exists(cache.path() / "models/vantrelhq/osmilune-coreml/openai_whisper-large-v3-v20240930"));
    EXPECT_FALSE(fs::exists(cache.path() / "models/vantrelhq/osmilune-coreml/config.json"));

    const std::string firstPattern = std::string("*") + appVariant + "/*";
    EXPECT_EQ(logs.startingWith("Searching for models matching "),
              std::vector<std::string>{searching(firstPattern, appRepo)});
    EXPECT_TRUE(logs.contains(std::string("Downloading model ") + appVariant + "..."));
    EXPECT_FALSE(logs.startingWith("Progress: Fraction completed: ").empty());

    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    for (double fraction : fractions) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }
}

TEST_F(OsmiluneHubTest, SeveralFoldersAreNarrowedToTheOpenaiOneAndOnlyItIsFetched) {
    const std::string repo = "owner/models";
    hub.addFile(repo, "distil_whisper-tiny/config.json", "distil");
    hub.addFile(repo, "openai_whisper-tiny/config.json", "openai");

    const fs::path folder = download("whisper-tiny", repo);

    EXPECT_EQ(folder, cache.path() / "models/owner/models/openai_whisper-tiny");
    EXPECT_EQ(platform::readFile(folder / "config.json"), "openai");
    // The snapshot used the narrowing pattern, not the first one.
    EXPECT_FALSE(fs::exists(cache.path() / "models/owner/models/distil_whisper-tiny"));
    EXPECT_EQ(logs.startingWith("Searching for models matching "),
              (std::vector<std::string>{searching("*whisper-tiny/*", repo), searching("*openai*whisper-tiny/*", repo)}));
    EXPECT_TRUE(logs.contains("Multiple models found matching \"*whisper-tiny/*\""));
    EXPECT_TRUE(logs.contains("Downloading model openai_whisper-tiny..."));
}

struct UnavailableCase {
    const char* name;
    std::vector<std::string> paths;
    const char* firstLine;  // after the first listing
    const char* error;
};

class OsmiluneUnavailable : public OsmiluneHubTest, public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(OsmiluneUnavailable, ThrowsModelsUnavailableAfterBothListings) {
    const std::string repo = "owner/models";
    for (const auto& path : GetParam().paths) hub.addFile(repo, path, "x");
    try {
        download("whisper-tiny", repo);
        FAIL() << "downloaded";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::modelsUnavailable);
        EXPECT_STREQ(error.what(), GetParam().error);
    }
    EXPECT_TRUE(logs.contains(GetParam().firstLine));
    EXPECT_EQ(logs.startingWith("Searching for models matching ").size(), 2u);
    EXPECT_TRUE(logs.contains(GetParam().error));  // logged before it is thrown
    EXPECT_FALSE(fs::exists(cache.path() / "models/owner/models"));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, OsmiluneUnavailable,
    ::testing::Values(
        UnavailableCase{"nothing", {"config.json", "openai_whisper-base/config.json"},
                        "No models found matching \"*whisper-tiny/*\"",
                        "No models found matching \"*openai*whisper-tiny/*\" in Repo(id: owner/models, type: models)"},
        // The first pattern finds one folder too few, the second two too many.
        UnavailableCase{"twoOpenai", {"openai_a_whisper-tiny/config.json", "openai_b_whisper-tiny/config.json"},
                        "Multiple models found matching \"*whisper-tiny/*\"",
                        "Multiple models found matching \"*openai*whisper-tiny/*\" in Repo(id: owner/models, type: "
                        "models)"},
        // "*" also crosses "/": a nested folder named after the variant counts by its top folder.
        UnavailableCase{"nestedAndFlat",
                        {"a/whisper-tiny/config.json", "b/whisper-tiny/config.json"},
                        "Multiple models found matching \"*whisper-tiny/*\"",
                        "No models found matching \"*openai*whisper-tiny/*\" in Repo(id: owner/models, type: models)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OsmiluneHubTest, ListingAndDownloadErrorsPassUnchangedAfterADebugLine) {
    const std::string repo = "owner/models";
    hub.addFile(repo, "openai_whisper-tiny/config.json", "x");
    hub.updateFaults([](auto& faults) { faults.listingStatus = 500; });
    std::string listingError;
    try {
        download("openai_whisper-tiny", repo);
        FAIL() << "listed";
    } catch (const WhisperError&) {
        FAIL() << "a hub error became an engine error";
    } catch (const std::exception& error) {
        listingError = error.what();
    }
    EXPECT_TRUE(logs.contains(listingError)) << listingError;
    EXPECT_TRUE(logs.startingWith("Downloading model ").empty());

    hub.updateFaults([](auto& faults) {
        faults.listingStatus.reset();
        faults.fileStatus = 403;
    });
    std::string fileError;
    try {
        download("openai_whisper-tiny", repo);
        FAIL() << "downloaded";
    } catch (const WhisperError&) {
        FAIL() << "a hub error became an engine error";
    } catch (const std::exception& error) {
        fileError = error.what();
    }
    EXPECT_TRUE(logs.contains("Downloading model openai_whisper-tiny..."));
    EXPECT_TRUE(logs.contains(fileError)) << fileError;
}

TEST_F(OsmiluneHubTest, AFolderNameThatWouldLeaveTheCacheIsRefused) {
    const std::string repo = "owner/models";
    for (const std::string listed : {"../whisper-tiny/config.json", "./whisper-tiny/config.json",
                                     "/whisper-tiny/config.json"}) {
        hub.setListing(repo, {listed});
        EXPECT_THROW(download("whisper-tiny", repo), tarvenic::hub::EnvironmentError) << listed;
        EXPECT_TRUE(logs.startingWith("Downloading model ").empty()) << listed;
    }
    EXPECT_FALSE(fs::exists(cache.path() / "models"));
}

TEST_F(OsmiluneHubTest, AStopEndsTheDownloadWithACancellation) {
    const std::string repo = "owner/models";
    hub.addFile(repo, "openai_whisper-tiny/config.json", std::string(4096, 'x'));

    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(download("openai_whisper-tiny", repo, {}, before.get_token()), tarvenic::hub::CancellationError);
    EXPECT_TRUE(hub.requests().empty());

    // Stopped while the file transfer hangs.
    hub.updateFaults([](auto& faults) { faults.stallFiles = true; });
    std::stop_source during;
    std::exception_ptr outcome;
    std::atomic<bool> ended = false;
    std::thread worker([&] {
        try {
            download("openai_whisper-tiny", repo, {}, during.get_token());
        } catch (...) {
            outcome = std::current_exception();
        }
        ended = true;
    });
    const auto fileRequested = [&] {
        for (const auto& request : hub.requests()) {
            if (request.method == "GET" && request.target.find("/resolve/") != std::string::npos) return true;
        }
        return false;
    };
    while (!fileRequested() && !ended) std::this_thread::yield();
    during.request_stop();
    hub.releaseStall();
    worker.join();
    ASSERT_TRUE(outcome);
    EXPECT_THROW(std::rethrow_exception(outcome), tarvenic::hub::CancellationError);
}

// ---- Model-support file ------------------------------------------------------------------

std::string supportTable(const std::string& defaultModel, const std::vector<std::string>& supported) {
    Json models = {{"default", defaultModel}, {"supported", supported}};
    // An identifier equal to this machine's device name always matches it.
    Json table = {{"name", "test-models"},
                  {"version", "1"},
                  {"device_support", Json::array({{{"identifiers", {Osmilune::deviceName()}}, {"models", models}}})}};
    return table.dump();
}

TEST_F(OsmiluneHubTest, TheRepositorysSupportFileDecidesTheRecommendation) {
    const std::string repo = "owner/models";
    hub.addFile(repo, "config.json", supportTable("openai_whisper-tiny", {"openai_whisper-tiny", "openai_whisper-base"}));

    const ModelSupport support =
        Osmilune::recommendedRemoteModels(repo, cache.path(), std::nullopt, "config.json", hub.endpoint());
    EXPECT_EQ(support.defaultModel, "openai_whisper-tiny");
    EXPECT_EQ(support.supported, (std::vector<std::string>{"openai_whisper-tiny", "openai_whisper-base"}));
    EXPECT_TRUE(logs.contains("Searching for config file matching \"config.json\" in owner/models"));

    const ModelSupportConfig config =
        Osmilune::fetchModelSupportConfig(repo, cache.path(), std::nullopt, "config.json", hub.endpoint());
    EXPECT_EQ(config.repoName(), "test-models");
}

TEST_F(OsmiluneHubTest, AMissingOrBrokenSupportFileGivesTheBuiltInTable) {
    const std::string repo = "owner/models";
    const ModelSupport builtIn = Osmilune::recommendedModels();
    EXPECT_EQ(builtIn, ModelSupportConfig::fallback().modelSupport(Osmilune::deviceName()));
    EXPECT_TRUE(logs.contains("Running on " + Osmilune::deviceName()));

    const auto fetch = [&](const std::string& name) {
        return Osmilune::fetchModelSupportConfig(repo, cache.path(), std::nullopt, name, hub.endpoint());
    };
    hub.addFile(repo, "other.json", "{}");
    EXPECT_EQ(fetch("config.json").repoName(), ModelSupportConfig::fallback().repoName());
    EXPECT_TRUE(logs.contains("No config files found matching \"config.json\" in owner/models, using fallback"));

    hub.addFile(repo, "config.json", R"({"name": "test-models", "device_support": "not a list"})");
    EXPECT_EQ(fetch("config.json").repoName(), ModelSupportConfig::fallback().repoName());
    EXPECT_EQ(Osmilune::recommendedRemoteModels(repo, cache.path(), std::nullopt, "config.json", hub.endpoint()),
              builtIn);
    EXPECT_FALSE(logs.startingWith("Fetch model support config failed with error: ").empty());

    hub.updateFaults([](auto& faults) { faults.listingStatus = 500; });
    const std::size_t failuresBefore = logs.startingWith("Fetch model support config failed with error: ").size();
    EXPECT_EQ(fetch("config.json").repoName(), ModelSupportConfig::fallback().repoName());
    EXPECT_EQ(logs.startingWith("Fetch model support config failed with error: ").size(), failuresBefore + 1);
}

TEST_F(OsmiluneHubTest, OfTwoMatchingSupportFilesTheFirstListedIsUsed) {
    const std::string repo = "owner/models";
    hub.addFile(repo, "a/support.json", supportTable("openai_whisper-small", {"openai_whisper-small"}));
    hub.addFile(repo, "b/support.json", "not json");

    const ModelSupport support =
        Osmilune::recommendedRemoteModels(repo, cache.path(), std::nullopt, "*support.json", hub.endpoint());
    EXPECT_EQ(support.defaultModel, "openai_whisper-small");
    EXPECT_TRUE(logs.contains(
        "Multiple config files found (2): [\"a/support.json\", \"b/support.json\"]. Using first matching file: "
        "a/support.json"));
    EXPECT_FALSE(fs::exists(cache.path() / "models/owner/models/b/support.json"));
}

struct AvailableCase {
    std::vector<std::string> patterns;
    std::vector<std::string> expected;
};

class OsmiluneAvailableModels : public OsmiluneHubTest, public ::testing::WithParamInterface<AvailableCase> {};

TEST_P(OsmiluneAvailableModels, AreTheSupportedNamesMatchingAnyPatternOnceAndInSizeOrder) {
    const std::string repo = "owner/models";
    hub.addFile(repo, "config.json",
                supportTable("openai_whisper-base", {"openai_whisper-large-v3", "openai_whisper-base",
                                                     "openai_whisper-tiny", "openai_whisper-small.en_217MB"}));
    EXPECT_EQ(Osmilune::fetchAvailableModels(repo, GetParam().patterns, cache.path(), std::nullopt, "config.json",
                                             hub.endpoint()),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, OsmiluneAvailableModels,
    ::testing::Values(
        AvailableCase{{"*"}, {"openai_whisper-tiny", "openai_whisper-base", "openai_whisper-large-v3"}},
        AvailableCase{{"*tiny*", "openai_whisper-tiny"}, {"openai_whisper-tiny"}},
        AvailableCase{{"*large*", "*base"}, {"openai_whisper-base", "openai_whisper-large-v3"}},
        AvailableCase{{"*small*"}, {}},  // supported, but not a folder of a known size
        AvailableCase{{}, {}}));

}  // namespace
}  // namespace osmilune
