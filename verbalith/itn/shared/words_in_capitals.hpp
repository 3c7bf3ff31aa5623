// A word in capitals in a sentence that has words in lower case is a name, not what a
// tagger would read it as ("keine gültige ELF Datei", "un fichier MIDI"): it goes into a
// run of two with a word beside it that the language does not read so, which no tagger
// reads. In a sentence all in capitals it is read as ever.
//
// Pure function; any thread.
#pragma once

#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn {

// `reads`: whether a lower-case word is one the language's taggers would read (a number
// word, a time of day).
void keep_words_in_capitals(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs,
                            bool (*reads)(std::string_view lowered));

// A word that mixes capitals and small letters other than a capitalised word ("TWo
// INitial CApitals") is no number or ordinal either: kept so, in any sentence.
void keep_words_in_mixed_case(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs,
                              bool (*reads)(std::string_view lowered));

}  // namespace verbalith::itn
