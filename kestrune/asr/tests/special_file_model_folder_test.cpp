// Model folders holding a named pipe or a link to /dev/zero in place of one of their files: the
// offline Unified and the English Nemotron streaming recognizers refuse them at load with an error
// naming the file, instead of waiting on the pipe or reading without end (this program also runs
// under the sanitizers).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/asr/tests/nemotron_band_folder.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/model_folder_cases.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/band_models.hpp"
#include "test_support/ml/special_files.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace band = test_support::ml::band;
using test_support::ml::SpecialFile;

struct SpecialFileCase {
    const char* recognizer;
    const char* file;  // in the model folder
    SpecialFile kind;
};

void loadUnifiedOffline(const fs::path& folder) {
    UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(folder);
}

void loadNemotron(const fs::path& folder) {
    StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms560);
    manager.loadModelsFrom(folder);
}

void writeModels(const std::string& recognizer, const fs::path& folder) {
    if (recognizer == "Unified offline") {
        band::writeUnifiedModels(folder, band::BandRecipe::unified(), "");
        return;
    }
    band::writeNemotronModels(folder, band::nemotronRecipe(), testing::bandNemotronGeometry);
    testing::writeNemotronMetadata(folder, testing::bandNemotronGeometry);
}

class SpecialFilesInAModelFolder : public kestrune::testing::ModelFolderTest<SpecialFileCase> {};

TEST_P(SpecialFilesInAModelFolder, AreRefusedAtLoad) {
    const auto& c = GetParam();
    const fs::path folder = temp.path() / "models";
    writeModels(c.recognizer, folder);
    test_support::ml::replaceWithSpecialFile(folder / c.file, c.kind);
    const std::string error = kestrune::testing::errorOf([&] {
        if (std::string(c.recognizer) == "Unified offline") {
            loadUnifiedOffline(folder);
        } else {
            loadNemotron(folder);
        }
    });
    const std::string where = std::string(c.recognizer) + ", " + c.file + " " + test_support::ml::name(c.kind);
    EXPECT_THAT(error, ::testing::HasSubstr(fs::path(c.file).filename().string())) << where;
    EXPECT_THAT(error, ::testing::HasSubstr(test_support::ml::refusal(c.file, c.kind))) << where;
}

std::vector<SpecialFileCase> cases() {
    std::vector<SpecialFileCase> out;
    for (const SpecialFile kind : test_support::ml::specialFiles) {
        for (const char* file : {"parakeet_unified_encoder_int8.mlmodelc/model.mil",
                                 "parakeet_unified_encoder_int8.mlmodelc/metadata.json",
                                 "parakeet_unified_joint_decision_single_step.mlmodelc/weights/weight.bin", "vocab.json"})
            out.push_back({"Unified offline", file, kind});
        for (const char* file : {"encoder/encoder_int8.mlmodelc/model.mil", "decoder.mlmodelc/metadata.json",
                                 "joint.mlmodelc/weights/weight.bin", "metadata.json", "tokenizer.json"})
            out.push_back({"English Nemotron", file, kind});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Recognizers, SpecialFilesInAModelFolder, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<SpecialFileCase>& info) {
                             return test_support::ml::caseName(info.param.recognizer, info.param.file, info.param.kind);
                         });

}  // namespace
}  // namespace kestrune::asr
