#include "tarvenic/tokenizers/basic_tokenizer.hpp"

#include <algorithm>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/tokenizers/character_classes.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

namespace {

bool isPunctuation(std::string_view character) {
    const char32_t c = firstCodePoint(character);
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) return true;
    return unicode::isPunctuation(c);
}

}  // namespace

const std::vector<std::string>& BasicTokenizer::neverSplit() {
    static const std::vector<std::string> words = {"[UNK]", "[SEP]", "[PAD]", "[CLS]", "[MASK]"};
    return words;
}

std::vector<std::string> BasicTokenizer::tokenize(std::string_view text) const {
    const std::string folded = doLowerCase_ ? unicode::foldDiacritics(text) : std::string(text);
    std::vector<std::string> parts;
    std::string current;
    for (const auto character : unicode::graphemes(folded)) {
        if (isSeparator(character)) {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.append(character);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));

    std::vector<std::string> words;
    for (const auto& part : parts) {
        const auto& special = neverSplit();
        if (std::find(special.begin(), special.end(), part) != special.end()) {
            words.push_back(part);
            continue;
        }
        const std::string cased = doLowerCase_ ? unicode::lowercased(part) : part;
        std::string word;
        for (const auto character : unicode::graphemes(cased)) {
            if (isPunctuation(character)) {
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
                words.emplace_back(character);
            } else {
                word.append(character);
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

}  // namespace tarvenic::tokenizers
