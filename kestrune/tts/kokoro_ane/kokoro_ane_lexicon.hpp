// A French or Spanish word-to-phoneme lexicon read from "fr_lexicon_cache.json" or
// "es_lexicon_cache.json": words to phoneme strings (the file's token arrays joined), words
// whose case matters, and the French words that begin with an h aspiré. A plain value.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>

namespace kestrune::tts {

struct KokoroAneLexicon {
    std::unordered_map<std::string, std::string> lower;
    std::unordered_map<std::string, std::string> caseSensitive;
    std::set<std::string, std::less<>> hAspireWords;

    // KokoroAneError::inputProcessingFailed naming the file for any read or decode failure.
    static KokoroAneLexicon load(const std::filesystem::path& file);
    static const KokoroAneLexicon& empty();
};

}  // namespace kestrune::tts
