// Loading transducer model sets through a fake model hub on 127.0.0.1 and from local folders,
// on tiny real model folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "kestrune/asr/tests/marked_model_set.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using V = AsrModelVersion;
using P = ParakeetEncoderPrecision;

std::string vocabularyArray(int count) {
    nlohmann::json pieces = nlohmann::json::array();
    for (int i = 0; i < count; ++i) pieces.push_back("t" + std::to_string(i));
    return pieces.dump();
}

class AsrModelsLoadingTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        pageSize(16);
        built = testing::buildTinyModel(temp.path() / "built");
    }

    void publish(V version, P precision, int vocabularySize) {
        const auto files = getModelFileNames(version, precision);
        for (const auto& name : getRequiredModels(version, precision))
            testing::publishModel(hub, repo(version).remotePath(), name, built);
        hub.addFile(repo(version).remotePath(), files.vocabulary, vocabularyArray(vocabularySize));
    }
    void writeLocalModel(const fs::path& folder, const std::string& name) {
        fs::create_directories(folder / name);
        for (const auto& entry : fs::recursive_directory_iterator(built)) {
            const auto target = folder / name / fs::relative(entry.path(), built);
            if (entry.is_directory()) fs::create_directories(target);
            else fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::string vocabularyError(const std::string& document) {
        const auto path = temp.path() / "vocab.json";
        platform::writeFileAtomically(path, document);
        try {
            AsrModels::parseVocabulary(path);
        } catch (const AsrModelsError& error) {
            return error.what();
        }
        return "";
    }

    fs::path built;
    fs::path root = temp.path() / "Models";
};

TEST_F(AsrModelsLoadingTest, FusedVersionLoadsThreeGroupsAndNoEncoder) {
    publish(V::tdtCtc110m, P::int8, 1025);
    const auto models = AsrModels::load(root / "anything", std::nullopt, V::tdtCtc110m, P::int8);
    EXPECT_FALSE(models.encoder);
    ASSERT_TRUE(models.preprocessor && models.decoder && models.joint);
    EXPECT_EQ(models.preprocessor->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_FALSE(models.ctcHead);  // the hub has none: the load goes on without it
    EXPECT_EQ(models.vocabulary.size(), 1025u);
    EXPECT_EQ(models.vocabulary.at(1024), "t1024");
    EXPECT_FALSE(models.usesSplitFrontend());
    EXPECT_TRUE(requestsFor("Encoder").empty());
    EXPECT_TRUE(fs::exists(root / "parakeet-tdt-ctc-110m" / "JointDecision.mlmodelc"));
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const auto& m) { return m.starts_with("CTC head model not available: "); }));
}

