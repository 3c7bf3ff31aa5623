// The CTC model set through a fake model hub on 127.0.0.1 and from local folders, on tiny real
// model folders, and the CTC tokenizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_models.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_tokenizer.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models_error.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"
#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/files/on_first_read.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using CtcVariant = CtcModelVariant;

const char* const tokenizerJson =
    R"({"model": {"type": "BPE", "vocab": {"<unk>": 0, "\u2581": 1, "a": 2, "b": 3, "ab": 4, "\u2581ab": 5},)"
    R"( "merges": ["a b", "\u2581 ab"]}})";

using kestrune::testing::errorOf;

class CtcModelsTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        pageSize(16);
        built = testing::buildTinyModel(temp.path() / "built");
        if (const char* dataHome = std::getenv("XDG_DATA_HOME")) previousDataHome = dataHome;
    }
    void TearDown() override {
        if (previousDataHome)
            setenv("XDG_DATA_HOME", previousDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        HubFixture::TearDown();
    }

    void publish() {
        const auto repoId = repo(CtcVariant::ctc110m).remotePath();
        testing::publishModel(hub, repoId, "MelSpectrogram.mlmodelc", built);
        testing::publishModel(hub, repoId, "AudioEncoder.mlmodelc", built);
        hub.addFile(repoId, "vocab.json", R"({"0": "<unk>", "1": "\u2581a", "2": "b"})");
        hub.addFile(repoId, "tokenizer.json", tokenizerJson);
    }
    void copyModel(const fs::path& to) {
        fs::create_directories(to);
        fs::copy(built, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    bool loggedStart(const std::string& start) {
        const auto messages = captured.log().messages();
        return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.starts_with(start); });
    }

    fs::path built;
    std::optional<std::string> previousDataHome;
    fs::path root = temp.path() / "Models";
    fs::path target = root / "parakeet-ctc-110m-coreml";
};

TEST_F(CtcModelsTest, Variants) {
    for (const auto variant : allCtcModelVariants()) EXPECT_EQ(ctcModelVariant(rawValue(variant)), variant);
    EXPECT_FALSE(ctcModelVariant("CTC110M"));
    EXPECT_EQ(displayName(CtcVariant::ctc06b), "Parakeet CTC 0.6B (pure)");
    EXPECT_EQ(repo(CtcVariant::ctc06b).remotePath(), "Ambrevo/parakeet-ctc-0.6b-coreml");
    setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    EXPECT_EQ(CtcModels::defaultCacheDirectory(CtcVariant::ctc06b), temp.path() / "Kestrune" / "Models" / "parakeet-ctc-0.6b-coreml");
    EXPECT_EQ(CtcTokenizer::getCtcModelDirectory(), temp.path() / "Kestrune" / "Models" / "parakeet-ctc-110m-coreml");
}

TEST_F(CtcModelsTest, VocabularyForms) {
    const auto vocabularyOf = [&](const std::string& document) {
        fs::create_directories(temp.path() / "vocabulary");
        platform::writeFileAtomically(temp.path() / "vocabulary" / "vocab.json", document);
        return CtcModels::loadVocabulary(temp.path() / "vocabulary");
    };
    EXPECT_EQ(vocabularyOf(R"({"1": "a", "+2": "b", "x": "c", "3.0": "d", "+4": "e"})"),
              (std::map<std::int64_t, std::string>{{1, "a"}, {2, "b"}, {4, "e"}}));
    const std::string unexpected =
        "Failed to load ASR models: CTC vocabulary has unexpected format: " + (temp.path() / "vocabulary" / "vocab.json").string();
    EXPECT_EQ(errorOf([&] { vocabularyOf(R"({"1": "a", "2": 5})"); }), unexpected);
    EXPECT_EQ(errorOf([&] { vocabularyOf(R"(["a", "b"])"); }), unexpected);
    EXPECT_EQ(errorOf([&] { vocabularyOf(R"({"1": "a", "-4": "e"})"); }),
              unexpected + ": the id -4 of \"e\" is not from 0 to 2147483647");
    EXPECT_THROW(vocabularyOf("{"), nlohmann::json::exception);
    EXPECT_EQ(errorOf([&] { vocabularyOf("{"); }).rfind((temp.path() / "vocabulary" / "vocab.json").string() + ": [json.exception.parse_error", 0), 0u);
    EXPECT_EQ(errorOf([&] { CtcModels::loadVocabulary(temp.path() / "nothing"); }),
              "ASR model 'vocab.json' not found at: " + (temp.path() / "nothing" / "vocab.json").string());
}

