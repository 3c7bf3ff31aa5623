#include "verbalith/itn/en/reference_number.hpp"

#include <algorithm>
#include <cctype>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/telephone.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::reference_number {

namespace {

bool isIn(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool namesReference(std::string_view lowered) {
    static constexpr std::string_view words[] = {"number", "code", "pin", "id"};
    return isIn(words, lowered);
}

// The words before "number" that make a telephone number of it.
bool namesTelephone(std::string_view lowered) {
    static constexpr std::string_view words[] = {"phone", "telephone", "mobile", "cell", "fax", "contact"};
    return isIn(words, lowered);
}

// A vulnerability's identifier has one fixed form, CVE-YYYY-NNNN with four or more
// digits at the end; read aloud its dashes are pauses ("CVE two zero two four, one
// two three four"), which the digit groups write back as "2024-1234".
std::optional<std::string> parseVulnerability(std::string_view word, std::string_view rest) {
    const std::optional<std::string> groups = telephone::parse_in_sentence(rest);
    if (!groups) return std::nullopt;
    constexpr std::size_t yearDigits = 4, fewestSequenceDigits = 4;
    const std::string& g = *groups;
    if (g.size() < yearDigits + 1 + fewestSequenceDigits || g[yearDigits] != '-') return std::nullopt;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (i != yearDigits && (g[i] < '0' || g[i] > '9')) return std::nullopt;
    }
    return std::string(word) + "-" + g;
}

bool namesVulnerability(std::string_view word) {
    return equalsIgnoringAsciiCase(word, "cve");
}

// The tags before a list of bugs an upload closes: Debian's and Launchpad's.
bool tagsBugList(std::string_view word) {
    return equalsIgnoringAsciiCase(word, "closes") || equalsIgnoringAsciiCase(word, "fixes") || equalsIgnoringAsciiCase(word, "lp");
}

// A bug's number: digits said one by one as they stand, or one number said in order.
std::optional<std::string> bugNumber(std::string_view said) {
    const std::vector<std::string_view> words = splitWords(said);
    if (words.empty()) return std::nullopt;
    std::string digits;
    for (const std::string_view word : words) {
        const std::optional<char> digit = cardinal::single_digit_char(asciiLowercase(word));
        if (!digit) break;
        digits += *digit;
    }
    if (digits.size() == words.size()) return digits;
    return spoken_numbers::write_whole_number(said);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::vector<std::string_view> words = splitWords(trimmed);
    if (words.size() > 1 && namesVulnerability(words[0])) {
        return parseVulnerability(words[0], trim(trimmed.substr(words[0].size())));
    }
    constexpr std::size_t fewestDigits = 3;
    if (words.size() < fewestDigits + 1 || !namesReference(asciiLowercase(words[0]))) return std::nullopt;
    // "number is four five six"
    const std::size_t first = asciiLowercase(words[1]) == "is" ? 2 : 1;
    if (words.size() < first + fewestDigits) return std::nullopt;
    std::string digits;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string word = asciiLowercase(words[i]);
        const std::optional<char> digit = word == "oh" ? std::optional<char>('0') : cardinal::single_digit_char(word);
        if (!digit) return std::nullopt;
        digits += *digit;
    }
    return joinWords(words, 0, first) + " " + digits;
}

std::optional<std::string> parse_bug_closer(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos || !tagsBugList(trimmed.substr(0, colon))) return std::nullopt;
    std::string out(trimmed.substr(0, colon + 1));
    for (std::size_t begin = colon + 1; begin <= trimmed.size();) {
        const std::size_t comma = std::min(trimmed.find(',', begin), trimmed.size());
        const std::string_view item = trim(trimmed.substr(begin, comma - begin));
        if (item.size() < 7 || !equalsIgnoringAsciiCase(item.substr(0, 7), "number ")) return std::nullopt;
        const std::optional<std::string> number = bugNumber(item.substr(7));
        if (!number) return std::nullopt;
        out += (begin == colon + 1 ? " #" : ", #") + *number;
        begin = comma + 1;
    }
    return out;
}

