#include "kestrune/tts/chatterbox/nano/chatterbox_nano_models.hpp"

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/chatterbox/assets/chatterbox_asset_set.hpp"
#include "kestrune/tts/chatterbox/assets/safetensors_file.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_constants.hpp"

namespace kestrune::tts {

void ChatterboxNanoModels::validate(const ChatterboxTables::Nano& tables, const ChatterboxTables::Voice& voice) {
    using namespace ChatterboxNanoConstants;
    const bool tablesFit = tables.textEmb.cols == hiddenSize && tables.speechEmb.cols == hiddenSize &&
                           tables.textEmb.rows >= textVocabSize && tables.speechEmb.rows >= outputVocabSize;
    if (!tablesFit) throw ChatterboxError::malformedAsset("tables dimensions mismatch");
    const bool voiceFits =
        voice.condEmb.cols == hiddenSize && voice.promptFeat.cols == 80 && voice.promptFeat.rows <= 1000 &&
        voice.promptFeat.rows == 2 * int64_t(voice.promptTokens.size()) && voice.embedding.size() == 192;
    if (!voiceFits) throw ChatterboxError::malformedAsset("voice dimensions mismatch");
}

ChatterboxNanoModels ChatterboxNanoModels::load(const std::optional<std::filesystem::path>& directory,
                                                ChatterboxNanoOutputCapacity capacity,
                                                const DownloadProgressHandler& progressHandler) {
    namespace Names = ModelNames::ChatterboxNano;
    static const AppLogger logger("ChatterboxNanoModels");
    const ChatterboxAssetSet set{
        Repo::chatterboxNano,
        "Chatterbox Nano",
        "Chatterbox Nano",
        "chatterbox-nano",
        {std::string(Names::prefillFile), std::string(Names::decodeFile), std::string(flowModelFile(capacity)),
         std::string(vocoderModelFile(capacity))},
        Names::auxFiles(),
        capacity == ChatterboxNanoOutputCapacity::extended ? std::optional<std::string>("extended") : std::nullopt,
        logger};
    ChatterboxNanoModels models;
    models.capacity = capacity;
    set.load(models, directory, progressHandler, [&] {
        const auto& dir = models.repoDir;
        auto tokenizer = std::make_shared<const ChatterboxNanoTokenizer>(
            dir / Names::vocabFile, dir / Names::mergesFile, dir / Names::addedTokensFile);
        const SafetensorsFile file(dir / Names::tablesFile);
        auto tables = std::make_shared<ChatterboxTables::Nano>();
        tables->textEmb = file.table("text_emb");
        tables->speechEmb = file.table("speech_emb");
        ChatterboxAssetSet::adoptAux(
            models, std::move(tokenizer), std::shared_ptr<const ChatterboxTables::Nano>(std::move(tables)),
            std::make_shared<const ChatterboxTables::Voice>(ChatterboxTables::loadVoice(dir / Names::defaultVoiceFile)),
            [](const ChatterboxTables::Nano& t, const ChatterboxTables::Voice& v) { validate(t, v); });
    });
    return models;
}

}  // namespace kestrune::tts
