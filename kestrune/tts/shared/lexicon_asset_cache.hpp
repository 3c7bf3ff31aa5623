// The English word-to-phoneme lexicon that several synthesis engines read from the file
// "us_lexicon_cache.json" (members "lower" and "caseSensitive", each word -> phoneme tokens).
// Each engine owns one cache, loads it once with the phoneme symbols its model knows, then
// takes the two maps.
//
//   LexiconAssetCache cache;
//   cache.ensureLoaded(kokoroFolder, allowedSymbols);   // throws TTSError::processingFailed
//   auto [word, caseSensitive] = cache.lexicons();
//
// A serial object: every operation runs under one lock, so two first loads run one after the
// other and the second finds the first one's result.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kestrune/shared/app_logger.hpp"

namespace kestrune::tts {

class LexiconAssetCache {
public:
    using Lexicon = std::unordered_map<std::string, std::vector<std::string>>;
    struct Lexicons {
        Lexicon word;
        Lexicon caseSensitive;
    };

    static constexpr const char* fileName = "us_lexicon_cache.json";

    // Reads and filters the file unless an earlier load found case-sensitive entries; then
    // nothing is read and `allowedTokens` is not looked at. Every entry keeps its word, its
    // token list keeps only the allowed tokens.
    void ensureLoaded(const std::filesystem::path& kokoroDirectory, const std::set<std::string, std::less<>>& allowedTokens);
    // Copies of the current maps; empty before a load.
    Lexicons lexicons() const;

private:
    AppLogger logger_{"LexiconAssetCache"};
    mutable std::mutex lock_;
    Lexicon wordToPhonemes_;
    Lexicon caseSensitiveWordToPhonemes_;
    bool isLoaded_ = false;
};

}  // namespace kestrune::tts
