#include "verbalith/itn/en/hex_number.hpp"

#include <algorithm>
#include <span>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::hex_number {

namespace {

constexpr std::string_view digitWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// The digit a word says: a digit's word, or a letter a to f as written.
std::optional<char> hexDigit(std::string_view word) {
    if (word.size() == 1) {
        const char c = word[0];
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return c;
        return std::nullopt;
    }
    for (std::size_t d = 0; d < std::size(digitWords); ++d) {
        if (word == digitWords[d]) return static_cast<char>('0' + d);
    }
    return std::nullopt;
}

constexpr std::size_t longestLiteral = 16;

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::vector<std::string_view> words = splitWords(trim(span));
    if (words.size() < 3 || words.size() > 2 + longestLiteral || words[0] != "zero" || words[1] != "x") return std::nullopt;
    std::string literal = "0x";
    for (std::size_t k = 2; k < words.size(); ++k) {
        const std::optional<char> digit = hexDigit(words[k]);
        if (!digit) return std::nullopt;
        literal += *digit;
    }
    return literal;
}

void join_hex_numbers(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k + 2 < pretokens.size(); ++k) {
        if (pretokens[k].text != "zero" || pretokens[k + 1].text != "x" || pretokens[k + 1].prefix.empty()) continue;
        std::size_t end = k + 2;
        while (end < pretokens.size() && end - k - 2 < longestLiteral && !pretokens[end].prefix.empty() &&
               hexDigit(pretokens[end].text)) {
            ++end;
        }
        if (end == k + 2) continue;
        claim_run(runs, k, end);
        k = end - 1;
    }
}

namespace {

constexpr std::size_t shortestCodePoint = 4, longestCodePoint = 6;

bool isHexLetter(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The digits of a code point said in `words` from `from` on, added to `digits`; the
// index of the first word they leave. A piece is a hexadecimal letter, a group of them
// in capitals ("FEFF"; in small letters they are words: "face", "bead"), or a run of
// number words, digit by digit or read as one number ("one F six hundred" is 1F600).
// No piece that would make the code point too long is taken, and after four digits
// a lone "a" before a word is the article ("U plus two zero zero nine a thin space").
std::size_t readCodePoint(std::span<const std::string_view> words, std::size_t from, std::string& digits) {
    std::size_t k = from;
    while (k < words.size()) {
        const std::string_view word = words[k];
        std::string piece;
        std::size_t next = k + 1;
        if (word.size() == 1 && isHexLetter(word[0])) {
            if ((word[0] == 'a' || word[0] == 'A') && digits.size() >= shortestCodePoint && k + 1 < words.size()) {
                std::string after;
                if (readCodePoint(words.subspan(k + 1, 1), 0, after) == 0) break;
            }
            piece = word;
        } else if (word.size() <= longestCodePoint && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'F'; })) {
            piece = word;
        } else {
            bool digitByDigit = true;
            while (next - 1 < words.size() && find_number_word(words[next - 1])) {
                digitByDigit = digitByDigit && cardinal::single_digit_char(words[next - 1]);
                ++next;
            }
            --next;
            if (next == k) break;
            if (digitByDigit) {
                for (std::size_t j = k; j < next; ++j) piece += *cardinal::single_digit_char(words[j]);
            } else {
                std::string said(words[k]);
                for (std::size_t j = k + 1; j < next; ++j) (said += ' ') += words[j];
                const std::optional<Int128> value = cardinal::words_to_number(said);
                if (!value) break;
                piece = decimalString(*value);
            }
        }
        if (digits.size() + piece.size() > longestCodePoint) break;
        digits += piece;
        k = next;
    }
    return k;
}

}  // namespace

std::optional<std::string> parse_code_point(std::string_view span) {
    std::string_view said = trim(span);
    // The grammar route keeps the sign: "U+zero zero a zero".
    const bool sign = said.starts_with("U+");
    if (!sign && !said.starts_with("U plus ")) return std::nullopt;
    if (sign) said.remove_prefix(2);
    const std::vector<std::string_view> words = splitWords(said);
    const std::size_t first = sign ? 0 : 2;
    if (words.size() <= first || (!sign && (words[0] != "U" || words[1] != "plus"))) return std::nullopt;
    std::string digits;
    if (readCodePoint(words, first, digits) != words.size() || digits.size() < shortestCodePoint) return std::nullopt;
    return "U+" + digits;
}

void join_code_points(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        // "U plus two ...", or "U+two ..." as the grammar route keeps the sign.
        const std::string_view text = pretokens[k].text;
        const bool sign = text.size() > 2 && text.starts_with("U+");
        if (!sign && (text != "U" || pretokens[k + 1].text != "plus" || pretokens[k + 1].prefix.empty())) continue;
        const std::size_t first = sign ? k + 1 : k + 2;
        // The words up to the next mark glued to one, at most one per digit.
        std::vector<std::string_view> words;
        if (sign) words.push_back(text.substr(2));
        for (std::size_t j = first; j < pretokens.size() && words.size() < 2 * longestCodePoint && !pretokens[j].prefix.empty(); ++j) {
            words.push_back(pretokens[j].text);
        }
        std::string digits;
        const std::size_t taken = readCodePoint(words, 0, digits);
        if (digits.size() < shortestCodePoint) continue;
        const std::size_t end = first + taken - (sign ? 1 : 0);
        claim_run(runs, k, end);
        k = end - 1;
    }
}

}  // namespace verbalith::itn::en::hex_number
