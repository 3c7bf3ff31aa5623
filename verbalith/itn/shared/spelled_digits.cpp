#include "verbalith/itn/shared/spelled_digits.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith::itn {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}


// Where the decimal mark of a written number stands (npos for none), or nothing when
// the word is no written number.
std::optional<std::size_t> decimalMarkOf(std::string_view word, const DigitSpeller& speller) {
    std::size_t mark = std::string_view::npos;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (isAsciiDigit(word[k])) continue;
        const bool decimal = (word[k] == '.' && !speller.pointWord.empty()) || (word[k] == ',' && !speller.commaWord.empty());
        if (!decimal || mark != std::string_view::npos) return std::nullopt;
        mark = k;
    }
    if (word.empty() || mark == 0 || mark + 1 == word.size()) return std::nullopt;
    return mark;
}

// The window with its numbers said in words, and those numbers' words.
struct Spelled {
    std::string text;
    std::vector<std::string> numbers;
};

// The currency the speaker said for the sign that opens a written number ("$3"), or
// nothing.
std::optional<std::string_view> currencyOf(std::string_view word, const DigitSpeller& speller) {
    std::size_t signEnd = 0;
    while (signEnd < word.size() && !isAsciiDigit(word[signEnd])) ++signEnd;
    if (speller.currencyOf == nullptr || signEnd == 0 || signEnd == word.size()) return std::nullopt;
    const std::string_view currency = speller.currencyOf(word.substr(0, signEnd));
    if (currency.empty()) return std::nullopt;
    return currency;
}

// "$3 million": the number in words, said before the scale word and the currency
// ("three million dollars"); nothing for another word.
std::optional<std::string> spellSigned(std::string_view word, std::string_view next, const DigitSpeller& speller) {
    if (!speller.isScale(lowercase(next)) || !currencyOf(word, speller)) return std::nullopt;
    std::size_t signEnd = 0;
    while (!isAsciiDigit(word[signEnd])) ++signEnd;
    return spell_written_number(word.substr(signEnd), speller);
}

std::optional<Spelled> spellWindow(std::string_view window, const DigitSpeller& speller) {
    if (!hasAsciiDigit(window)) return std::nullopt;
    std::vector<std::string_view> words = splitWords(window);
    Spelled out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out.text += ' ';
        std::optional<std::string> spoken;
        if (i + 1 < words.size() && speller.isScale(lowercase(words[i + 1]))) spoken = spell_written_number(words[i], speller);
        if (std::optional<std::string> number = !spoken && i + 1 < words.size() ? spellSigned(words[i], words[i + 1], speller)
                                                                               : std::nullopt) {
            out.text += *number + " " + std::string(words[i + 1]) + " " + std::string(*currencyOf(words[i], speller));
            out.numbers.push_back(std::move(*number));
            ++i;
            continue;
        }
        if (spoken) {
            out.text += *spoken;
            out.numbers.push_back(std::move(*spoken));
        } else {
            out.text += words[i];
        }
    }
    if (out.numbers.empty()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> spell_written_number(std::string_view word, const DigitSpeller& speller) {
    const std::optional<std::size_t> mark = decimalMarkOf(word, speller);
    if (!mark) return std::nullopt;
    const std::string_view whole = word.substr(0, *mark);
    constexpr std::size_t longestWhole = 3;  // below 1000
    if (whole.size() > longestWhole) return std::nullopt;
    std::string spoken = speller.belowThousand(std::stoi(std::string(whole)));
    if (*mark == std::string_view::npos) return spoken;
    spoken += ' ';
    spoken += word[*mark] == '.' ? speller.pointWord : speller.commaWord;
    for (const char digit : word.substr(*mark + 1)) spoken += " " + speller.belowThousand(digit - '0');
    return spoken;
}

std::optional<std::string> spell_digits_before_scale(std::string_view window, const DigitSpeller& speller) {
    std::optional<Spelled> spelled = spellWindow(window, speller);
    if (!spelled) return std::nullopt;
    return std::move(spelled->text);
}

void join_digits_before_scale(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs,
                              const DigitSpeller& speller) {
    for (WholeRun& run : runs) {
        const std::size_t k = run.begin;
        if (k == 0 || pretokens[k].prefix.empty() || !speller.isScale(lowercase(pretokens[k].text))) continue;
        // A number written in digits is no number word, so it is in no run yet. One too
        // long to be said joins too: its scale word is no number of its own.
        const std::string_view previous = pretokens[k - 1].text;
        if (decimalMarkOf(previous, speller) || spellSigned(previous, pretokens[k].text, speller)) run.begin = k - 1;
    }
}

std::optional<RankedResult> read_as_spoken(std::string_view window, const DigitSpeller& speller,
                                           const WindowChain& chain) {
    const std::optional<Spelled> spelled = spellWindow(window, speller);
    if (!spelled) return chain(window);
    std::optional<RankedResult> result = chain(spelled->text);
    if (!result) return std::nullopt;
    const std::string_view answer = trim(result->text);
    if (answer == spelled->text || lowercase(answer) == lowercase(window)) return std::nullopt;
    const std::string lowered = lowercase(answer);
    for (const std::string& number : spelled->numbers) {
        if (lowered.find(number) != std::string::npos) return std::nullopt;
    }
    return result;
}

}  // namespace verbalith::itn
