#include "verbalith/tn/en/serial.hpp"

#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/printf_conversion.hpp"

namespace verbalith::tn::en::serial {

namespace {

struct Symbol {
    std::string_view character;
    const char* word;
};

constexpr Symbol symbols[] = {
    {"#", "hash"}, {"$", "dollar"}, {"%", "percent"}, {"&", "and"}, {"*", "asterisk"}, {"+", "plus"},
    {"=", "equals"}, {"@", "at"}, {"\xC2\xA3", "pound"}, {"\xC2\xA5", "yen"}, {"\xE2\x82\xA9", "won"},
    {"\xE2\x82\xAC", "euro"},
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The symbol at the start of the text, if it is one.
const Symbol* symbolAt(std::string_view text) {
    for (const Symbol& symbol : symbols) {
        if (text.substr(0, symbol.character.size()) == symbol.character) return &symbol;
    }
    return nullptr;
}

std::optional<std::string> numberWords(std::string_view digits) {
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > static_cast<UInt128>(INT64_MAX)) return std::nullopt;
    return number_to_words(static_cast<std::int64_t>(*value));
}

std::optional<std::string> digitRun(std::string_view run, bool segmentHasLetters) {
    if (run.front() == '0') return spell_digits(run);
    if (!segmentHasLetters) return run.size() <= 4 ? numberWords(run) : spell_digits(run);
    if (run.size() <= 2) return numberWords(run);
    if (run.find_first_not_of('0', 1) == std::string_view::npos) return numberWords(run);
    return spell_digits(run);
}

bool render_segment(std::string_view segment, std::string& output) {
    bool letters = false;
    for (const char c : segment) letters = letters || isLetter(c);
    for (std::size_t i = 0; i < segment.size();) {
        std::string reading;
        if (isLetter(segment[i]) || isAsciiDigit(segment[i])) {
            const bool letterRun = isLetter(segment[i]);
            std::size_t end = i;
            while (end < segment.size() && (letterRun ? isLetter(segment[end]) : isAsciiDigit(segment[end]))) ++end;
            if (letterRun) {
                reading = std::string(segment.substr(i, end - i));
            } else {
                const std::optional<std::string> spoken = digitRun(segment.substr(i, end - i), letters);
                if (!spoken) return false;
                reading = *spoken;
            }
            i = end;
        } else if (const Symbol* symbol = symbolAt(segment.substr(i))) {
            reading = symbol->word;
            i += symbol->character.size();
        } else {
            return false;
        }
        if (!output.empty() && output.back() != '-' && output.back() != '/') output += ' ';
        output += reading;
    }
    return true;
}

}  // namespace

bool is_package_name(std::string_view word) {
    if (word.find('-') == std::string_view::npos) return false;
    bool glued = false, plain = false;
    for (std::size_t begin = 0; begin <= word.size();) {
        std::size_t end = word.find('-', begin);
        if (end == std::string_view::npos) end = word.size();
        const std::string_view piece = word.substr(begin, end - begin);
        if (piece.empty()) return false;
        bool digits = false;
        for (const char c : piece) {
            if (isAsciiDigit(c)) {
                digits = true;
            } else if (c < 'a' || c > 'z') {
                return false;
            }
        }
        glued = glued || (digits && !isAsciiDigit(piece.front()));
        plain = plain || (!digits && piece.size() > 1);
        begin = end + 1;
    }
    // A library's package names its soname's number after a hyphen ("libx11-6", "libidn2-0").
    const bool library = word.starts_with("lib") && word.find('-') > 3 && isAsciiDigit(word[word.find('-') - 1]);
    return glued && (plain || library);
}

bool is_option(std::string_view word) {
    const std::size_t dashes = word.starts_with("--") ? 2 : word.starts_with("-") ? 1 : 0;
    return dashes > 0 && word.size() > dashes && isLetter(word[dashes]);
}

bool is_setting(std::string_view word) {
    if (word.empty() || (!isLetter(word[0]) && word[0] != '_')) return false;
    std::size_t equals = 1;
    while (equals < word.size() && (isLetter(word[equals]) || isAsciiDigit(word[equals]) || word[equals] == '_')) ++equals;
    if (equals < 2 || equals + 1 >= word.size() || word[equals] != '=') return false;
    for (const char c : word.substr(equals + 1)) {
        if (!isLetter(c) && !isAsciiDigit(c) && std::string_view("_-+./:,@%").find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool is_hex_id_pair(std::string_view word) {
    const auto literal = [](std::string_view part) {
        if (part.size() < 3 || part[0] != '0' || part[1] != 'x') return false;
        for (const char c : part.substr(2)) {
            if (!isAsciiDigit(c) && !((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
        }
        return true;
    };
    const std::size_t colon = word.find(':');
    return colon != std::string_view::npos && literal(word.substr(0, colon)) && literal(word.substr(colon + 1));
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view s = trim(span);
    if (s.empty() || is_printf_conversion(s)) return std::nullopt;
    // A command line's option ("--socks5-hostname", "-O3", "--jobs=4") is left as written.
    if (is_option(s)) return std::nullopt;
    bool anyDigit = false;
    for (std::size_t i = 0; i < s.size();) {
        if (isLetter(s[i]) || isAsciiDigit(s[i]) || s[i] == '-' || s[i] == '/') {
            anyDigit = anyDigit || isAsciiDigit(s[i]);
            ++i;
        } else if (const Symbol* symbol = symbolAt(s.substr(i))) {
            i += symbol->character.size();
        } else {
            return std::nullopt;
        }
    }
    // So is a setting ("CFLAGS=-O3"), here a word of letters, digits and marks alone.
    if (!anyDigit || is_package_name(s) || is_setting(s)) return std::nullopt;
    // "A1", "AB2", "XYZ0" are no codes.
    if (s.size() > 1 && s.back() >= '0' && s.back() <= '2' &&
        s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == s.size() - 1) {
        return std::nullopt;
    }
    const std::size_t slash = s.find('/');
    if (slash != std::string_view::npos && slash > 0 && slash + 2 == s.size() && isLetter(s.back()) &&
        isAsciiDigits(s.substr(0, slash))) {
        const std::optional<std::string> rate = numberWords(s.substr(0, slash));
        if (!rate) return std::nullopt;
        return *rate + " per " + static_cast<char>(s.back() >= 'a' ? s.back() - 'a' + 'A' : s.back());
    }
    std::string output;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != '-' && s[i] != '/') continue;
        if (!render_segment(s.substr(begin, i - begin), output)) return std::nullopt;
        if (i < s.size()) output += s[i];
        begin = i + 1;
    }
    if (output == s) return std::nullopt;
    return output;
}

}  // namespace verbalith::tn::en::serial
