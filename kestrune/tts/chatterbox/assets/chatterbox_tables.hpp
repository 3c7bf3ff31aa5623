// Float tables kept outside the Chatterbox models (token embeddings, learned positions) and
// the voice (conditioning, speech prompt, speaker embedding), read from safetensors files.
// Immutable values built once per model-set load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kestrune/tts/chatterbox/assets/chatterbox_table.hpp"

namespace kestrune::tts {

struct ChatterboxTables {
    using Table = ChatterboxTable;

    struct Voice {
        Table condEmb;
        std::vector<int32_t> promptTokens;
        Table promptFeat;  // mel features: two frames per prompt token
        std::vector<float> embedding;
    };

    struct Nano {
        Table textEmb;
        Table speechEmb;
    };

    Table textEmb;
    Table speechEmb;
    Table textPos;
    Table speechPos;

    // Both throw ChatterboxError::malformedAsset, or pass the file's read and parse errors.
    static ChatterboxTables load(const std::filesystem::path& tablesURL);
    static Voice loadVoice(const std::filesystem::path& voiceURL);
    // The multilingual bounds; the table group is checked before the voice.
    static void validate(const ChatterboxTables& tables, const Voice& voice);
};

}  // namespace kestrune::tts