TEST_F(AsrModelsLoadingTest, SplitVersionUsesThePrecisionsEncoderAndUnits) {
    publish(V::v3, P::int4, 8192);
    auto configuration = AsrModels::defaultConfiguration();
    configuration.computeUnits = ComputeUnits::all;
    const auto models = AsrModels::load(root / "parakeet-tdt-0.6b-v3", configuration, V::v3, P::int4,
                                        ComputeUnits::cpuAndGPU);
    ASSERT_TRUE(models.encoder);
    EXPECT_EQ(models.encoder->configuration().computeUnits, ComputeUnits::cpuAndGPU);
    EXPECT_EQ(models.preprocessor->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(models.decoder->configuration().computeUnits, ComputeUnits::all);
    EXPECT_TRUE(fs::exists(root / "parakeet-tdt-0.6b-v3" / "EncoderInt4.mlmodelc"));
    EXPECT_TRUE(logged("Loaded EncoderInt4.mlmodelc with compute units: cpuAndGPU"));
}

TEST_F(AsrModelsLoadingTest, DamagedModelIsPurgedAndFetchedAgainUnlessOffline) {
    publish(V::v2, P::int8, 1024);
    AsrModels::load(root / "x", std::nullopt, V::v2, P::int8);
    const auto damaged = root / "parakeet-tdt-0.6b-v2" / "Preprocessor.mlmodelc" / "model.mil";
    ASSERT_TRUE(fs::exists(damaged));
    platform::writeFileAtomically(damaged, "not a program");

    HubClient::setOfflineMode(true);
    EXPECT_ANY_THROW(AsrModels::load(root / "x", std::nullopt, V::v2, P::int8));
    EXPECT_EQ(platform::readFile(damaged), "not a program");

    HubClient::setOfflineMode(false);
    const auto models = AsrModels::load(root / "x", std::nullopt, V::v2, P::int8);
    EXPECT_TRUE(models.preprocessor);
    EXPECT_NE(platform::readFile(damaged), "not a program");
}

// Another set takes the version's folder once the preprocessor has been read, its preprocessor and its
// vocabulary marked: each model group is a load of its own, so the load must give the models and
// the words of one set, or fail naming the folder.
TEST_F(AsrModelsLoadingTest, AFolderReplacedBetweenItsModelGroupsGivesOneSet) {
    publish(V::v2, P::int8, 1024);
    AsrModels::load(root / "x", std::nullopt, V::v2, P::int8);
    const fs::path live = root / "parakeet-tdt-0.6b-v2", next = temp.path() / "next";
    fs::copy(live, next, fs::copy_options::recursive);
    testing::markNextSet(next, "Preprocessor.mlmodelc", "parakeet_vocab.json");
    testing::loadWhileReplaced(
        live / "Preprocessor.mlmodelc" / "model.mil", next, live,
        [&] { return AsrModels::load(root / "x", std::nullopt, V::v2, P::int8); },
        [](const AsrModels& models) {
            EXPECT_EQ(testing::setMarkOf(*models.preprocessor) == testing::nextSetMark,
                      models.vocabulary.at(5).starts_with(testing::nextSetMark))
                << "one set's models with the other's vocabulary (" << models.vocabulary.at(5) << ")";
        },
        [&](const std::string& what) {
            EXPECT_EQ(what, "Failed to load ASR models: " + live.string() + " was replaced while its models loaded");
        });
}

TEST_F(AsrModelsLoadingTest, DownloadSkipsACompleteFolderAndForceKeepsForeignFolders) {
    publish(V::v2, P::int8, 1024);
    const auto foreign = root / "my-notes";
    fs::create_directories(foreign);
    platform::writeFileAtomically(foreign / "keep.txt", "mine");

    EXPECT_EQ(AsrModels::download(foreign, false, V::v2, P::int8), foreign);
    EXPECT_TRUE(AsrModels::modelsExist(foreign, V::v2, P::int8));
    hub.clearRequests();
    AsrModels::download(foreign, false, V::v2, P::int8);
    EXPECT_TRUE(logged("ASR models already present at: " + foreign.string()));
    EXPECT_TRUE(hub.requests().empty());

    AsrModels::download(foreign, true, V::v2, P::int8);
    EXPECT_EQ(platform::readFile(foreign / "keep.txt"), "mine");
    EXPECT_FALSE(hub.requests().empty());
    EXPECT_TRUE(AsrModels::modelsExist(root / "PARAKEET-TDT-0.6B-V2"));
}

TEST_F(AsrModelsLoadingTest, MissingVocabularyIsFetchedDirectly) {
    publish(V::v2, P::int8, 1024);
    const tarvenic::hub::testing_support::ScopedEnvironment data("XDG_DATA_HOME", (temp.path() / "data").string());
    AsrModels::download(std::nullopt, false, V::v2, P::int8);  // the default cache folder
    const auto folder = AsrModels::defaultCacheDirectory(V::v2);
    ASSERT_EQ(folder.string().rfind(temp.path().string(), 0), 0u) << folder;
    const std::string vocabulary = "[\"" + std::string(4996, 'a') + "\"]";
    hub.addFile(repo(V::v2).remotePath(), "parakeet_vocab.json", vocabulary);
    fs::remove(folder / "parakeet_vocab.json");
    hub.clearRequests();
    AsrModels::download(std::nullopt, false, V::v2, P::int8);
    EXPECT_TRUE(logged("Vocabulary parakeet_vocab.json missing after model download; fetching directly"));
    EXPECT_TRUE(logged("Downloaded vocabulary parakeet_vocab.json (4 KB)"));
    EXPECT_EQ(platform::readFile(folder / "parakeet_vocab.json"), vocabulary);
    EXPECT_EQ(requestsFor("/resolve/main/parakeet_vocab.json").size(), 1u);
}

TEST_F(AsrModelsLoadingTest, VocabularyForms) {
    const auto path = temp.path() / "vocab.json";
    platform::writeFileAtomically(path, R"({"0": "a", "x": "b", "+2": "c", "+1": "d"})");
    EXPECT_EQ(AsrModels::parseVocabulary(path), (std::map<std::int64_t, std::string>{{1, "d"}, {0, "a"}, {2, "c"}}));
    const std::string unexpected = "Failed to load ASR models: Vocabulary file has unexpected format: " + path.string();
    EXPECT_EQ(vocabularyError(R"({"0": 1})"), unexpected);
    EXPECT_EQ(vocabularyError(R"(["a", 2])"), unexpected);
    EXPECT_EQ(vocabularyError("5"), unexpected);
    const std::string failed = "Failed to load ASR models: Vocabulary parsing failed: " + path.string() + ": ";
    EXPECT_EQ(vocabularyError("{").rfind(failed + "[json.exception.parse_error", 0), 0u) << vocabularyError("{");
    EXPECT_EQ(vocabularyError(R"({"0": "a", "-1": "d"})"), failed + "the id -1 of \"d\" is not from 0 to 2147483647");
    EXPECT_EQ(vocabularyError(R"({"3": "a", "03": "d"})"), failed + "\"d\" and \"a\" both have the id 3");
    EXPECT_THROW(AsrModels::parseVocabulary(temp.path() / "none.json"), AsrModelsError);
}

TEST_F(AsrModelsLoadingTest, LoadLocalNeedsEveryTokenBeforeTheBlank) {
    const auto folder = temp.path() / "local";
    for (const char* name : {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"})
        writeLocalModel(folder, name);
    platform::writeFileAtomically(folder / "parakeet_vocab.json", vocabularyArray(1023));
    try {
        AsrModels::loadLocal(folder, V::v2, std::nullopt, P::int8);
        FAIL() << "accepted a vocabulary without id 1023";
    } catch (const AsrModelsError& error) {
        EXPECT_STREQ(error.what(), "Failed to load ASR models: Local vocabulary must contain every token before the blank ID");
    }
    platform::writeFileAtomically(folder / "parakeet_vocab.json", vocabularyArray(1024));
    const auto models = AsrModels::loadLocal(folder, V::v2, std::nullopt, P::int8);
    EXPECT_TRUE(models.encoder && models.preprocessor && models.decoder && models.joint);
    EXPECT_FALSE(models.ctcHead);
    EXPECT_EQ(models.preprocessor->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_TRUE(hub.requests().empty());

    fs::remove_all(folder / "Decoder.mlmodelc");
    EXPECT_THROW(AsrModels::loadLocal(folder, V::v2, std::nullopt, P::int8), AsrModelsError);
}

}  // namespace
}  // namespace kestrune::asr