void join_bug_closers(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const std::size_t n = pretokens.size();
    const auto isNumberWord = [&](std::size_t k) { return k < n && !pretokens[k].prefix.empty() && equalsIgnoringAsciiCase(pretokens[k].text, "number"); };
    const auto isMark = [&](std::size_t k, std::string_view mark) { return k < n && pretokens[k].prefix.empty() && pretokens[k].text == mark; };
    for (std::size_t tag = 0; tag + 3 < n; ++tag) {
        if (!isMark(tag + 1, ":") || !tagsBugList(pretokens[tag].text)) continue;
        // The number after each "number" is a run of its own, or one that took the word in.
        const auto runAfter = [&](std::size_t word) -> std::size_t {
            for (const WholeRun& run : runs) {
                if (run.begin == word || run.begin == word + 1) return run.end;
            }
            return 0;
        };
        std::size_t end = 0;
        for (std::size_t word = tag + 2; isNumberWord(word);) {
            const std::size_t runEnd = runAfter(word);
            if (runEnd == 0) break;
            end = runEnd;
            if (!isMark(end, ",")) break;
            word = end + 1;
        }
        if (end == 0) continue;
        std::string span = pretokens[tag].text;
        for (std::size_t k = tag + 1; k < end; ++k) span += pretokens[k].prefix + pretokens[k].text;
        if (!parse_bug_closer(span)) continue;
        claim_run(runs, tag, end);
        tag = end - 1;
    }
}

namespace {

// The name of a table's column before a colon: letters only ("V", "I"), no number word.
// A table's cell may open with its bar ("│V:zero,").
bool isLabel(std::string_view head) {
    std::size_t begin = head.size();
    while (begin > 0 && std::isalpha(static_cast<unsigned char>(head[begin - 1]))) --begin;
    if (begin == head.size() || (begin > 0 && std::isdigit(static_cast<unsigned char>(head[begin - 1])))) return false;
    return !spoken_numbers::number_rules().isNumberWord(asciiLowercase(head.substr(begin)));
}

// What a "+" glued to a number word follows: nothing ("+zero three", an offset) or a
// name or number ("k+one", "gtk+three"), not another mark ("C++").
bool gluesPlus(std::string_view head) {
    if (head.empty()) return true;
    const char last = head.back();
    return std::isalnum(static_cast<unsigned char>(last)) || last == '_';
}

// What a hyphen glued to a number word follows in a package's or a program's name
// ("gcc-eleven", "llvm-toolchain-fifteen", as "gcc-11" is read): a word of two letters
// or more that is no number word, nor one of the words prose glues a number to
// ("off-by-one", "no-one", "high-five", "top-ten"); or a term's lone letter ("n-one").
bool gluesHyphen(std::string_view head) {
    // The name's last part counts: a locale's "en_US.UTF-eight" is "en_US.UTF-8".
    const std::size_t cut = head.find_last_of("-/._");
    const std::string_view written = head.substr(cut == std::string_view::npos ? 0 : cut + 1);
    // A name in capitals is a code's prefix, a single letter too ("TO-92", "X-15"); only a
    // word in small letters can be prose.
    const bool capitals = !written.empty() && std::all_of(written.begin(), written.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }) &&
                          std::isalpha(static_cast<unsigned char>(written[0])) && written != "I";
    const std::string word = asciiLowercase(written);
    if (capitals) return true;
    // A lone small letter is a term's ("n-1", "k-2"), not the article "a".
    if (word.size() == 1 && word[0] >= 'b' && word[0] <= 'z' && written[0] >= 'a') return true;
    if (word.size() < 2 || !std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) ||
        !std::any_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
        return false;
    }
    if (spoken_numbers::number_rules().isNumberWord(word)) return false;
    for (const std::string_view prose : {"by", "of", "no", "to", "in", "on", "at", "or", "and", "an", "the", "for", "high", "low",
                                         "top", "big", "all", "any", "every", "some", "each", "catch", "formula", "number",
                                         "day", "face", "square", "first", "last", "page", "chapter", "part", "type", "class",
                                         "non", "near", "sub", "semi", "multi", "mid"}) {
        if (word == prose) return false;
    }
    return true;
}

