// Reads the hidden Markov model of Debian's jieba segmenter (the Python literals of
// jieba/finalseg/prob_start.py, prob_trans.py and prob_emit.py, states 'B', 'M', 'E', 'S') into the
// Mandarin front end's segmentation tables. What jieba leaves out (transitions it forbids,
// characters a state never emits) and values below the binary32 range (its -3.14e100) become
// MandarinJiebaHmmTables::unknownCharLogProb, so the tables survive the files' single precision.
#pragma once

#include <string_view>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm_tables.hpp"

namespace kestrune::tts::JiebaHmmConverter {

// Throws std::runtime_error naming the file and the fault for a literal it can't read.
MandarinJiebaHmmTables tables(std::string_view startSource, std::string_view transSource, std::string_view emitSource);

}  // namespace kestrune::tts::JiebaHmmConverter
