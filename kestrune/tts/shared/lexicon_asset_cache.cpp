#include "kestrune/tts/shared/lexicon_asset_cache.hpp"

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/tts/shared/lexicon_json.hpp"
#include "kestrune/tts/tts_error.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {
namespace {

LexiconAssetCache::Lexicon decodeFiltered(const nlohmann::json& document, const char* member,
                                          const std::set<std::string, std::less<>>& allowed) {
    LexiconAssetCache::Lexicon lexicon;
    readWordTokens(document, member, true, [&](const std::string& word, std::vector<std::string> tokens) {
        std::erase_if(tokens, [&](const std::string& token) { return !allowed.contains(token); });
        lexicon.emplace(word, std::move(tokens));
    });
    return lexicon;
}

}  // namespace

void LexiconAssetCache::ensureLoaded(const std::filesystem::path& kokoroDirectory,
                                     const std::set<std::string, std::less<>>& allowedTokens) {
    std::lock_guard guard(lock_);
    if (isLoaded_ && !caseSensitiveWordToPhonemes_.empty()) return;
    const std::filesystem::path file = kokoroDirectory / fileName;
    if (!itemExists(file)) {
        throw TTSError::processingFailed("Missing lexicon cache (expected us_lexicon_cache.json)");
    }
    Lexicon lower, caseSensitive;
    try {
        const nlohmann::json document = parseLexiconDocument(platform::readTextFile(file));
        lower = decodeFiltered(document, "lower", allowedTokens);
        caseSensitive = decodeFiltered(document, "caseSensitive", allowedTokens);
    } catch (const std::exception& error) {
        wordToPhonemes_.clear();
        caseSensitiveWordToPhonemes_.clear();
        isLoaded_ = false;
        throw TTSError::processingFailed("Failed to load lexicon cache: " + lexiconErrorText(error));
    }
    if (lower.empty()) throw TTSError::processingFailed("us_lexicon_cache.json had no entries within the allowed token set");
    wordToPhonemes_ = std::move(lower);
    caseSensitiveWordToPhonemes_ = std::move(caseSensitive);
    isLoaded_ = true;
    logger_.info("Loaded lexicon cache: " + std::to_string(wordToPhonemes_.size()) + " entries");
}

LexiconAssetCache::Lexicons LexiconAssetCache::lexicons() const {
    std::lock_guard guard(lock_);
    return {wordToPhonemes_, caseSensitiveWordToPhonemes_};
}

}  // namespace kestrune::tts
