// Model folders whose vocabulary lacks a piece the model decodes: each recognizer family still
// gives the rest of the text, but says the gap once at load and the decoded id once when it first
// meets it, instead of passing the shortened text off as the whole of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/tests/model_folder_cases.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/tdt_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace tdt = test_support::ml::tdt;
namespace multilingualBand = testing::band;

// Rewrites a vocabulary file, an object keyed by decimal ids, without the piece of `id`.
void dropPiece(const fs::path& file, std::int64_t id) {
    nlohmann::json pieces = nlohmann::json::parse(platform::readFile(file));
    if (pieces.erase(std::to_string(id)) != 1) throw std::logic_error("no piece " + std::to_string(id) + " to drop");
    platform::writeFileAtomically(file, pieces.dump());
}

struct GapCase {
    const char* name;
    // Writes the family's folder, drops the piece, loads the folder once and transcribes twice.
    std::function<std::vector<std::string>(const fs::path& folder)> run;
    const char* text;      // what is left of the sentence
    const char* atLoad;    // said once at load
    const char* atDecode;  // said once, though the id is decoded twice
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class VocabularyWithoutAPiece : public kestrune::testing::ModelFolderTest<GapCase> {};

TEST_P(VocabularyWithoutAPiece, GivesTheRestAndSaysSo) {
    const auto& c = GetParam();
    const auto texts = c.run(temp.path() / "models");
    EXPECT_EQ(texts, (std::vector<std::string>{c.text, c.text}));
    const auto messages = log.log().messages();
    const auto count = [&](const std::string& message) { return std::count(messages.begin(), messages.end(), message); };
    EXPECT_EQ(count(c.atLoad), 1) << c.atLoad;
    EXPECT_EQ(count(c.atDecode), 1) << c.atDecode;
}

// The tone models of the previous-generation set, whose vocabulary has a piece for every id below
// the blank, loaded as the recognizer loads a cached set, without the piece of "lo".
std::vector<std::string> transcribeTonesWithoutLo(const fs::path& root) {
    const auto folder = tdt::writeToneModels(root, tdt::ToneModelSet::v2);
    const auto vocabulary = folder / "parakeet_vocab.json";
    const auto pieces = nlohmann::json::parse(platform::readFile(vocabulary));
    nlohmann::json keyed = nlohmann::json::object();
    for (std::size_t id = 0; id < pieces.size(); ++id) keyed[std::to_string(id)] = pieces[id];
    platform::writeFileAtomically(vocabulary, keyed.dump());
    dropPiece(vocabulary, tdt::tokenId(tdt::ToneModelSet::v2, tdt::toneClass("lo")));

    struct Offline {  // the set is complete: nothing is fetched
        Offline() { ModelHub::setOfflineMode(true); }
        ~Offline() { ModelHub::setOfflineMode(false); }
    } offline;
    const auto models = AsrModels::load(folder, std::nullopt, AsrModelVersion::v2, ParakeetEncoderPrecision::int8);
    const auto manager = AsrManager::make(ASRConfig(), models);
    tdt::ScriptTiming timing;
    timing.tailSeconds = 1.12;
    const auto script = tdt::speak(tdt::ToneModelSet::v2, {"\u2581hel", "lo", "\u2581world"}, timing);
    std::vector<std::string> texts;
    for (int pass = 0; pass < 2; ++pass) {
        auto state = TdtDecoderState::make(2);
        texts.push_back(manager->transcribe(script.samples, state).text);
    }
    return texts;
}

INSTANTIATE_TEST_SUITE_P(
    Recognizers, VocabularyWithoutAPiece,
    ::testing::Values(
        GapCase{"Paraformer",
                [](const fs::path& folder) {
                    testing::writeParaformerModels(folder);
                    dropPiece(folder / "vocab.json", 8);
                    ParaformerManager manager(ParaformerModels::load(folder, ParaformerPrecision::int8));
                    const auto audio = testing::paraformerAudio({0.35f, 0.35f, 0.55f, 0.55f});
                    return std::vector<std::string>{manager.transcribe(audio), manager.transcribe(audio)};
                },
                "\u4f60",
                "vocab.json has no piece for 13 of the model's 16 token ids (the first is 0); a text with them "
                "leaves them out",
                "vocab.json has no piece for the decoded token id 8; the text leaves it out"},
        GapCase{"SenseVoice",
                [](const fs::path& folder) {
                    testing::writeSenseVoiceModels(folder);
                    dropPiece(folder / "vocab.json", 8);
                    SenseVoiceManager manager(SenseVoiceModels::load(folder, SenseVoiceEncoderPrecision::int8));
                    const auto audio = testing::paraformerAudio({0.35f, 0.55f});
                    return std::vector<std::string>{manager.transcribe(audio), manager.transcribe(audio)};
                },
                "hello",
                "vocab.json has no piece for 25 of the model's 32 token ids (the first is 0); a text with them "
                "leaves them out",
                "vocab.json has no piece for the decoded token id 8; the text leaves it out"},
        GapCase{"Cohere",
                [](const fs::path& folder) {
                    testing::writeCohereModels(folder);
                    dropPiece(folder / "vocab.json", 16);
                    const CoherePipeline pipeline{std::make_shared<CohereMelSpectrogram>(CohereMelSpectrogram::Config{
                        16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.9604645e-08f, 1e-5f})};
                    const auto models = CoherePipeline::loadModels(folder, folder, folder, CoherePipeline::DecoderVariant::v2,
                                                                   platform::ml::ComputeUnits::cpuOnly);
                    const std::vector<float> audio(16000, 0.1f);
                    const auto language = CohereAsrConfig::Language::english;
                    return std::vector<std::string>{pipeline.transcribe(audio, models, language, 96, 1.0f, 0).text,
                                                    pipeline.transcribeLong(audio, models, language, 96, 1.0f, 0).text};
                },
                "Hello, again.",
                "vocab.json has no piece for 27 of the model's 32 token ids (the first is 0); a text with them "
                "leaves them out",
                "vocab.json has no piece for the decoded token id 16; the text leaves it out"},
        GapCase{"Parakeet TDT", transcribeTonesWithoutLo, "hel world",
                "parakeet_vocab.json has no piece for 1 of the model's 1024 token ids (the first is 522); a text "
                "with them leaves them out",
                "parakeet_vocab.json has no piece for the decoded token id 522; the text leaves it out"},
        GapCase{"multilingual Nemotron",
                [](const fs::path& folder) {
                    multilingualBand::writeModels(folder);
                    dropPiece(folder / "tokenizer.json", 3);
                    StreamingNemotronMultilingualAsrManager manager;
                    manager.loadModels(folder);
                    const auto audio = multilingualBand::speak({{std::nullopt, 2}, {0, 4}, {std::nullopt, 2}, {2, 4},
                                                    {std::nullopt, 2}, {3, 4}, {std::nullopt, 2}, {4, 4},
                                                    {std::nullopt, 4}});
                    std::vector<std::string> texts;
                    for (int pass = 0; pass < 2; ++pass) {
                        manager.process(audio);
                        texts.push_back(manager.finish());
                    }
                    return texts;
                },
                "hel world",
                "tokenizer.json has no piece for 1 of the model's 16 token ids (the first is 3); a text with them "
                "leaves them out",
                "tokenizer.json has no piece for the decoded token id 3; the text leaves it out"}),
    kestrune::testing::CaseName{});

}  // namespace
}  // namespace kestrune::asr
