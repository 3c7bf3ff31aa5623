#include "kestrune/tts/shared/lexicon_asset_cache.hpp"

#include <nlohmann/json.hpp>

#include "kestrune/tts/tts_error.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {
namespace {

class DecodingError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

LexiconAssetCache::Lexicon decodeFiltered(const nlohmann::json& document, const char* member,
                                          const std::set<std::string, std::less<>>& allowed) {
    const auto found = document.find(member);
    if (found == document.end()) throw DecodingError(std::string("No value associated with key \"") + member + "\"");
    if (!found->is_object()) throw DecodingError(std::string("Expected an object of word entries at \"") + member + "\"");
    LexiconAssetCache::Lexicon lexicon;
    lexicon.reserve(found->size());
    for (const auto& [word, tokens] : found->items()) {
        if (!tokens.is_array()) {
            throw DecodingError(std::string("Expected an array of strings at \"") + member + "\".\"" + word + "\"");
        }
        std::vector<std::string> kept;
        kept.reserve(tokens.size());
        for (const auto& token : tokens) {
            if (!token.is_string()) {
                throw DecodingError(std::string("Expected a string in \"") + member + "\".\"" + word + "\"");
            }
            const auto& text = token.get_ref<const std::string&>();
            if (allowed.contains(text)) kept.push_back(text);
        }
        lexicon.emplace(word, std::move(kept));
    }
    return lexicon;
}

// The parser's text without its "[json.exception.parse_error.101] " tag.
std::string plainDescription(const std::exception& error) {
    std::string text = error.what();
    if (text.starts_with("[json.exception.")) {
        if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

}  // namespace

void LexiconAssetCache::ensureLoaded(const std::filesystem::path& kokoroDirectory,
                                     const std::set<std::string, std::less<>>& allowedTokens) {
    std::lock_guard guard(lock_);
    if (isLoaded_ && !caseSensitiveWordToPhonemes_.empty()) return;
    const std::filesystem::path file = kokoroDirectory / fileName;
    std::error_code probe;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, probe))) {
        throw TTSError::processingFailed("Missing lexicon cache (expected us_lexicon_cache.json)");
    }
    Lexicon lower, caseSensitive;
    try {
        const nlohmann::json document = nlohmann::json::parse(platform::readFile(file));
        if (!document.is_object()) throw DecodingError("Expected the lexicon file to hold one object");
        lower = decodeFiltered(document, "lower", allowedTokens);
        caseSensitive = decodeFiltered(document, "caseSensitive", allowedTokens);
    } catch (const std::exception& error) {
        wordToPhonemes_.clear();
        caseSensitiveWordToPhonemes_.clear();
        isLoaded_ = false;
        throw TTSError::processingFailed("Failed to load lexicon cache: " + plainDescription(error));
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