bool gluesNumberAfter(std::string_view head, char mark) {
    if (mark == '+') return gluesPlus(head);
    if (mark == '-') return gluesHyphen(head);
    return !head.empty();
}

bool isOnesWord(std::string_view word) {
    for (const std::string_view ones : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}) {
        if (word == ones) return true;
    }
    return false;
}

bool isTensWord(std::string_view word) {
    for (const std::string_view tens : {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"}) {
        if (word == tens) return true;
    }
    return false;
}

bool isScaleWord(std::string_view word) {
    for (const std::string_view scale : {"hundred", "thousand", "million", "billion", "trillion"}) {
        if (word == scale) return true;
    }
    return false;
}

std::string_view lastWordOf(std::string_view text) {
    const std::size_t space = text.rfind(' ');
    return space == std::string_view::npos ? text : text.substr(space + 1);
}

// The compounds in which "one" means "single" rather than counting.
bool isOneWordCompound(std::string_view after) {
    for (const std::string_view word : {"time", "off", "offs", "way", "liner", "liners", "shot", "stop", "sided", "size",
                                        "piece", "on-one", "to-one", "of-a-kind", "man", "woman", "person", "handed"}) {
        if (after == word) return true;
    }
    return false;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> split_after_slash(std::string_view run) {
    const std::string_view trimmed = trim(run);
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view first = trimmed.substr(0, space);
    // A colon glues a number word as a slash does (a table's "I:four hundred", "I:400"),
    // and so does a plus after a name or alone ("+zero three", "+03").
    const std::size_t slash = first.find_last_of("/:+-");
    if (slash == std::string_view::npos || slash + 1 == first.size()) return std::nullopt;
    if (!gluesNumberAfter(first.substr(0, slash), first[slash])) return std::nullopt;
    const std::string_view tail = first.substr(slash + 1);
    if (!spoken_numbers::number_rules().isNumberWord(asciiLowercase(tail))) return std::nullopt;
    return std::pair{std::string(first.substr(0, slash + 1)), std::string(tail) + std::string(trimmed.substr(space))};
}

std::optional<std::pair<std::string, std::string>> split_before_slash(std::string_view run) {
    const std::string_view trimmed = trim(run);
    const std::size_t space = trimmed.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view last = trimmed.substr(space + 1);
    // A hyphen glues a number word to the word it describes as a slash does ("thirty
    // two-bit", as "32-bit" is read), but not to a number ("twenty-one", "forty nine-fifty").
    const std::size_t slash = last.find_first_of("/-");
    // A slash may end the word: a folder's name ("lib thirty two/", as "lib32/" is read).
    if (slash == std::string_view::npos || slash == 0 || (slash + 1 == last.size() && last[slash] != '/')) return std::nullopt;
    const std::string_view head = last.substr(0, slash);
    if (!spoken_numbers::number_rules().isNumberWord(asciiLowercase(head))) return std::nullopt;
    if (last[slash] == '-' && isOnesWord(asciiLowercase(head)) && isScaleWord(asciiLowercase(lastWordOf(trimmed.substr(0, space))))) {
        // After a scale word a ones word glued to a noun starts a word of its own:
        // "nine million six-packs" are 9 million six-packs, not 9000006-packs.
        return std::nullopt;
    }
    if (last[slash] == '-') {
        const std::string_view after = last.substr(slash + 1);
        const std::string_view word = after.substr(0, after.find_first_of("-/"));
        if (word.empty() || spoken_numbers::number_rules().isNumberWord(asciiLowercase(word))) return std::nullopt;
        // "one-time", "one-way" are words of their own: "twenty one-time fees" are 20
        // such fees far more often than "21-time" ones.
        if (asciiLowercase(head) == "one" && isOneWordCompound(asciiLowercase(after))) return std::nullopt;
    }
    return std::pair{std::string(trimmed.substr(0, space + 1)) + std::string(head), std::string(last.substr(slash))};
}

void join_before_slash(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::size_t k = runs[r].end;
        if (k >= pretokens.size() || pretokens[k].prefix.empty()) continue;
        // "nine hundred and fifteen/gt": the "and" before the glued word is the number's.
        const bool joined = asciiLowercase(pretokens[k].text) == "and" && k + 1 < pretokens.size() &&
                            !pretokens[k + 1].prefix.empty() && isScaleWord(asciiLowercase(pretokens[k - 1].text));
        if (joined) ++k;
        if (r + 1 < runs.size() && runs[r + 1].begin <= k) continue;
        if (pretokens[k].text.find_first_of("/-") == std::string::npos) continue;
        if (split_before_slash(pretokens[k - 1].text + " " + pretokens[k].text)) runs[r].end = k + 1;
    }
}

void join_after_slash(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t k = runs[r].begin;
        if (k == 0 || pretokens[k].prefix.empty() || (r > 0 && runs[r - 1].end >= k)) continue;
        if (pretokens[k - 1].text.find_first_of("/:+-") == std::string::npos) continue;
        if (split_after_slash(pretokens[k - 1].text + " " + pretokens[k].text)) runs[r].begin = k - 1;
    }
}

