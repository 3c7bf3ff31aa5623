#include "verbalith/itn/en/hex_number.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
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

}  // namespace verbalith::itn::en::hex_number
