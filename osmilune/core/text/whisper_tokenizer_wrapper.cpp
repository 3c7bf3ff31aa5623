#include "osmilune/core/text/whisper_tokenizer_wrapper.hpp"

#include "osmilune/core/constants.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>

namespace osmilune {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

bool isPunctuationSubword(std::string_view text) {
    // Trim spaces (Zs) and tabs at both ends, then expect exactly one punctuation scalar.
    std::vector<char32_t> scalars;
    for (std::size_t position = 0; position < text.size();) scalars.push_back(platform::unicode::decodeNext(text, position));
    auto blank = [](char32_t c) {
        return c == U'\t' || platform::unicode::generalCategory(c) == platform::unicode::GeneralCategory::Zs;
    };
    auto first = std::find_if_not(scalars.begin(), scalars.end(), blank);
    auto last = std::find_if_not(scalars.rbegin(), std::make_reverse_iterator(first), blank).base();
    return last - first == 1 && platform::unicode::isPunctuation(*first);
}

}  // namespace

WhisperTokenizerWrapper::WhisperTokenizerWrapper(tarvenic::tokenizers::TokenizerWrapper tokenizer,
                                                 std::optional<std::filesystem::path> tokenizerFolder,
                                                 std::shared_ptr<const LanguageRecognizer> recognizer)
    : tokenizer_(std::move(tokenizer)),
      tokenizerFolder_(std::move(tokenizerFolder)),
      recognizer_(recognizer ? std::move(recognizer) : std::make_shared<LanguageRecognizer>()),
      gaps_("tokenizer.json", [](const std::string& text) { tarvenic::Logging::error(text); }) {
    auto resolve = [&](std::string_view text, std::int64_t fallback) { return exactId(text).value_or(fallback); };
    specialTokens_.endToken = resolve("<|endoftext|>", 50257);
    specialTokens_.englishToken = resolve("<|en|>", 50259);
    specialTokens_.noSpeechToken = resolve("<|nospeech|>", 50362);
    specialTokens_.noTimestampsToken = resolve("<|notimestamps|>", 50363);
    specialTokens_.specialTokenBegin = resolve("<|endoftext|>", 50257);
    specialTokens_.startOfPreviousToken = resolve("<|startofprev|>", 50361);
    specialTokens_.startOfTranscriptToken = resolve("<|startoftranscript|>", 50258);
    specialTokens_.timeTokenBegin = resolve("<|0.00|>", 50364);
    specialTokens_.transcribeToken = resolve("<|transcribe|>", 50359);
    specialTokens_.translateToken = resolve("<|translate|>", 50358);
    specialTokens_.whitespaceToken = resolve(" ", 220);

    for (const auto& code : Constants::languageCodes()) {
        auto id = exactId("<|" + code + "|>");
        if (id && *id > specialTokens_.specialTokenBegin) allLanguageTokens_.insert(*id);
    }
}

std::string WhisperTokenizerWrapper::decode(const std::vector<std::int64_t>& tokens) const {
    for (const std::int64_t id : tokens)
        if (id < specialTokens_.specialTokenBegin && !tokenizer_.convertIdToToken(id)) gaps_.noteMissing(id);
    return tokenizer_.decode(tokens);
}

std::int64_t WhisperTokenizerWrapper::noteCoverage(std::int64_t logitsCount) const {
    // Only text ids need a token; the ids are the tokenizer's, so the check costs what it holds,
    // however many logits the model declares.
    return gaps_.noteCoverage(logitsCount, tokenizer_.tokenIds(), specialTokens_.specialTokenBegin);
}

std::optional<std::int64_t> WhisperTokenizerWrapper::exactId(std::string_view text) const {
    auto id = tokenizer_.convertTokenToId(text);
    if (!id) return std::nullopt;
    auto back = tokenizer_.convertIdToToken(*id);
    if (!back || *back != text) return std::nullopt;
    return id;
}

WordTokens WhisperTokenizerWrapper::splitToWordTokens(const std::vector<std::int64_t>& tokenIds) const {
    std::vector<std::int64_t> textTokens;
    std::copy_if(tokenIds.begin(), tokenIds.end(), std::back_inserter(textTokens),
                 [&](std::int64_t id) { return id < specialTokens_.specialTokenBegin; });
    auto language = recognizer_->dominantLanguage(tokenizer_.decode(textTokens));
    static const std::set<std::string> unspaced{"zh", "ja", "th", "lo", "my", "yue"};
    if (language && unspaced.count(*language)) return splitTokensOnUnicode(tokenIds);
    return splitTokensOnSpaces(tokenIds);
}

WordTokens WhisperTokenizerWrapper::splitTokensOnUnicode(const std::vector<std::int64_t>& tokens) const {
    const std::string full = tokenizer_.decode(tokens);
    const auto fullGraphemes = platform::unicode::graphemes(full);
    WordTokens result;
    std::vector<std::int64_t> group;
    std::size_t offset = 0;
    for (std::int64_t token : tokens) {
        group.push_back(token);
        const std::string text = tokenizer_.decode(group);
        const auto characters = platform::unicode::graphemes(text);
        auto replacement = std::find_if(characters.begin(), characters.end(), [](std::string_view character) {
            return character.find(replacementCharacter) != std::string_view::npos;
        });
        bool complete = replacement == characters.end();
        if (!complete) {
            // The replacement character is real when the full text has one at that place too.
            const std::size_t index = offset + static_cast<std::size_t>(replacement - characters.begin());
            complete = index < fullGraphemes.size() &&
                       fullGraphemes[index].find(replacementCharacter) != std::string_view::npos;
        }
        if (complete) {
            result.words.push_back(text);
            result.wordTokens.push_back(group);
            offset += characters.size();
            group.clear();
        }
    }
    return result;
}

WordTokens WhisperTokenizerWrapper::splitTokensOnSpaces(const std::vector<std::int64_t>& tokens) const {
    WordTokens subwords = splitTokensOnUnicode(tokens);
    WordTokens result;
    for (std::size_t i = 0; i < subwords.words.size(); ++i) {
        const std::string& text = subwords.words[i];
        const auto& ids = subwords.wordTokens[i];
        const bool special = ids.front() >= specialTokens_.specialTokenBegin;
        const bool startsWithSpace = !text.empty() && text.front() == ' ';
        if (special || startsWithSpace || isPunctuationSubword(text) || result.words.empty()) {
            result.words.push_back(text);
            result.wordTokens.push_back(ids);
        } else {
            result.words.back() += text;
            result.wordTokens.back().insert(result.wordTokens.back().end(), ids.begin(), ids.end());
        }
    }
    return result;
}

}  // namespace osmilune
