// The loaded multilingual Chatterbox model set: the token generator's prefill and decode
// models, the flow model, the vocoder, the grapheme tokenizer, the embedding tables and the
// default voice. Built once by load(); copies share everything and nothing changes afterwards,
// so any number of syntheses may read one set at the same time.
//
//   auto models = ChatterboxModels::load();   // <home>/.cache/kestrune/Models/chatterbox-multilingual
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/chatterbox/assets/chatterbox_tables.hpp"
#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct ChatterboxModels {
    std::shared_ptr<platform::ml::Model> prefill;
    std::shared_ptr<platform::ml::Model> decode;
    std::shared_ptr<platform::ml::Model> flow;
    std::shared_ptr<platform::ml::Model> vocoder;
    std::shared_ptr<const ChatterboxTokenizer> tokenizer;
    std::shared_ptr<const ChatterboxTables> tables;
    std::shared_ptr<const ChatterboxTables::Voice> voice;
    std::filesystem::path repoDir;

    // Fetches what is missing into <directory or the cache root>/chatterbox-multilingual and
    // loads it; a broken aux set is fetched once more. Errors of the download, the fetch, the
    // model loads and the aux files are thrown unchanged.
    static ChatterboxModels load(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                 const DownloadProgressHandler& progressHandler = {});
};

}  // namespace kestrune::tts
