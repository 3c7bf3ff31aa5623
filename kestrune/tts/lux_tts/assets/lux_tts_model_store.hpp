// The loaded LuxTts models of one variant: the text encoder, the flow-matching decoder and the
// token table, loaded together, and one vocoder per requested bucket, loaded on first need.
//
//   LuxTtsModelStore store(std::nullopt, "gpu", std::nullopt);
//   store.loadIfNeeded();                  // downloads the repository when incomplete
//   auto vocoder = store.vocoder(282);
//
// A serial object: every operation runs under one lock, downloads and loads included.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_tokenizer.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

class LuxTtsModelStore {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;

    // No input or output happens here.
    LuxTtsModelStore(std::optional<std::filesystem::path> directory, std::string variant,
                     std::optional<platform::ml::ComputeUnits> computeUnitsOverride);

    // Throws LuxTtsError (downloadFailed, modelFileNotFound, corruptedModel, tokenizerFailed).
    // A failure keeps what loaded before it: the text encoder alone marks the store as loaded.
    void loadIfNeeded(const DownloadProgressHandler& progressHandler = {});
    // LuxTtsError::notInitialized when not loaded; they never load.
    ModelPointer textEncoder() const;
    ModelPointer fmDecoder() const;
    LuxTtsTokenizer tokenizer() const;
    // 282 loads the 282-frame vocoder, every other value the 555-frame one; kept under the
    // requested value. Needs only a past loadIfNeeded(), not a current one.
    ModelPointer vocoder(int bucket);
    // Keeps the repository folder, so vocoders still load.
    void unload();

    const std::string& variant() const { return variant_; }

private:
    ModelPointer loadModel(const std::filesystem::path& repository, const std::string& fileName,
                           platform::ml::ComputeUnits computeUnits) const;

    AppLogger logger_{"LuxTtsModelStore"};
    const std::optional<std::filesystem::path> directory_;
    const std::optional<platform::ml::ComputeUnits> computeUnitsOverride_;
    const std::string variant_;
    mutable std::mutex lock_;
    std::optional<std::filesystem::path> repoDirectory_;
    ModelPointer textEncoderModel_;
    ModelPointer fmDecoderModel_;
    std::map<int, ModelPointer> vocoderModels_;
    std::optional<LuxTtsTokenizer> loadedTokenizer_;
};

}  // namespace kestrune::tts
