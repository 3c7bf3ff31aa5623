// The loaded NeuTts model set: the prefill and stateful decode language models, the NeuCodec
// decoder, the tokenizer and the repository folder (which holds the speaker references the
// synthesizer reads on every call). Built once by load(); copies share everything.
//
//   auto models = NeuTtsModels::load();   // <home>/.cache/kestrune/Models/neutts-2e
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/neu_tts/tokenizer/neu_tts_bpe_tokenizer.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct NeuTtsModels {
    std::shared_ptr<platform::ml::Model> prefill;
    std::shared_ptr<platform::ml::Model> decode;
    std::shared_ptr<platform::ml::Model> codec;
    std::shared_ptr<const NeuTtsBpeTokenizer> tokenizer;
    std::filesystem::path repoDir;

    // With every file present nothing is fetched; otherwise the repository download, then the
    // missing speaker references one by one. Every error is thrown unchanged; nothing is retried.
    static NeuTtsModels load(const std::optional<std::filesystem::path>& directory = std::nullopt,
                             const DownloadProgressHandler& progressHandler = {});
};

}  // namespace kestrune::tts
