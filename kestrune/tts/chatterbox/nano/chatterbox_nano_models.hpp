// The loaded Chatterbox Nano model set of one output capacity: prefill and decode token models,
// the capacity's flow model and vocoder, the byte-level tokenizer, the text and speech embedding
// tables and the default voice. Built once by load(); copies share everything and nothing
// changes afterwards.
//
//   auto models = ChatterboxNanoModels::load(std::nullopt, ChatterboxNanoOutputCapacity::standard);
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/model_options.hpp"
#include "kestrune/tts/chatterbox/assets/chatterbox_tables.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_tokenizer.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct ChatterboxNanoModels {
    std::shared_ptr<platform::ml::Model> prefill;
    std::shared_ptr<platform::ml::Model> decode;
    std::shared_ptr<platform::ml::Model> flow;
    std::shared_ptr<platform::ml::Model> vocoder;
    ChatterboxNanoOutputCapacity capacity = ChatterboxNanoOutputCapacity::standard;
    std::shared_ptr<const ChatterboxNanoTokenizer> tokenizer;
    std::shared_ptr<const ChatterboxTables::Nano> tables;
    std::shared_ptr<const ChatterboxTables::Voice> voice;
    std::filesystem::path repoDir;

    // Fetches what is missing into <directory or the cache root>/chatterbox-nano (both
    // capacities share the folder) and loads it; a broken aux set is fetched once more.
    static ChatterboxNanoModels load(const std::optional<std::filesystem::path>& directory,
                                     ChatterboxNanoOutputCapacity capacity,
                                     const DownloadProgressHandler& progressHandler = {});

    // The checks of the aux load: ChatterboxError::malformedAsset "tables dimensions mismatch"
    // or "voice dimensions mismatch".
    static void validate(const ChatterboxTables::Nano& tables, const ChatterboxTables::Voice& voice);
};

}  // namespace kestrune::tts
