// The loaded Canary model set (preprocessor, encoder, decoder, projection and vocabulary), its
// folder in the models root, its download from the model hub and its loading rules. Immutable
// once loaded; copies share the models.
//
//   auto folder = kestrune::asr::CanaryModels::download(kestrune::CanaryPrecision::int8);
//   auto models = kestrune::asr::CanaryModels::load(folder, kestrune::CanaryPrecision::int8);
#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

#include "kestrune/asr/canary/canary_config.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

struct CanaryModels {
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> encoder;
    std::shared_ptr<platform::ml::Model> decoder;
    std::shared_ptr<platform::ml::Model> projection;
    std::shared_ptr<const Tokenizer> tokenizer;

    // The Canary folder, holding the precision's required files. Without `force` a complete
    // folder is returned as it is; with it the folder is deleted and fetched again.
    static std::filesystem::path download(CanaryPrecision precision, bool force = false,
                                          const DownloadProgressHandler& progressHandler = {},
                                          std::stop_token stop = {});
    // Throws ASRError "Canary model not found: <name>" for a model missing in both forms; load
    // and vocabulary errors pass on.
    static CanaryModels load(const std::filesystem::path& from, CanaryPrecision precision);
    static CanaryModels downloadAndLoad(CanaryPrecision precision, const DownloadProgressHandler& progressHandler = {},
                                        std::stop_token stop = {});
    // Every required compiled name exists (a package alone does not count).
    static bool modelsExist(const std::filesystem::path& at, CanaryPrecision precision);
    static std::filesystem::path defaultDirectory();
};

}  // namespace kestrune::asr