namespace {

// A number word between two hyphens of a package's name ("gcc-nine-branch",
// "llvm-fourteen-dev", as "gcc-9-branch" is read): the name with the number written.
std::optional<std::string> numberInsideName(std::string_view word) {
    const std::size_t firstHyphen = word.find('-');
    if (firstHyphen == std::string_view::npos || word.find('-', firstHyphen + 1) == std::string_view::npos) return std::nullopt;
    const auto isNumberWord = [](std::string_view piece) {
        constexpr std::size_t longestNumberWord = 9;  // "seventeen"
        return !piece.empty() && piece.size() <= longestNumberWord && spoken_numbers::number_rules().isNumberWord(asciiLowercase(piece));
    };
    // A number word before it belongs to a number said before ("five-rpi-zero-w").
    if (isNumberWord(word.substr(0, firstHyphen))) return std::nullopt;
    for (std::size_t open = firstHyphen; open != std::string_view::npos; open = word.find('-', open + 1)) {
        const std::size_t close = word.find('-', open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view piece = word.substr(open + 1, close - open - 1);
        // A lone "zero" is a name's word ("rpi-zero-w").
        if (!isNumberWord(piece) || equalsIgnoringAsciiCase(piece, "zero") || !gluesHyphen(word.substr(0, open))) continue;
        const std::string_view after = word.substr(close + 1);
        const std::string_view next = after.substr(0, after.find('-'));
        if (next.empty() || isNumberWord(next)) return std::nullopt;
        const std::string number = asciiLowercase(piece);
        if (number == "one" && isOneWordCompound(asciiLowercase(after))) return std::nullopt;
        const std::optional<std::string> value = cardinal::parse(number);
        if (!value) return std::nullopt;
        return std::string(word.substr(0, open + 1)) + *value + std::string(word.substr(close));
    }
    return std::nullopt;
}

// Fractions' words: "two-thirds" and "three-quarters" are shares, not compounds.
bool namesShare(std::string_view lowered) {
    for (const std::string_view share : {"half", "halves", "third", "thirds", "quarter", "quarters", "fourth", "fourths", "fifth",
                                         "fifths", "sixth", "sixths", "seventh", "sevenths", "eighth", "eighths", "ninth", "ninths",
                                         "tenth", "tenths"}) {
        if (lowered == share) return true;
    }
    return false;
}

// A number word glued by a hyphen to the word it describes, alone ("eight-bit",
// "nine-pin", "KOI eight-U" as "8-bit", "9-pin", "KOI8-U" are read): the compound with
// the number written. Not a word prose makes of "one" ("one-time"), a share
// ("two-thirds"), nor a compound that holds a second number ("nine-to-five").
std::optional<std::string> numberBeforeHyphen(std::string_view word) {
    const std::size_t hyphen = word.find('-');
    if (hyphen == std::string_view::npos || hyphen == 0 || hyphen + 1 == word.size()) return std::nullopt;
    const std::string_view head = word.substr(0, hyphen);
    if (!std::all_of(head.begin(), head.end(), [](char c) { return c >= 'a' && c <= 'z'; }) || head == "zero" ||
        !spoken_numbers::number_rules().isNumberWord(head)) {
        return std::nullopt;
    }
    const std::string_view after = word.substr(hyphen + 1);
    if (!std::isalpha(static_cast<unsigned char>(after.front()))) return std::nullopt;
    for (std::size_t begin = 0; begin < after.size();) {
        const std::size_t end = std::min(after.find('-', begin), after.size());
        const std::string piece = asciiLowercase(after.substr(begin, end - begin));
        if (piece.empty() || spoken_numbers::number_rules().isNumberWord(piece)) return std::nullopt;
        begin = end + 1;
    }
    const std::string first = asciiLowercase(after.substr(0, after.find('-')));
    if (namesShare(first) || (head == "one" && isOneWordCompound(asciiLowercase(after)))) return std::nullopt;
    // Idioms whose number counts nothing ("a two-bit player"), and the adjectives prose
    // spells out ("two-sided", "three-dimensional").
    const std::string compound = asciiLowercase(word);
    for (const std::string_view idiom : {"two-bit", "two-faced", "two-timing", "two-timer", "six-pack", "six-packs", "five-and-dime"}) {
        if (compound == idiom) return std::nullopt;
    }
    // "one-tailed/P", "two-tail/F": a statistics table's labels, as written.
    const std::string_view adjective = std::string_view(first).substr(0, first.find_first_of("/("));
    if (adjective == "sided" || adjective == "dimensional" || adjective == "tailed" || adjective == "tail") return std::nullopt;
    // "twenty-first" is one ordinal.
    if (isTensWord(head) && (first == "first" || first == "second" || first == "third" || first == "fourth" || first == "fifth" ||
                             first == "sixth" || first == "seventh" || first == "eighth" || first == "ninth")) {
        return std::nullopt;
    }
    const std::optional<std::string> value = cardinal::parse(head);
    if (!value) return std::nullopt;
    return *value + std::string(word.substr(hyphen));
}

// A name glued by a slash to a number word after it, alone ("PS/two", as "PS/2" is
// read): the name and the slash with the number written. The name holds a capital or
// a digit: prose's words ("either/one", "plus/four") keep theirs.
std::optional<std::string> numberAfterSlash(std::string_view word) {
    const std::size_t slash = word.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == word.size()) return std::nullopt;
    const std::string_view head = word.substr(0, slash);
    const std::size_t cut = head.find_last_of("/-._");
    const std::string_view name = head.substr(cut == std::string_view::npos ? 0 : cut + 1);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) ||
        !std::any_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); })) {
        return std::nullopt;
    }
    const std::string tail = asciiLowercase(word.substr(slash + 1));
    if (tail == "zero" || !spoken_numbers::number_rules().isNumberWord(tail)) return std::nullopt;
    const std::optional<std::string> value = cardinal::parse(tail);
    if (!value) return std::nullopt;
    return std::string(word.substr(0, slash + 1)) + *value;
}

