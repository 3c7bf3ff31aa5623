// Loading the diarizer's models through the model hub (a fake hub on 127.0.0.1) and reading the
// PLDA psi parameters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>

#include <nlohmann/json.hpp>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_models.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/replaced_while_loading.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/base/base64.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/special_files.hpp"

namespace kestrune::diarizer {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;
using platform::ml::ComputeUnits;

std::string psiDocument(const std::string& bytes) {
    return R"({"tensors": {"psi": {"shape": [1], "data_base64": ")" + platform::base64Encode(bytes) + R"("}}})";
}

class OfflineDiarizerModelsTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        pageSize(8);
        const std::string repo = Repo(Repo::diarizer).remotePath();
        for (const char* name : {"Segmentation", "FBank", "Embedding", "PldaRho"}) {
            ModelBuilder builder(name);
            auto& main = builder.function("main");
            main.input("x", {"fp32", {1, 4}});
            const auto twos = main.constant("twos", {"fp32", {3, 4}}, std::vector<double>(12, 2.0));  // a weight file
            main.op("mul", {{"x", var("x")}, {"y", var(twos)}}, {"fp32", {3, 4}}, "y");
            main.output("y");
            const fs::path written = builder.write(temp.path() / "built");
            for (const auto& entry : fs::recursive_directory_iterator(written)) {
                if (!entry.is_regular_file()) continue;
                hub.addFile(repo, std::string(name) + ".mlmodelc/" + fs::relative(entry.path(), written).string(),
                            platform::readFile(entry.path()));
            }
        }
        const float psi[2] = {0.5f, -2.0f};
        hub.addFile(repo, "plda-parameters.json", psiDocument(std::string(reinterpret_cast<const char*>(psi), 8)));
    }

    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    fs::path root = temp.path() / "Models";
    fs::path folder = root / "speaker-diarization";
};

TEST_F(OfflineDiarizerModelsTest, FetchesTheRepositoryAndLoadsEveryModel) {
    const auto models = OfflineDiarizerModels::load(root);
    ASSERT_TRUE(models.segmentationModel && models.embeddingModel && models.pldaRhoModel && models.fbankModel);
    EXPECT_EQ(models.segmentationModel->configuration().computeUnits, ComputeUnits::all);
    EXPECT_EQ(models.fbankModel->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(models.pldaPsi, (std::vector<double>{0.5, -2.0}));
    EXPECT_GE(models.compilationDuration, 0);
    EXPECT_TRUE(fs::exists(folder / "Segmentation.mlmodelc" / "coremldata.bin"));
    EXPECT_TRUE(logged("Loading offline diarization models from " + root.string()));
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::regex_match(messages.back(),
                                 std::regex(R"(Offline diarization models ready \(compile: \d+\.\d{3}s, computeUnits: )"
                                            R"(segmentation/embedding/plda=\.all, fbank=\.cpuOnly\))")))
        << messages.back();

    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = ComputeUnits::cpuAndNeuralEngine;
    const auto again = OfflineDiarizerModels::load(root, configuration);
    EXPECT_EQ(again.embeddingModel->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_NE(captured.log().messages().back().find("plda=.cpuAndNeuralEngine, fbank=.cpuOnly)"), std::string::npos);
}

// Another set takes the repository folder's name once the segmentation model has been read: its
// segmentation model is marked and its PLDA parameters differ. Every load gives the models and
// the parameters of one set (the recovery fetches the folder again), or fails naming the folder.
TEST_F(OfflineDiarizerModelsTest, AFolderReplacedWhileItLoadsGivesTheModelsAndParametersOfOneSet) {
    OfflineDiarizerModels::load(root);
    const fs::path next = temp.path() / "next";
    fs::copy(folder, next, fs::copy_options::recursive);
    const fs::path marked = next / "Segmentation.mlmodelc" / "metadata.json";
    auto metadata = nlohmann::json::parse(platform::readFile(marked));
    metadata.at(0)["userDefinedMetadata"]["set"] = "next";
    platform::writeFileAtomically(marked, metadata.dump());
    const float nextPsi[2] = {4.0f, 8.0f};
    platform::writeFileAtomically(next / "plda-parameters.json",
                                  psiDocument(std::string(reinterpret_cast<const char*>(nextPsi), 8)));
    kestrune::testing::loadWhileReplaced(
        folder / "Segmentation.mlmodelc" / "model.mil", next, folder, [&] { return OfflineDiarizerModels::load(root); },
        [](const OfflineDiarizerModels& models) {
            const auto& described = models.segmentationModel->modelDescription().metadata;
            const bool markedModel = described.contains("set");
            EXPECT_EQ(markedModel, models.pldaPsi == (std::vector<double>{4.0, 8.0}))
                << "one set's models with the other's PLDA parameters";
        },
        [&](const std::string& what) {
            EXPECT_EQ(what, "Processing failed: " + folder.string() + " was replaced while its models loaded");
        });
}

TEST_F(OfflineDiarizerModelsTest, ADamagedCacheIsPurgedAndDownloadedAgain) {
    OfflineDiarizerModels::load(root);
    const fs::path program = folder / "PldaRho.mlmodelc" / "model.mil";
    std::string damaged = platform::readFile(program);
    std::fill(damaged.begin(), damaged.end(), '#');
    std::ofstream(program, std::ios::binary) << damaged;

    const auto models = OfflineDiarizerModels::load(root);
    EXPECT_TRUE(models.pldaRhoModel);
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.starts_with("First load failed: "); }));
    EXPECT_TRUE(logged("Deleting cache and re-downloading\u2026"));
    EXPECT_NE(platform::readFile(program), damaged);
}