TEST_F(CtcModelsTest, DownloadLoadAndAFolderAlreadyPresent) {
    publish();
    EXPECT_EQ(CtcModels::download(target, CtcVariant::ctc110m), target);
    EXPECT_TRUE(CtcModels::modelsExist(target));

    fs::remove(target / "tokenizer.json");
    hub.clearRequests();
    CtcModels::download(target, CtcVariant::ctc110m);
    EXPECT_TRUE(logged("CTC models already present at: " + target.string()));
    EXPECT_TRUE(hub.requests().empty());

    const auto models = CtcModels::load(target, CtcVariant::ctc110m);
    ASSERT_TRUE(models.melSpectrogram && models.encoder);
    EXPECT_EQ(models.melSpectrogram->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(models.configuration.allowLowPrecisionAccumulationOnGPU);
    EXPECT_EQ(models.vocabulary, (std::map<std::int64_t, std::string>{{0, "<unk>"}, {1, "\u2581a"}, {2, "b"}}));
    EXPECT_TRUE(logged("Loaded CTC vocabulary with 3 tokens from " + (target / "vocab.json").string()));
    EXPECT_TRUE(logged("Successfully loaded CTC models (Parakeet CTC 110M (hybrid)) and vocabulary"));
}

TEST_F(CtcModelsTest, ForceFetchesAgainButKeepsAForeignFolder) {
    publish();
    const auto foreign = root / "my-notes";
    fs::create_directories(foreign);
    platform::writeFileAtomically(foreign / "keep.txt", "mine");
    CtcModels::download(target, CtcVariant::ctc110m);
    hub.clearRequests();
    CtcModels::download(foreign, CtcVariant::ctc110m, true);
    EXPECT_EQ(platform::readFile(foreign / "keep.txt"), "mine");
    EXPECT_FALSE(hub.requests().empty());
    EXPECT_TRUE(CtcModels::modelsExist(target));
}

TEST_F(CtcModelsTest, ADamagedCacheIsFetchedAgainUnlessOffline) {
    publish();
    CtcModels::load(target, CtcVariant::ctc110m);
    const auto damaged = target / "AudioEncoder.mlmodelc" / "model.mil";
    platform::writeFileAtomically(damaged, "not a program");

    HubClient::setOfflineMode(true);
    EXPECT_ANY_THROW(CtcModels::load(target, CtcVariant::ctc110m));
    EXPECT_TRUE(loggedStart("Offline mode: load failed and re-download blocked. "));
    EXPECT_EQ(platform::readFile(damaged), "not a program");

    HubClient::setOfflineMode(false);
    EXPECT_TRUE(CtcModels::load(target, CtcVariant::ctc110m).encoder);
    EXPECT_TRUE(loggedStart("First load failed: "));
    EXPECT_TRUE(logged("Deleting cache and re-downloading\u2026"));
    EXPECT_NE(platform::readFile(damaged), "not a program");
}

TEST_F(CtcModelsTest, DirectLoadCompilesAPackage) {
    const auto folder = temp.path() / "direct";
    copyModel(folder / "AudioEncoder.mlmodelc");
    platform::writeFileAtomically(folder / "vocab.json", R"({"0": "a"})");
    EXPECT_EQ(errorOf([&] { CtcModels::loadDirect(folder, CtcVariant::ctc110m); }),
              "ASR model 'MelSpectrogram' not found at: " + (folder / "MelSpectrogram.mlmodelc").string());

    // A model package stored under the compiled name is compiled on the fly.
    test_support::ml::ModelBuilder builder("Mel");
    auto& main = builder.function("main");
    main.input("x", {"fp32", {1, 4}});
    main.op("mul", {{"x", test_support::ml::var("x")}, {"y", test_support::ml::f32(3.0)}}, {"fp32", {1, 4}}, "y");
    main.output("y");
    fs::rename(builder.writePackage(temp.path()), folder / "MelSpectrogram.mlmodelc");

    const auto models = CtcModels::loadDirect(folder, CtcVariant::ctc110m);
    ASSERT_TRUE(models.melSpectrogram && models.encoder);
    EXPECT_EQ(models.vocabulary.size(), 1u);
    EXPECT_TRUE(logged("Direct load failed, attempting compilation..."));
    EXPECT_TRUE(logged("Loaded AudioEncoder directly from: " + (folder / "AudioEncoder.mlmodelc").string()));
    EXPECT_TRUE(logged("CTC models loaded with computeUnits: cpuAndNeuralEngine"));
}

// An update replacing the folder while it loads, as a download moves one into place: another
// set (the alternative layout, its vocabulary in capitals) takes its name once the mel model has
// been read. The direct load gives both models and the vocabulary of one folder, or fails naming it.
TEST_F(CtcModelsTest, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    const fs::path live = temp.path() / "live", next = temp.path() / "next";
    testing::writeCtcModels(live);
    testing::writeCtcModels(next, true);
    platform::writeFileAtomically(next / "vocab.json", R"({"0": "<unk>", "1": "\u2581JOHN"})");
    std::string what;
    std::optional<CtcModels> models;
    {
        const test_support::files::OnFirstRead update(live / "MelSpectrogram.mlmodelc" / "model.mil",
                                                      [&] { test_support::files::exchangeFolders(next, live); });
        try {
            models = CtcModels::loadDirect(live, CtcVariant::ctc110m);
        } catch (const std::exception& error) {
            what = error.what();
        }
    }
    if (models) {
        const bool nextMel = models->melSpectrogram->modelDescription().outputs.size() == 1;
        const bool nextEncoder = models->encoder->modelDescription().input("input_1") != nullptr;
        const bool nextVocabulary = models->vocabulary.at(1) == "\u2581JOHN";
        EXPECT_TRUE(nextMel == nextEncoder && nextEncoder == nextVocabulary) << "read half from each folder";
    } else if (what.find("weights/weight.bin") == std::string::npos) {
        EXPECT_EQ(what, "Failed to load ASR models: " + live.string() + " was replaced while its models loaded");
    }
}

// The same through the hub: the vocabulary of another set takes the folder's name once the mel
// model has been read. The load that met the change fails, the recovery fetches the folder again
// and loads it whole, so the set is the hub's in every part.
TEST_F(CtcModelsTest, AFolderReplacedWhileTheHubLoadsItIsLoadedAgainWhole) {
    publish();
    CtcModels::download(target, CtcVariant::ctc110m);
    const fs::path next = temp.path() / "next";
    testing::writeCtcModels(next, true);
    platform::writeFileAtomically(next / "vocab.json", R"({"0": "<unk>", "1": "\u2581JOHN"})");
    std::optional<CtcModels> models;
    {
        const test_support::files::OnFirstRead update(target / "MelSpectrogram.mlmodelc" / "model.mil",
                                                      [&] { test_support::files::exchangeFolders(next, target); });
        models = CtcModels::load(target, CtcVariant::ctc110m);
    }
    const auto fromHub = [](const platform::ml::Model& model) { return model.modelDescription().input("x") != nullptr; };
    EXPECT_TRUE(fromHub(*models->melSpectrogram));
    EXPECT_TRUE(fromHub(*models->encoder)) << "one folder's mel model with the other's encoder";
    EXPECT_EQ(models->vocabulary.at(1), "\u2581a") << "one folder's models with the other's vocabulary";
}

TEST_F(CtcModelsTest, Tokenizer) {
    const auto folder = temp.path() / "tokenizer";
    fs::create_directories(folder);
    EXPECT_EQ(errorOf([&] { CtcTokenizer::load(folder); }), "tokenizer.json not found at " + folder.string());
    platform::writeFileAtomically(folder / "tokenizer.json", "[1]");
    EXPECT_EQ(errorOf([&] { CtcTokenizer::load(folder); }),
              "Failed to initialize the model hub tokenizer: Invalid JSON: Root is not a dictionary");

    platform::writeFileAtomically(folder / "tokenizer.json", tokenizerJson);
    const auto tokenizer = CtcTokenizer::load(folder);
    EXPECT_EQ(tokenizer->encode("ab"), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(tokenizer->encodeWithoutBoundary("ab"), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(tokenizer->encodeVariants("ab"), (std::vector<std::vector<std::int64_t>>{{5}, {4}}));
    EXPECT_EQ(tokenizer->encodeVariants(""), (std::vector<std::vector<std::int64_t>>{{1}, {}}));
}

TEST_F(CtcModelsTest, VocabularyWithCtcTokens) {
    publish();
    setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    const auto file = temp.path() / "terms.json";
    platform::writeFileAtomically(file, R"({"alpha": 0.6, "terms": [{"text": "ab", "tokenIds": [9], "weight": 2},)"
                                        R"( {"text": "ba", "aliases": ["b a"]}]})");
    const auto [vocabulary, models] = CustomVocabularyContext::loadWithCtcTokens(file.string(), CtcVariant::ctc110m);
    EXPECT_TRUE(models.melSpectrogram);
    EXPECT_FLOAT_EQ(vocabulary.alpha, 0.6f);
    ASSERT_EQ(vocabulary.terms.size(), 2u);
    EXPECT_EQ(vocabulary.terms[0], CustomVocabularyTerm("ab", 2.0f, std::nullopt, std::nullopt, std::vector<std::int64_t>{5}));
    EXPECT_EQ(vocabulary.terms[1].ctcTokenIds, (std::vector<std::int64_t>{1, 3, 2}));  // ▁, b, a
    EXPECT_EQ(vocabulary.terms[1].aliases, (std::vector<std::string>{"b a"}));
    EXPECT_TRUE(fs::exists(CtcModels::defaultCacheDirectory(CtcVariant::ctc110m) / "tokenizer.json"));
}

}  // namespace
}  // namespace kestrune::asr
