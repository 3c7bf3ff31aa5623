#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_custom_lexicon.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_bopomofo_map.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::NormalizationForm;

KokoroAneError lexiconError(const std::string& message) {
    return KokoroAneError::inputProcessingFailed("MandarinCustomLexicon: " + message);
}

char32_t firstScalar(std::string_view character) {
    std::size_t position = 0;
    return platform::unicode::decodeNext(character, position);
}

bool isSpaceOrTab(std::string_view character) {
    const auto scalar = firstScalar(character);
    return scalar == U'\t' || platform::unicode::generalCategory(scalar) == platform::unicode::GeneralCategory::Zs;
}

// Every symbol the bopomofo map writes, the tone digits and the punctuation between words.
const std::unordered_set<std::string>& allowedBopomofoCharSet() {
    static const std::unordered_set<std::string> set = [] {
        std::unordered_set<std::string> characters = {"1", "2", "3", "4", "5"};
        for (const auto* table : {&MandarinBopomofoMap::initial(), &MandarinBopomofoMap::final()})
            for (const auto& [letters, symbol] : *table)
                for (const auto character : platform::unicode::graphemes(symbol)) characters.emplace(character);
        characters.insert(MandarinBopomofoMap::allowedPunctuation().begin(),
                          MandarinBopomofoMap::allowedPunctuation().end());
        return characters;
    }();
    return set;
}

// Lines end at LF, CR LF and a lone CR, so files saved with any line ends read alike.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        out.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    out.push_back(text.substr(start));
    return out;
}

}  // namespace

MandarinCustomLexicon::MandarinCustomLexicon(const std::map<std::string, std::vector<Token>>& entries) {
    for (const auto& [word, tokens] : entries) entries_[nfcText(word)] = tokens;
    computeMaxKeyCharCount();
}

MandarinCustomLexicon::MandarinCustomLexicon(const std::map<std::string, std::vector<std::string>>& entries) {
    for (const auto& [word, texts] : entries) {
        if (word.empty()) throw lexiconError("empty word");
        if (texts.empty()) throw lexiconError("'" + word + "' has no tokens");
        std::vector<Token> tokens;
        for (const auto& text : texts) tokens.push_back(parseToken(text, word));
        entries_[nfcText(word)] = std::move(tokens);
    }
    computeMaxKeyCharCount();
}

const MandarinCustomLexicon& MandarinCustomLexicon::empty() {
    static const MandarinCustomLexicon lexicon;
    return lexicon;
}

MandarinCustomLexicon::Token MandarinCustomLexicon::parseToken(const std::string& text, const std::string& word) {
    if (text.empty()) throw lexiconError("'" + word + "' has an empty token");
    if (text.starts_with('@')) {
        const auto symbols = std::string_view(text).substr(1);
        if (symbols.empty()) throw lexiconError("'" + word + "' has a bare '@' token");
        validateBopomofo(symbols, word);
        return Bopomofo{std::string(symbols)};
    }
    const auto syllable = MandarinPinyinNormalizer::parseDigitForm(text);
    if (!syllable) {
        throw lexiconError("'" + word + "' has invalid pinyin token '" + text +
                           "' (expected base+tone-digit, e.g. 'zi4')");
    }
    if (!MandarinBopomofoMap::encode(syllable->base, syllable->tone, false))
        throw lexiconError("'" + word + "' token '" + text + "' parsed but MandarinBopomofoMap can't encode it");
    return *syllable;
}

void MandarinCustomLexicon::validateBopomofo(std::string_view symbols, const std::string& word) {
    const auto& allowed = allowedBopomofoCharSet();
    for (const auto character : platform::unicode::graphemes(symbols)) {
        if (!allowed.contains(std::string(character))) {
            throw lexiconError("'" + word + "' bopomofo token contains char '" + std::string(character) +
                               "' that is not in the v1.1-zh vocab");
        }
    }
}

void MandarinCustomLexicon::computeMaxKeyCharCount() {
    maxKeyCharCount_ = 0;
    for (const auto& [word, tokens] : entries_)
        maxKeyCharCount_ = std::max(maxKeyCharCount_, static_cast<std::int64_t>(platform::unicode::graphemeCount(word)));
}

std::optional<MandarinCustomLexicon::Match> MandarinCustomLexicon::longestMatch(
    const std::vector<std::string>& characters, std::size_t from) const {
    if (isEmpty() || from >= characters.size()) return std::nullopt;
    const auto longest = std::min(static_cast<std::int64_t>(characters.size() - from), maxKeyCharCount_);
    for (auto length = longest; length >= 1; --length) {
        std::string word;
        for (std::size_t i = from; i < from + static_cast<std::size_t>(length); ++i) word += characters[i];
        const auto entry = entries_.find(nfcText(word));
        if (entry != entries_.end()) return Match{length, entry->second};
    }
    return std::nullopt;
}

MandarinCustomLexicon MandarinCustomLexicon::merged(const MandarinCustomLexicon& other) const {
    auto result = *this;
    for (const auto& [word, tokens] : other.entries_) result.entries_[word] = tokens;
    result.computeMaxKeyCharCount();
    return result;
}

MandarinCustomLexicon MandarinCustomLexicon::load(const std::filesystem::path& file) {
    const auto bytes = platform::readTextFile(file);
    if (!platform::unicode::isValidUtf8(bytes)) throw lexiconError("file is not valid UTF-8 at " + file.string());
    return parse(bytes);
}

MandarinCustomLexicon MandarinCustomLexicon::parse(std::string_view text) {
    std::map<std::string, std::vector<std::string>> entries;
    std::set<std::string> seen;  // NFC words already given
    std::size_t number = 0;
    for (const auto line : lines(text)) {
        ++number;
        auto characters = platform::unicode::graphemes(line);
        auto first = characters.begin();
        auto last = characters.end();
        while (first != last && isSpaceOrTab(*first)) ++first;
        while (last != first && isSpaceOrTab(*(last - 1))) --last;
        if (first == last || first->starts_with('#')) continue;

        std::vector<std::string> fields;
        std::string trimmed;
        bool inField = false;
        for (auto it = first; it != last; ++it) {
            trimmed += *it;
            if (platform::unicode::isWhiteSpace(firstScalar(*it))) {
                inField = false;
                continue;
            }
            if (!inField) fields.emplace_back();
            fields.back() += *it;
            inField = true;
        }
        if (fields.size() < 2) {
            throw lexiconError("line " + std::to_string(number) + " has no tokens: '" + trimmed + "'");
        }
        const auto key = nfcText(fields.front());
        if (seen.contains(key)) {
            throw lexiconError("duplicate word '" + fields.front() + "' on line " + std::to_string(number));
        }
        seen.insert(key);
        entries[fields.front()] = std::vector<std::string>(fields.begin() + 1, fields.end());
    }
    return MandarinCustomLexicon(entries);
}

}  // namespace kestrune::tts
