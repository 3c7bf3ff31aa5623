// Model folders whose models declare more token ids than any vocabulary holds, or whose metadata
// names a blank id the joint never scores: loading checks the vocabulary in the time its pieces
// take, not the declared width, and refuses a blank it cannot reach, naming the file (this program
// also runs under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/nemotron_band_folder.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/model_folder_cases.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

// Rewrites the shape a compiled model's metadata declares for `output`, its program leaving the
// output's last size open so the declared one is a width the program could give.
void declareOutputShape(const fs::path& model, const std::string& output, const std::string& shape) {
    std::string program = platform::readTextFile(model / "model.mil");
    const std::size_t named = program.find("]> " + output + " = ");
    const std::size_t last = program.rfind(", ", named);
    if (named == std::string::npos || last == std::string::npos) throw std::logic_error("no output " + output + " in model.mil");
    program.replace(last + 2, named - last - 2, "?");
    platform::writeFileAtomically(model / "model.mil", program);
    const fs::path file = model / "metadata.json";
    nlohmann::json metadata = nlohmann::json::parse(platform::readFile(file));
    nlohmann::json& description = metadata.is_array() ? metadata[0] : metadata;
    bool found = false;
    for (auto& entry : description["outputSchema"])
        if (entry["name"] == output) {
            entry["shape"] = shape;
            found = true;
        }
    if (!found) throw std::logic_error("no output " + output + " in " + file.string());
    platform::writeFileAtomically(file, metadata.dump());
}

struct WidthCase {
    const char* name;
    std::function<void(const fs::path& folder)> load;
    const char* said;  // what the load says of the vocabulary
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class DeclaredWidthBeyondTheVocabulary : public kestrune::testing::ModelFolderTest<WidthCase> {};

TEST_P(DeclaredWidthBeyondTheVocabulary, IsCountedFromThePiecesTheFileHolds) {
    const auto& c = GetParam();
    c.load(temp.path() / "models");
    const auto messages = log.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(c.said)), 1)
        << c.said << "\n" << ::testing::PrintToString(messages);
}

INSTANTIATE_TEST_SUITE_P(
    Recognizers, DeclaredWidthBeyondTheVocabulary,
    ::testing::Values(
        WidthCase{"Paraformer logits of 2 to the 40th",
                  [](const fs::path& folder) {
                      testing::writeParaformerModels(folder);
                      declareOutputShape(folder / "ParaformerDecoder_int8.mlmodelc", "logits", "[1, 128, 1099511627776]");
                      ParaformerModels::load(folder, ParaformerPrecision::int8);
                  },
                  "vocab.json has no piece for 1099511627772 of the model's 1099511627776 token ids (the first is 0); "
                  "a text with them leaves them out"},
        WidthCase{"SenseVoice logits of the largest 64-bit width",
                  [](const fs::path& folder) {
                      testing::writeSenseVoiceModels(folder);
                      declareOutputShape(folder / "SenseVoiceSmall_int8.mlmodelc", "ctc_logits",
                                         "[1, 1, 9223372036854775807]");
                      SenseVoiceModels::load(folder, SenseVoiceEncoderPrecision::int8);
                  },
                  "vocab.json has no piece for 9223372036854775799 of the model's 9223372036854775807 token ids (the "
                  "first is 0); a text with them leaves them out"}),
    kestrune::testing::CaseName{});

struct BlankCase {
    const char* name;
    nlohmann::json blank;
};

void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }

class NemotronBlankId : public kestrune::testing::ModelFolderTest<BlankCase> {};

// The band joint scores 1,025 ids, the last of them its blank; the metadata's blank must be one of them.
TEST_P(NemotronBlankId, OutsideTheJointsLogitsIsRefusedNamingTheMetadata) {
    const auto& c = GetParam();
    const fs::path folder = temp.path() / "models";
    const std::string error = kestrune::testing::errorOf([&] {
        testing::transcribeWithNemotron(folder, [&] {
            nlohmann::json metadata = nlohmann::json::parse(platform::readFile(folder / "metadata.json"));
            metadata["blank_idx"] = c.blank;
            platform::writeFileAtomically(folder / "metadata.json", metadata.dump());
        });
    });
    EXPECT_EQ(error, "ASR processing failed: " + (folder / "metadata.json").string() + ": \"blank_idx\" " + c.blank.dump() +
                         " is not a token id the joint scores");
}

INSTANTIATE_TEST_SUITE_P(Metadata, NemotronBlankId,
                         ::testing::Values(BlankCase{"four times ten to the eighteenth", 4000000000000000000},
                                           BlankCase{"past the 32-bit ids", 4294967297},
                                           BlankCase{"one past the logits", 1025}, BlankCase{"negative", -1}),
                         kestrune::testing::CaseName{});

}  // namespace
}  // namespace kestrune::asr
