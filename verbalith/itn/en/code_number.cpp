#include "verbalith/itn/en/code_number.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/spelled_code.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::code_number {

namespace {

// A macro's variable: its type's letters in lower case, then its name capitalised
// ("oStudent", "sDir", "ppMth", an example's "myDoc"). A name with a capital after the
// first ("iOS", "macOS") is no variable's, nor one that opens on a longer word
// ("theNum", "lastValue"): Scheme and LilyPond write such a name apart from the value
// after it ("(theNum 10)", "\bendStartLevel 2").
bool isVariable(std::string_view word) {
    constexpr std::size_t longestTypePrefix = 2;
    std::size_t i = 0;
    while (i < word.size() && isAsciiLower(word[i])) ++i;
    if (i == 0 || i > longestTypePrefix || i + 1 >= word.size() || !isAsciiUpper(word[i]) || !isAsciiLower(word[i + 1])) return false;
    return std::all_of(word.begin() + static_cast<std::ptrdiff_t>(i), word.end(), [](char c) { return isAsciiLower(c) || isAsciiUpper(c); });
}

// A cell's column or a key: one capital, not the pronoun "I". A small letter before a
// number is as often a variable set to it in code ("(define b 5)").
bool isLetter(std::string_view word) {
    return word.size() == 1 && isAsciiUpper(word[0]) && word != "I";
}

// The last key of a chord kept glued ("Ctrl+Shift+F"): a function key's letter.
bool isChordKey(std::string_view word) {
    const std::size_t plus = word.rfind('+');
    return plus != std::string_view::npos && plus > 0 && plus + 2 == word.size() && isAsciiUpper(word.back());
}

// An amount said after the number ("B four dollars"): the grammar route reads a cell's
// absolute row ("$B$4") as money, which the money pass writes back.
bool isAmountWord(std::string_view word) {
    const std::string_view letters = word.substr(0, word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"));
    return letters == "dollar" || letters == "dollars";
}

// A modifier key a help text writes glued to a digit key ("Ctrl1", "Alt2").
bool isModifierKey(std::string_view word) {
    return word == "Ctrl" || word == "Alt";
}

bool isHead(std::string_view word) {
    return isLetter(word) || isVariable(word) || isChordKey(word) || isModifierKey(word);
}

// A chord's last key with a number is a function key, "F1" to "F24".
bool isFunctionKeyNumber(std::string_view digits) {
    constexpr int lastFunctionKey = 24;
    return digits.size() <= 2 && std::stoi(std::string(digits)) <= lastFunctionKey;
}

// A cell's row, a key's number and a counter have up to three digits ("JIS X 4081" is a
// standard's number); digits said with a leading zero are no such number.
constexpr std::size_t longestNumber = 3;

std::optional<std::string> codeNumber(std::string_view said, std::size_t longest = longestNumber) {
    if (said.starts_with("zero ")) return std::nullopt;
    std::optional<std::string> digits = spoken_numbers::write_whole_number(said);
    if (!digits || digits->size() > longest) return std::nullopt;
    return digits;
}

// "two D" to "four D": a drawing's or a printer's dimensions.
bool isDimensions(std::string_view digits) {
    return digits == "2" || digits == "3" || digits == "4";
}

// A score's octave mark, its interval said before its letters ("eight va", "fifteen ma",
// "twenty two mb"): written as the one sign it is ("8va", "15ma", "22mb").
bool isOctaveLetters(std::string_view word) {
    return word == "va" || word == "vb" || word == "ma" || word == "mb";
}

bool isOctaveMark(std::string_view digits, std::string_view letters) {
    if (letters[0] == 'v') return digits == "8";
    return digits == "15" || digits == "22";
}

// A function's or an array's name before its bracket ("Join two(", "Label one[",
// "GCD_EXCEL two thousand three("): a name of letters, digits, underscores and dots, not
// a word of a sum said aloud ("and six(add nine)") nor a mark said inside a name, whose
// own pass joins the number to it ("http underscore error underscore three zero one()").
bool isNameBeforeBracket(std::string_view word) {
    if (word.empty() || !(isAsciiLower(word[0]) || isAsciiUpper(word[0]))) return false;
    for (const std::string_view joining : {"and", "or", "plus", "minus", "times", "over", "by", "of", "to", "underscore", "dot", "dash", "hyphen", "slash"}) {
        if (word == joining) return false;
    }
    return std::all_of(word.begin(), word.end(), [](char c) { return isAsciiLower(c) || isAsciiUpper(c) || (c >= '0' && c <= '9') || c == '_' || c == '.'; });
}

// A year's digits end a function's name too ("GCD_EXCEL2003(").
constexpr std::size_t longestNumberBeforeBracket = 4;

// A name and the number said before the bracket glued to it, as prose never writes a
// number; the bracket stays after the number written.
std::optional<std::string> nameBeforeBracket(std::string_view span) {
    const char bracket = span.back();
    const std::size_t space = span.find(' ');
    if (space == std::string_view::npos || !isNameBeforeBracket(span.substr(0, space))) return std::nullopt;
    const std::optional<std::string> digits = codeNumber(span.substr(space + 1, span.size() - space - 2), longestNumberBeforeBracket);
    if (!digits) return std::nullopt;
    return std::string(span.substr(0, space)) + *digits + bracket;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (!trimmed.empty() && (trimmed.back() == '(' || trimmed.back() == '[')) return nameBeforeBracket(trimmed);
    // A range of cells ("A one:E five").
    if (const std::size_t colon = trimmed.find(':'); colon != std::string_view::npos) {
        const std::optional<std::string> first = parse(trimmed.substr(0, colon));
        const std::optional<std::string> last = first ? parse(trimmed.substr(colon + 1)) : std::nullopt;
        if (!last || !isLetter(trimmed.substr(0, 1)) || !isLetter(trimmed.substr(colon + 1, 1))) return std::nullopt;
        return *first + ":" + *last;
    }
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    if (trimmed.ends_with(" D")) {
        const std::optional<std::string> digits = codeNumber(trimmed.substr(0, trimmed.size() - 2));
        if (digits && isDimensions(*digits)) return *digits + "D";
        return std::nullopt;
    }
    const std::size_t lastSpace = trimmed.rfind(' ');
    if (const std::string_view letters = trimmed.substr(lastSpace + 1); isOctaveLetters(letters)) {
        const std::optional<std::string> digits = codeNumber(trimmed.substr(0, lastSpace));
        if (digits && isOctaveMark(*digits, letters)) return *digits + std::string(letters);
        return std::nullopt;
    }
    const std::string_view head = trimmed.substr(0, space);
    if (!isHead(head)) return std::nullopt;
    // "M one hundred and one": the written-to-spoken side says "and" only in a number
    // spaced from the capital ("M 101"); glued, its digits are said one by one ("M one
    // zero one") or without it ("B two hundred").
    if (isLetter(head) && trimmed.find(" and ") != std::string_view::npos) return std::nullopt;
    const std::optional<std::string> digits = codeNumber(trimmed.substr(space + 1));
    if (!digits || (isChordKey(head) && !isFunctionKeyNumber(*digits)) || (isModifierKey(head) && digits->size() != 1)) return std::nullopt;
    return std::string(head) + *digits;
}

void join_code_numbers(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto isNumber = [&](std::size_t k) {
        const char first = pretokens[k].text.front();
        return first >= '0' && first <= '9';
    };
    const auto span = [&](std::size_t begin, std::size_t end) {
        std::string text = pretokens[begin].text;
        for (std::size_t j = begin + 1; j < end; ++j) text += pretokens[j].prefix + pretokens[j].text;
        return text;
    };
    // A word of its own, or one after an opening bracket or quote ("(C one:D two)"); not
    // the end of a word cut at an apostrophe ("don't").
    const auto wholeWord = [&](std::size_t k) {
        if (k == 0 || !pretokens[k].prefix.empty()) return true;
        const std::string& previous = pretokens[k - 1].text;
        return previous == "(" || previous == "[" || previous == "{" || previous == "\"";
    };
    std::vector<WholeRun> claims;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const WholeRun run = runs[r];
        const std::size_t previousEnd = r > 0 ? runs[r - 1].end : 0;
        const std::size_t nextBegin = r + 1 < runs.size() ? runs[r + 1].begin : pretokens.size();
        // A range's first cell and its colon before the number ("A one:E five"), glued
        // in one pretoken with the second cell's column.
        if (run.begin >= previousEnd + 2 && !pretokens[run.begin].prefix.empty() && !pretokens[run.begin - 1].prefix.empty()) {
            const std::string_view middle = pretokens[run.begin - 1].text;
            const std::size_t colon = middle.find(':');
            if (colon != std::string_view::npos && colon + 2 == middle.size() && isLetter(pretokens[run.begin - 2].text) && wholeWord(run.begin - 2) &&
                !spelled_code::number_goes_on(pretokens, run.end) && parse(span(run.begin - 2, run.end))) {
                claims.push_back({run.begin - 2, run.end});
                continue;
            }
        }
        // The head before the number, free of any run and with no number before it.
        if (run.begin > previousEnd && !pretokens[run.begin].prefix.empty()) {
            const std::size_t k = run.begin - 1;
            const std::string_view head = pretokens[k].text;
            const bool afterNumber = k > 0 && (previousEnd == k || isNumber(k - 1));
            const bool opensSentence = k == 0 || (pretokens[k - 1].text.size() == 1 && std::string_view(".!?").find(pretokens[k - 1].text[0]) != std::string_view::npos);
            // A key after "plus" is a chord's, whose own pass writes it; a letter after
            // "percent" a session's label ("percent i one").
            const bool afterWord = k > 0 && (pretokens[k - 1].text == "plus" || pretokens[k - 1].text == "percent");
            const bool amount = run.end < pretokens.size() && isAmountWord(pretokens[run.end].text);
            if (isHead(head) && wholeWord(k) && !afterNumber && !afterWord && !amount && !(head == "A" && opensSentence) &&
                !spelled_code::number_goes_on(pretokens, run.end) && parse(span(k, run.end))) {
                claims.push_back({k, run.end});
                continue;
            }
        }
        // A name before the number and a bracket glued after it ("Join two()"), unless
        // the bracket holds a section's letter ("IRS five oh one(c)"), which a name
        // joined by its underscore never is ("FLOOR underscore PRECISE two(x)"). An
        // optional argument's bracket ("[;") tells nothing: a function's syntax writes
        // its placeholder spaced ("String 1[; String 2]") as often as glued.
        const auto holdsSection = [&](std::size_t open) {
            if (open + 2 >= pretokens.size() || pretokens[open + 2].text != ")" || pretokens[open + 1].text.size() > 3) return false;
            const std::string& inside = pretokens[open + 1].text;
            return std::all_of(inside.begin(), inside.end(), isAsciiLower) && !(run.begin >= 2 && pretokens[run.begin - 2].text == "underscore");
        };
        if (run.begin > previousEnd && !pretokens[run.begin].prefix.empty() && run.end < nextBegin && pretokens[run.end].prefix.empty() &&
            (pretokens[run.end].text == "(" || pretokens[run.end].text == "[") && !holdsSection(run.end) &&
            !(pretokens[run.end].text == "[" && run.end + 1 < pretokens.size() && pretokens[run.end + 1].prefix.empty() && pretokens[run.end + 1].text == ";") &&
            parse(span(run.begin - 1, run.end + 1))) {
            claims.push_back({run.begin - 1, run.end + 1});
            continue;
        }
        // An octave mark's letters end its number, in a list too ("eight va, fifteen ma").
        const bool octave = run.end < nextBegin && isOctaveLetters(pretokens[run.end].text);
        if (run.end < nextBegin && (pretokens[run.end].text == "D" || octave) && !pretokens[run.end].prefix.empty() &&
            (octave || !spelled_code::number_goes_on(pretokens, run.end + 1)) &&
            parse(span(run.begin, run.end + 1))) {
            claims.push_back({run.begin, run.end + 1});
        }
    }
    for (const WholeRun& claim : claims) claim_run(runs, claim.begin, claim.end);
}

}  // namespace verbalith::itn::en::code_number
