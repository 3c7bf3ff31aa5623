#include "kestrune/tts/chatterbox/assets/chatterbox_models.hpp"

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/chatterbox/assets/chatterbox_asset_set.hpp"

namespace kestrune::tts {

ChatterboxModels ChatterboxModels::load(const std::optional<std::filesystem::path>& directory,
                                        const DownloadProgressHandler& progressHandler) {
    namespace Names = ModelNames::Chatterbox;
    static const AppLogger logger("ChatterboxModels");
    const ChatterboxAssetSet set{Repo::chatterbox,
                                 "Chatterbox",
                                 "Chatterbox Multilingual",
                                 "chatterbox",
                                 {std::string(Names::prefillFile), std::string(Names::decodeFile),
                                  std::string(Names::flowFile), std::string(Names::vocoderFile)},
                                 Names::auxFiles(),
                                 std::nullopt,
                                 logger};
    ChatterboxModels models;
    set.load(models, directory, progressHandler, [&] {
        const auto& dir = models.repoDir;
        auto tokenizer = std::make_shared<const ChatterboxTokenizer>(dir / Names::tokenizerFile);
        auto tables = std::make_shared<const ChatterboxTables>(ChatterboxTables::load(dir / Names::tablesFile));
        ChatterboxAssetSet::adoptAux(
            models, std::move(tokenizer), std::move(tables),
            std::make_shared<const ChatterboxTables::Voice>(ChatterboxTables::loadVoice(dir / Names::defaultVoiceFile)),
            [](const ChatterboxTables& t, const ChatterboxTables::Voice& v) { ChatterboxTables::validate(t, v); });
    });
    return models;
}

}  // namespace kestrune::tts