TEST_F(OfflineDiarizerModelsTest, OfflineWithoutTheFolderFailsWithoutPurging) {
    HubClient::setOfflineMode(true);
    EXPECT_THROW(OfflineDiarizerModels::load(root), std::exception);
    EXPECT_TRUE(hub.requests().empty());
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("Offline mode: load failed and re-download blocked. ");
    }));
    EXPECT_FALSE(std::any_of(messages.begin(), messages.end(),
                             [](const std::string& m) { return m.find("deleted") != std::string::npos; }));
}

struct DiarizerSpecialFileCase {
    const char* file;  // in the cached repository
    SpecialFile kind;
};

class OfflineDiarizerModelsSpecialFiles : public OfflineDiarizerModelsTest,
                                          public ::testing::WithParamInterface<DiarizerSpecialFileCase> {};

// A named pipe or a link to /dev/zero in place of a cached model's file fails the first load with
// an error naming the file, instead of waiting on the pipe or reading without end; the cache is
// then downloaded again.
TEST_P(OfflineDiarizerModelsSpecialFiles, FailTheFirstLoadAndAreDownloadedAgain) {
    const auto& c = GetParam();
    OfflineDiarizerModels::load(root);
    replaceWithSpecialFile(folder / c.file, c.kind);
    const auto models = OfflineDiarizerModels::load(root);
    EXPECT_TRUE(models.segmentationModel && models.embeddingModel && models.pldaRhoModel && models.fbankModel);
    const auto messages = captured.log().messages();
    const auto first = std::find_if(messages.begin(), messages.end(),
                                    [](const std::string& m) { return m.starts_with("First load failed: "); });
    ASSERT_NE(first, messages.end());
    EXPECT_THAT(*first, ::testing::HasSubstr(fs::path(c.file).filename().string()));
    EXPECT_THAT(*first, ::testing::HasSubstr(refusal(c.file, c.kind)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.file)));
}

std::vector<DiarizerSpecialFileCase> diarizerSpecialFileCases() {
    std::vector<DiarizerSpecialFileCase> out;
    for (const SpecialFile kind : specialFiles) {
        for (const char* file : {"Segmentation.mlmodelc/model.mil", "Embedding.mlmodelc/metadata.json",
                                 "PldaRho.mlmodelc/weights/weight.bin", "FBank.mlmodelc/model.mil"})
            out.push_back({file, kind});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Files, OfflineDiarizerModelsSpecialFiles, ::testing::ValuesIn(diarizerSpecialFileCases()),
                         [](const ::testing::TestParamInfo<DiarizerSpecialFileCase>& info) {
                             return caseName("OfflineDiarizer", info.param.file, info.param.kind);
                         });

TEST(OfflineDiarizerModelsPsi, ReadsTheFirstParametersFileFound) {
    platform::TemporaryFolder scratch("kestrune-psi-");
    const fs::path root = scratch.path();
    const auto write = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    };
    const float values[2] = {1.5f, -0.25f};
    const std::string four(reinterpret_cast<const char*>(values), 4);
    const std::string eight(reinterpret_cast<const char*>(values), 8);
    std::string wrapped = platform::base64Encode(eight);
    wrapped.insert(4, "\\n");
    wrapped.insert(9, "\\r\\n ");

    struct Case {
        const char* name;
        std::string document;
        std::vector<double> expected;
        const char* error = nullptr;
    };
    const Case cases[] = {
        {"4 bytes", psiDocument(four), {1.5}},
        {"6 bytes", psiDocument(four + "xy"), {1.5}},
        {"line breaks", R"({"tensors": {"psi": {"data_base64": ")" + wrapped + R"("}}})", {1.5, -0.25}},
        {"3 bytes", psiDocument("abc"), {}, "Processing failed: PLDA psi tensor is empty"},
        {"empty", psiDocument(""), {}, "Processing failed: PLDA psi tensor is empty"},
        {"array root", "[1, 2]", {}, "Processing failed: Failed to decode PLDA psi parameters"},
        {"psi is text", R"({"tensors": {"psi": "AAAA"}})", {}, "Processing failed: Failed to decode PLDA psi parameters"},
        {"no psi", R"({"tensors": {"other": {"data_base64": "AAAA"}}})", {},
         "Processing failed: Failed to decode PLDA psi parameters"},
        {"bad Base64", R"({"tensors": {"psi": {"data_base64": "AAAAA"}}})", {},
         "Processing failed: Failed to decode PLDA psi parameters"},
    };
    for (const auto& c : cases) {
        write(root / "plda-parameters.json", c.document);
        try {
            EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(root), c.expected) << c.name;
            EXPECT_FALSE(c.error) << c.name;
        } catch (const OfflineDiarizationError& error) {
            EXPECT_STREQ(error.what(), c.error ? c.error : "") << c.name;
        }
    }
    write(root / "plda-parameters.json", "not json");
    EXPECT_THROW(OfflineDiarizerModels::loadPLDAPsi(root), std::exception);

    write(root / "plda-parameters.json", psiDocument(four));
    write(root / "speaker-diarization" / "plda-parameters.json", psiDocument(eight));
    EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(root), std::vector<double>{1.5}) << "the root's file wins";
    fs::remove(root / "plda-parameters.json");
    EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(root), (std::vector<double>{1.5, -0.25}));
    fs::remove_all(root / "speaker-diarization");
    try {
        OfflineDiarizerModels::loadPLDAPsi(root);
        FAIL();
    } catch (const OfflineDiarizationError& error) {
        EXPECT_EQ(std::string(error.what()), "Processing failed: PLDA parameters file not found in " + root.string());
    }
}

}  // namespace
}  // namespace kestrune::diarizer
