// What every PocketTTS synthesis path needs of one language pack.
#pragma once

#include <optional>
#include <vector>

#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_tokenizer.hpp"

namespace kestrune::tts {

struct PocketTtsConstantsBundle {
    std::vector<float> bosEmbedding;    // 32 values
    std::vector<float> textEmbedTable;  // rows of 1024; row r embeds token r
    SentencePieceTokenizer tokenizer;
    std::optional<std::vector<float>> bosBeforeVoice;  // 1024 values when the pack has them
};

}  // namespace kestrune::tts
