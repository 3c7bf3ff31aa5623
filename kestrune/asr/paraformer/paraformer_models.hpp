// The loaded Paraformer model set (preprocessor, encoder, CIF weight predictor, decoder and the
// vocabulary), its folder in the models root, its download with the model hub's one-time
// recovery, and its loading rules. Immutable once loaded; copies share the models.
//
//   auto models = kestrune::asr::ParaformerModels::downloadAndLoad(ParaformerPrecision::int8);
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stop_token>
#include <string>

#include "kestrune/asr/paraformer/paraformer_config.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {

struct ParaformerModels {
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> encoder;
    std::shared_ptr<platform::ml::Model> cifAlphas;
    std::shared_ptr<platform::ml::Model> decoder;
    std::map<std::int64_t, std::string> vocabulary;
    // What is said of the decoder's ids the vocabulary lacks, at load and when one is decoded.
    std::shared_ptr<const platform::ml::VocabularyGaps> vocabularyGaps;

    static ParaformerModels downloadAndLoad(ParaformerPrecision precision,
                                            const DownloadProgressHandler& progressHandler = {},
                                            std::stop_token stop = {});
    static std::filesystem::path download(ParaformerPrecision precision, bool force = false,
                                          const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});
    // Throws ASRError "Paraformer model not found: <name>" for a model missing in both forms.
    static ParaformerModels load(const std::filesystem::path& from, ParaformerPrecision precision);
    // No required file is missing or incomplete (a package alone does not count).
    static bool modelsExist(const std::filesystem::path& at, ParaformerPrecision precision);
    static std::set<std::string> requiredFiles(ParaformerPrecision precision);
    static std::filesystem::path defaultDirectory();
};

}  // namespace kestrune::asr