// A number word that ends a folder's name, its slash glued after it ("m four/", as
// "m4/" is read): the digits and the slash. A lone "zero" stays a word.
std::optional<std::string> numberBeforeEndSlash(std::string_view word) {
    if (word.size() < 2 || word.back() != '/') return std::nullopt;
    const std::string number = asciiLowercase(word.substr(0, word.size() - 1));
    if (number == "zero" || !spoken_numbers::number_rules().isNumberWord(number)) return std::nullopt;
    const std::optional<std::string> value = cardinal::parse(number);
    if (!value) return std::nullopt;
    return *value + "/";
}

}  // namespace

std::optional<std::string> parse_lone_after_mark(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.find(' ') == std::string_view::npos) {
        if (std::optional<std::string> inside = numberInsideName(trimmed)) return inside;
        if (std::optional<std::string> folder = numberBeforeEndSlash(trimmed)) return folder;
        if (std::optional<std::string> compound = numberBeforeHyphen(trimmed)) return compound;
        if (std::optional<std::string> named = numberAfterSlash(trimmed)) return named;
    }
    const std::size_t mark = trimmed.find_last_of(":+-");
    if (mark == std::string_view::npos || trimmed.find(' ') != std::string_view::npos) return std::nullopt;
    const std::string_view head = trimmed.substr(0, mark);
    // A plus glues the number of a sum or offset ("k+one", "+zero"), a hyphen a name's
    // ("gcc-eleven"); a colon only a table's value after its label.
    // A hyphen alone before the word opens a command line's option ("-one", as "-1" is read).
    const bool option = mark == 0 && trimmed[mark] == '-';
    if (trimmed[mark] == ':' ? (mark == 0 || !isLabel(head)) : !option && !gluesNumberAfter(head, trimmed[mark])) return std::nullopt;
    const std::string tail = asciiLowercase(trimmed.substr(mark + 1));
    if (!spoken_numbers::number_rules().isNumberWord(tail)) return std::nullopt;
    // A lone "zero" is a word in prose, but a value here.
    const std::optional<std::string> value = tail == "zero" ? std::optional<std::string>("0") : cardinal::parse(tail);
    if (!value) return std::nullopt;
    return std::string(trimmed.substr(0, mark + 1)) + *value;
}

