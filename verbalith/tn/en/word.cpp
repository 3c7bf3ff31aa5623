#include "verbalith/tn/en/word.hpp"

#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/serial.hpp"
#include "verbalith/tn/shared/printf_conversion.hpp"

namespace verbalith::tn::en::word {

namespace {

struct Symbol {
    char32_t character;
    const char* word;
};

constexpr Symbol symbols[] = {
    {U'#', "hash"},      {U'$', "dollar"},       {U'%', "percent"},  {U'&', "and"},       {U'*', "asterisk"},
    {U'+', "plus"},      {U'/', "slash"},        {U'=', "equal sign"}, {U'@', "at"},      {U'^', "circumflex"},
    {U'_', "underscore"}, {U'|', "vertical bar"}, {U'~', "tilde"},    {U'\u00A3', "pound"}, {U'\u00A5', "yen"},
    {U'\u00A7', "section"}, {U'\u00A9', "copyright"}, {U'\u00AE', "registered trademark"}, {U'\u00B0', "degree"},
    {U'\u00BA', "degree"}, {U'\u20A9', "won"},  {U'\u20AC', "euro"},   {U'\u2122', "trademark"},
};

const char* symbolWord(char32_t c) {
    for (const Symbol& symbol : symbols) {
        if (symbol.character == c) return symbol.word;
    }
    return nullptr;
}

bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool joinsWordsByUnderscores(std::string_view word) {
    if (word.size() < 3 || word.front() == '_' || word.back() == '_' || word.find('_') == std::string_view::npos) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '_' ? word[i - 1] == '_' : !isLetter(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool marksTrademark(std::string_view word) {
    for (const std::string_view sign : {std::string_view("\u2122"), std::string_view("\u00AE")}) {
        if (word.size() > sign.size() && word.ends_with(sign) && isLetter(static_cast<unsigned char>(word[word.size() - sign.size() - 1])))
            return word.substr(0, word.size() - sign.size()).find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
    }
    return false;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view s = trim(span);
    // A space inside is a second word: most windows of a sentence end here, undecoded.
    if (s.empty() || s.find(' ') != std::string_view::npos || countWords(s) != 1 || equalsIgnoringAsciiCase(s, "and/or") ||
        is_printf_conversion(s)) {
        return std::nullopt;
    }
    // A name whose words underscores join ("first_non_empty", "MAX_SIZE") is one name, kept
    // as written as the grammar route keeps it; with digits inside it is read mark by mark.
    // So is a name with its trademark's sign ("Excel™", "Word®"), which nobody says.
    if (joinsWordsByUnderscores(s) || marksTrademark(s)) return std::nullopt;
    std::vector<std::string> pieces;
    bool symbol = false, letters = false, digits = false, lowerCase = false, failed = false;
    enum class Run { none, letters, digits } run = Run::none;
    forEachCharacter(s, [&](std::size_t begin, std::size_t end, char32_t c) {
        if (failed) return;
        const std::string_view character = s.substr(begin, end - begin);
        if (isLetter(c)) {
            lowerCase = lowerCase || (c >= U'a' && c <= U'z');
            letters = true;
            if (run == Run::letters) {
                pieces.back() += character;
            } else {
                pieces.emplace_back(character);
            }
            run = Run::letters;
        } else if (isDigit(c)) {
            digits = true;
            if (run == Run::digits) {
                pieces.back() += " " + spell_digits(character);
            } else {
                pieces.push_back(spell_digits(character));
            }
            run = Run::digits;
        } else if (const char* word = symbolWord(c)) {
            symbol = true;
            pieces.emplace_back(word);
            run = Run::none;
        } else {
            failed = true;
        }
    });
    if (failed || !(symbol || (letters && digits && lowerCase))) return std::nullopt;
    // A setting ("_TIME_BITS=64") is a command line's or a file's text, left as written.
    if (symbol && serial::is_setting(s)) return std::nullopt;
    // Layout marks alone ("***", "/*", "|", "=="), not words to say.
    if (!letters && !digits && s.find_first_not_of("*/|_=~^") == std::string_view::npos) return std::nullopt;
    std::string out;
    for (const std::string& piece : pieces) {
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

}  // namespace verbalith::tn::en::word