void join_lone_after_mark(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    std::size_t r = 0;
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        while (r < runs.size() && runs[r].end <= k) ++r;
        if (r < runs.size() && runs[r].begin <= k) continue;
        const std::string& text = pretokens[k].text;
        if (numberBeforeEndSlash(text)) {
            // After a number's words the run before takes it in ("thirty two/").
            if (r > 0 && runs[r - 1].end == k) continue;
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r), WholeRun{k, k + 1});
            continue;
        }
        const std::size_t mark = text.find_last_of(":+-/");
        if (mark == std::string::npos) continue;
        // After a colon only before a mark or at the end: "Note:one of them" keeps its word.
        // "non -zero": a prefix the grammar route set apart from its word, no option.
        if (mark == 0 && text[0] == '-' && k > 0) {
            const std::string previous = asciiLowercase(pretokens[k - 1].text);
            if (previous == "non" || previous == "near" || previous == "sub" || previous == "semi" || previous == "anti") continue;
        }
        if (text[mark] == ':') {
            if (k + 1 < pretokens.size() && pretokens[k + 1].prefix.empty()) {
                const char next = pretokens[k + 1].text.front();
                if (next != ',' && next != ';' && next != ')') continue;
            } else if (k + 1 < pretokens.size() && std::isalnum(static_cast<unsigned char>(pretokens[k + 1].text.front()))) {
                continue;
            }
        }
        // Right after a number's words the compound is the run's to take in or leave
        // ("sixty four-bit", "two hundred five-year plans", "five hundred and twelve-byte").
        if (r > 0 && numberBeforeHyphen(text) &&
            (runs[r - 1].end == k || (runs[r - 1].end + 1 == k && asciiLowercase(pretokens[k - 1].text) == "and"))) {
            continue;
        }
        if (parse_lone_after_mark(text)) runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r), WholeRun{k, k + 1});
    }
}

void join_reference_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        const std::size_t k = run.begin;
        const std::size_t word = k >= 2 && asciiLowercase(pretokens[k - 1].text) == "is" ? k - 2 : k - 1;
        if (k == 0 || (r > 0 && runs[r - 1].end > word)) continue;
        if (namesVulnerability(pretokens[k - 1].text)) {
            std::string span = pretokens[k - 1].text;
            for (std::size_t j = k; j < run.end; ++j) span += pretokens[j].prefix + pretokens[j].text;
            if (parse(span)) run.begin = k - 1;
            continue;
        }
        if (!namesReference(asciiLowercase(pretokens[word].text))) continue;
        if (word >= 1 && namesTelephone(asciiLowercase(pretokens[word - 1].text))) continue;
        // Only a run of digits said alone: "number is plus four four ..." is a telephone number.
        std::string span = pretokens[word].text;
        for (std::size_t j = word + 1; j < run.end; ++j) span += " " + pretokens[j].text;
        if (parse(span)) run.begin = word;
    }
}

}  // namespace verbalith::itn::en::reference_number
