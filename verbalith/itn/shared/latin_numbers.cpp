#include "verbalith/itn/shared/latin_numbers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "verbalith/itn/shared/manual_sections.hpp"

namespace verbalith::itn {

namespace {

// The longest number said with more words than this is far below 2^63.
constexpr std::size_t longestNumber = 48;

struct Word {
    std::size_t begin, end;
    std::string_view text;
};

// The first letter compared before the words: most words looked up are in no table.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && !a.empty() && a[0] == b[0] && a == b;
}

std::optional<std::int64_t> valueIn(std::span<const LatinNumberWord> table, std::string_view word) {
    for (const LatinNumberWord& entry : table) {
        if (sameWord(entry.word, word)) return entry.value;
    }
    return std::nullopt;
}

bool inPhrase(std::string_view phrase, std::string_view w) {
    for (std::size_t at = 0; at < phrase.size();) {
        std::size_t end = phrase.find(' ', at);
        if (end == std::string_view::npos) end = phrase.size();
        if (phrase.substr(at, end - at) == w) return true;
        at = end + 1;
    }
    return false;
}

// The first letters and the lengths of a language's sign words, worked out once: most words
// looked up are none, and the table of signs is long.
bool mayBeSign(const LatinNumberWords& l, std::string_view w) {
    // The lengths of the signs' words by their first letters: a table of short words as
    // long as a unit's ("fun", "ke", "mi") lets few other words through.
    thread_local const LatinSignWord* table = nullptr;
    thread_local std::array<std::uint32_t, 26> lengths{};
    thread_local bool any = false;
    if (l.signs.data() != table) {
        table = l.signs.data();
        lengths.fill(0);
        any = false;
        for (const LatinSignWord& sign : l.signs) {
            if (sign.word.empty() || sign.word.size() > 31 || sign.word[0] < 'a' || sign.word[0] > 'z') {
                any = true;
                break;
            }
            lengths[sign.word[0] - 'a'] |= std::uint32_t{1} << sign.word.size();
        }
    }
    if (any) return true;
    if (w.empty() || w.size() > 31 || w[0] < 'a' || w[0] > 'z') return false;
    return ((lengths[w[0] - 'a'] >> w.size()) & 1) != 0;
}

const LatinSignWord* signWord(const LatinNumberWords& l, std::string_view w) {
    if (!mayBeSign(l, w)) return nullptr;
    for (const LatinSignWord& sign : l.signs) {
        if (sameWord(sign.word, w)) return &sign;
    }
    return nullptr;
}

bool isDateWord(const LatinNumberWords& l, std::string_view w) {
    if (l.dates == nullptr || w.empty()) return false;
    const LatinDateWords& d = *l.dates;
    if (w == d.year || w == d.month || w == d.day) return true;
    // A day's own reading of one word; one of more words ends in such a word ("juu yokka"),
    // and the words before it are number words anyway.
    return std::any_of(d.days.begin(), d.days.end(), [&](const LatinNumberWord& day) { return day.word == w; });
}

bool isClockWord(const LatinNumberWords& l, std::string_view w) {
    return l.clock != nullptr && !w.empty() && (w == l.clock->minute || w == l.clock->fullHour);
}

bool isNumberWord(const LatinNumberWords& l, std::string_view w) {
    // The decade's word counts only after a year ("nian dai"); Japanese says ordinals with it.
    return signWord(l, w) || isDateWord(l, w) || isClockWord(l, w) || (l.dates != nullptr && w == l.dates->decade) || valueIn(l.digits, w) || valueIn(l.places, w) || valueIn(l.scales, w) || w == l.minus || w == l.point ||
           w == l.ordinal || (!l.percentAfter.empty() && w == l.percentAfter) || inPhrase(l.percentBefore, w);
}

// A reading of the words by their values; whether it is how the language says the
// number is checked after. A word that is both a digit and a scale (pinyin "yi") is the
// scale after a count, unless it ends the tens or a place follows it; with `tensCounted`
// the tens count it too ("shi yi ling wu", 1,000,000,005). `digitEndedTens`, when given,
// tells whether such a word was taken for the digit ending the tens.
std::optional<std::int64_t> readValue(const LatinNumberWords& l, std::span<const Word> words, bool tensCounted = false,
                                      bool* digitEndedTens = nullptr) {
    // Groups said so far, by their scales falling ("ichi man oku": the man group is
    // counted by the oku after it).
    struct Said {
        std::int64_t scale;
        __int128 value;
    };
    Said said[8];
    std::size_t depth = 0;
    __int128 group = 0;
    std::int64_t pending = -1;
    std::optional<std::int64_t> previousPlace;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string_view w = words[k].text;
        const std::optional<std::int64_t> digit = valueIn(l.digits, w);
        const std::optional<std::int64_t> place = valueIn(l.places, w);
        std::optional<std::int64_t> scale = valueIn(l.scales, w);
        if (digit && scale) {
            const bool counted = group > 0 || pending >= 0;
            const bool placeNext = k + 1 < words.size() && valueIn(l.places, words[k + 1].text);
            const bool afterTens = (previousPlace == 10 && !tensCounted) || (k > 0 && valueIn(l.digits, words[k - 1].text) == 0);
            if (!counted || placeNext || afterTens) scale.reset();
            if (digitEndedTens != nullptr && counted && !placeNext && previousPlace == 10) *digitEndedTens = true;
        }
        if (scale) {
            __int128 count = group + std::max<std::int64_t>(pending, 0);
            while (depth > 0 && said[depth - 1].scale < *scale) count += said[--depth].value;
            if (count == 0 || depth == std::size(said) || count > INT64_MAX) return std::nullopt;
            said[depth++] = {*scale, count * *scale};
            group = 0;
            pending = -1;
        } else if (digit == 0 && (group > 0 || depth > 0)) {
            // A zero inside a number stands for the places it skips ("yi qian ling wu").
            if (pending >= 0) return std::nullopt;
        } else if (digit) {
            if (pending >= 0) return std::nullopt;
            pending = *digit;
        } else if (place) {
            // A place said with its count ("sanbyaku") takes none before it.
            if (*place != 10 && *place != 100 && *place != 1000) {
                if (pending >= 0) return std::nullopt;
                group += *place;
            } else {
                group += static_cast<__int128>(pending >= 0 ? pending : 1) * *place;
            }
            pending = -1;
        } else {
            return std::nullopt;
        }
        previousPlace = place;
    }
    __int128 total = group + std::max<std::int64_t>(pending, 0);
    for (std::size_t d = 0; d < depth; ++d) total += said[d].value;
    if (total > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(total);
}

bool saysExactly(const LatinNumberWords& l, std::span<const Word> words, std::int64_t value) {
    const std::string said = l.speak(value);
    std::size_t at = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) {
            if (at >= said.size() || said[at] != ' ') return false;
            ++at;
        }
        if (said.compare(at, words[k].text.size(), words[k].text) != 0) return false;
        at += words[k].text.size();
    }
    return at == said.size();
}

// The longest whole number at the start of the words: (value, words taken).
std::optional<std::pair<std::int64_t, std::size_t>> wholeNumber(const LatinNumberWords& l, std::span<const Word> words) {
    for (std::size_t n = std::min(words.size(), longestNumber); n > 0; --n) {
        const std::span<const Word> part = words.first(n);
        bool digitEndedTens = false;
        if (const std::optional<std::int64_t> value = readValue(l, part, false, &digitEndedTens); value && saysExactly(l, part, *value))
            return std::pair{*value, n};
        // "shi yi" alone is eleven; the words after it may say it only as ten of the scale.
        if (digitEndedTens) {
            if (const std::optional<std::int64_t> value = readValue(l, part, true); value && saysExactly(l, part, *value))
                return std::pair{*value, n};
        }
    }
    return std::nullopt;
}

// A number at the start of the words as its written form and the words taken: a whole
// number, with a minus, a fraction, an ordinal mark or a percentage around it.
std::optional<std::pair<std::string, std::size_t>> numberAt(const LatinNumberWords& l, std::span<const Word> words) {
    if (words.empty()) return std::nullopt;
    std::size_t k = 0;
    std::string written;
    bool percent = false;
    // The words taken by the words before a percentage from `from`, or 0.
    const auto percentWords = [&](std::size_t from) -> std::size_t {
        if (l.percentBefore.empty()) return 0;
        std::size_t at = 0, taken = from;
        while (taken < words.size() && l.percentBefore.compare(at, words[taken].text.size(), words[taken].text) == 0) {
            at += words[taken].text.size();
            ++taken;
            if (at == l.percentBefore.size()) break;
            if (l.percentBefore[at] != ' ') break;
            ++at;
        }
        return at == l.percentBefore.size() ? taken - from : 0;
    };
    if (const std::size_t taken = percentWords(0)) {
        k = taken;
        percent = true;
    } else if (words[0].text == l.minus) {
        // A negative percentage is said with its minus first ("fu bai fen zhi er shi", -20%).
        if (const std::size_t negative = percentWords(1)) {
            written = "-";
            k = 1 + negative;
            percent = true;
        }
    }
    const bool ordinal = !percent && words[k].text == l.ordinal;
    if (ordinal) ++k;
    if (!ordinal && written.empty() && k < words.size() && words[k].text == l.minus) {
        written = "-";
        ++k;
    }
    // Digits said one by one after a zero ("ling ling qi"): a code the other direction
    // spelled so that its zeros come back, written whole.
    if (l.zeroLedCodes && !ordinal && !percent && written.empty() && valueIn(l.digits, words[k].text) == 0) {
        std::string code;
        std::size_t end = k;
        for (; end < words.size(); ++end) {
            const std::optional<std::int64_t> d = valueIn(l.digits, words[end].text);
            if (!d || *d > 9) break;
            code += static_cast<char>('0' + *d);
        }
        constexpr std::size_t shortestCode = 3;
        if (code.size() >= shortestCode) return std::pair{std::move(code), end};
    }
    const auto whole = wholeNumber(l, words.subspan(k));
    if (!whole) return std::nullopt;
    if (ordinal) {
        if (whole->first < 1) return std::nullopt;
        return std::pair{"\xe7\xac\xac" + std::to_string(whole->first), k + whole->second};
    }
    written += std::to_string(whole->first);
    k += whole->second;
    const auto firstDigit = k + 1 < words.size() ? valueIn(l.digits, words[k + 1].text) : std::nullopt;
    if (firstDigit && *firstDigit <= 9 && words[k].text == l.point) {
        written += '.';
        ++k;
        while (k < words.size()) {
            const std::optional<std::int64_t> d = valueIn(l.digits, words[k].text);
            if (!d || *d > 9) break;
            written += static_cast<char>('0' + *d);
            ++k;
        }
    }
    if (!percent && !l.percentAfter.empty() && k < words.size() && words[k].text == l.percentAfter) {
        percent = true;
        ++k;
    }
    if (percent) {
        written += '%';
    } else if (const LatinSignWord* sign = k < words.size() ? signWord(l, words[k].text) : nullptr) {
        written = written.front() == '-' ? "-" + std::string(sign->before) + written.substr(1)
                                         : std::string(sign->before) + written;
        written += sign->after;
        ++k;
    }
    return std::pair{std::move(written), k};
}

// Three whole numbers or more joined by the point word, each said whole ("er dian liu
// dian er shi wu"): a version or address, "2.6.25"; nothing for anything else.
std::optional<std::string> dottedGroups(const LatinNumberWords& l, std::span<const Word> words) {
    std::string written;
    std::size_t groups = 0;
    for (std::size_t at = 0; at <= words.size();) {
        std::size_t end = at;
        while (end < words.size() && words[end].text != l.point) ++end;
        const auto whole = wholeNumber(l, words.subspan(at, end - at));
        if (end == at || !whole || whole->second != end - at) return std::nullopt;
        if (groups++ > 0) written += '.';
        written += std::to_string(whole->first);
        at = end + 1;
    }
    if (groups < 3) return std::nullopt;
    return written;
}

// The words [from, the first `marker` after) read as one whole number: (value, index
// of the marker).
std::optional<std::pair<std::int64_t, std::size_t>> numberBefore(const LatinNumberWords& l, std::span<const Word> words,
                                                                 std::size_t from, std::string_view marker) {
    std::size_t at = from;
    while (at < words.size() && words[at].text != marker) ++at;
    if (at == from || at == words.size()) return std::nullopt;
    const auto whole = wholeNumber(l, words.subspan(from, at - from));
    if (!whole || whole->second != at - from) return std::nullopt;
    return std::pair{whole->first, at};
}

// A date at the start of the words, as written ("2018年4月17日", "1990年代", "4月1日") and
// the words taken: a year, a month, a day after a month.
std::optional<std::pair<std::string, std::size_t>> dateAt(const LatinNumberWords& l, std::span<const Word> words) {
    if (l.dates == nullptr) return std::nullopt;
    const LatinDateWords& d = *l.dates;
    std::string written;
    std::size_t k = 0;
    if (d.yearDigitByDigit) {
        std::string digits;
        while (k < words.size() && digits.size() < 4) {
            const std::optional<std::int64_t> v = valueIn(l.digits, words[k].text);
            if (!v || *v > 9) break;
            digits += static_cast<char>('0' + *v);
            ++k;
        }
        if (!digits.empty() && k < words.size() && words[k].text == d.year) {
            written = std::to_string(std::stoll(digits)) + "\xe5\xb9\xb4";  // 年
            ++k;
        } else {
            k = 0;
        }
    } else if (const auto year = numberBefore(l, words, 0, d.year); year && year->first > 0) {
        written = std::to_string(year->first) + "\xe5\xb9\xb4";
        k = year->second + 1;
    }
    if (!written.empty() && k < words.size() && words[k].text == d.decade) return std::pair{written + "\xe4\xbb\xa3", k + 1};  // 代
    const auto month = numberBefore(l, words, k, d.month);
    if (!month || month->first < 1 || month->first > 12) {
        if (written.empty()) return std::nullopt;
        return std::pair{written, k};
    }
    written += std::to_string(month->first) + "\xe6\x9c\x88";  // 月
    k = month->second + 1;
    for (const LatinNumberWord& day : d.days) {
        std::size_t at = 0, taken = 0;
        while (k + taken < words.size() && day.word.compare(at, words[k + taken].text.size(), words[k + taken].text) == 0) {
            at += words[k + taken].text.size();
            ++taken;
            if (at == day.word.size() || day.word[at] != ' ') break;
            ++at;
        }
        if (at == day.word.size()) return std::pair{written + std::to_string(day.value) + "\xe6\x97\xa5", k + taken};  // 日
    }
    if (const auto day = numberBefore(l, words, k, d.day); day && day->first >= 1 && day->first <= 31)
        return std::pair{written + std::to_string(day->first) + "\xe6\x97\xa5", day->second + 1};
    return std::pair{written, k};
}

// A clock time at the start of the words, as written ("14:28", "09:00"), and the words taken.
std::optional<std::pair<std::string, std::size_t>> clockAt(const LatinNumberWords& l, std::span<const Word> words) {
    if (l.clock == nullptr) return std::nullopt;
    const LatinClockWords& c = *l.clock;
    const auto hour = numberBefore(l, words, 0, c.hour);
    if (!hour || hour->first > 23) return std::nullopt;
    std::size_t k = hour->second + 1;
    // The hour in two digits, as a clock said in characters comes back (三点十五分 is 03:15).
    const std::string written = (hour->first < 10 ? "0" : "") + std::to_string(hour->first) + ":";
    if (k < words.size() && words[k].text == c.fullHour) return std::pair{written + "00", k + 1};
    const bool zero = k < words.size() && words[k].text == c.zero;
    if (zero) ++k;
    const auto minute = numberBefore(l, words, k, c.minute);
    if (!minute || minute->first > 59 || zero != (minute->first < 10)) return std::nullopt;
    return std::pair{written + (zero ? "0" : "") + std::to_string(minute->first), minute->second + 1};
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What joins a word to a name, a path or a code ("x86", "foo_bar", "a-b", "a.b").
bool joinsWord(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/' ||
           c == '\\' || c == '@' || c == '%' || c == '$' || c == '&' || c == '=' || c == '+' || c == '\'';
}

// A single quote at `at` whose other side holds no letter or digit quotes the word beside
// it ('ichi', 'ni sen'), where one between letters joins them ("o'clock", "it's").
bool quotesWord(std::string_view text, std::size_t at, int outward) {
    if (text[at] != '\'') return false;
    const std::size_t beyond = at + outward;
    if (beyond >= text.size()) return true;
    const char c = text[beyond];
    return !isAsciiLetter(c) && !(c >= '0' && c <= '9');
}

// A full stop that nothing joins to ends the sentence ("shi wei yi."), not a name ("a.b").
bool endsTheSentence(std::string_view text, std::size_t at) {
    if (text[at] != '.') return false;
    // So do the three points of an ellipsis ("前 shi..."); two open a range in code ("san..").
    if (text.substr(at, 3) == "...") at += 2;
    return at + 1 == text.size() || !joinsWord(text[at + 1]);
}

bool hasScript(std::string_view text, bool (*ofScript)(char32_t)) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        if (ofScript(platform::unicode::decodeNext(text, at))) return true;
    }
    return false;
}

// The words that join two alternatives or items of a list ("er 或 e2", "x と y").
constexpr std::string_view connectors[] = {
    "\xe6\x88\x96\xe8\x80\x85", "\xe6\x88\x96", "\xe5\x92\x8c", "\xe4\xb8\x8e", "\xe5\x8f\x8a",  // 或者 或 和 与 及
    "\xe3\x81\xbe\xe3\x81\x9f\xe3\x81\xaf", "\xe3\x82\x84", "\xe3\x81\xa8",                    // または や と
    "\xe0\xa4\xaf\xe0\xa4\xbe", "\xe0\xa4\x94\xe0\xa4\xb0",                                      // या और
};

// The nearest word before `begin` and after `end`, past spaces and a comma: an English
// word there makes a lone number word English too ("small, zero and tiny"). Past a word
// that joins alternatives, a name with digits does ("er 或 e2": two suffixes); a plain
// word there may be a variable beside a number ("z = ni または z").
// A name with a capital ("Kerberos", "PostgreSQL", "LIMIT") is numbered by a number word
// beside it ("Kerberos wu" said "Kerberos 5"), unless the word is English as well. The
// Chinese two is not: beside a capitalised name or a unit it is the number ("Type er",
// "er GiB").
bool isAlsoEnglish(std::string_view word) {
    static constexpr std::string_view english[] = {"go", "ten", "man", "zero", "do", "en", "di", "fu", "sen"};
    return std::find(std::begin(english), std::end(english), word) != std::end(english);
}

bool namesANumber(std::string_view neighbour, std::string_view word) {
    return std::any_of(neighbour.begin(), neighbour.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
           !isAlsoEnglish(word);
}

// A lone word that is English as well beside an English word past a word that joins
// items ("zero と tiny", "small と zero") is that English word; "pi" there is the constant
// another number stands beside ("do या pi/2": 2 or pi/2).
bool englishInItsPlace(const LatinNumberWords& l, std::string_view text, std::size_t begin, std::size_t end) {
    if (!isAlsoEnglish(text.substr(begin, end - begin))) return false;
    const auto plainWord = [&](std::string_view word) {
        return word.size() >= 2 && word != "pi" && std::all_of(word.begin(), word.end(), isAsciiLetter) && !isNumberWord(l, word);
    };
    for (const std::string_view c : connectors) {
        // After: "<self> <connector> <word>", spaces or none.
        std::size_t at = end;
        while (at < text.size() && text[at] == ' ') ++at;
        if (text.substr(at, c.size()) == c) {
            at += c.size();
            while (at < text.size() && text[at] == ' ') ++at;
            std::size_t wordEnd = at;
            while (wordEnd < text.size() && isAsciiLetter(text[wordEnd])) ++wordEnd;
            if (plainWord(text.substr(at, wordEnd - at))) return true;
        }
        // Before: "<word> <connector> <self>".
        const std::size_t back = platform::unicode::trimmingTrailingAscii(text.substr(0, begin), " ").size();
        if (back >= c.size() && text.substr(back - c.size(), c.size()) == c) {
            const std::size_t wordEnd = platform::unicode::trimmingTrailingAscii(text.substr(0, back - c.size()), " ").size();
            std::size_t wordBegin = wordEnd;
            while (wordBegin > 0 && isAsciiLetter(text[wordBegin - 1])) --wordBegin;
            if (plainWord(text.substr(wordBegin, wordEnd - wordBegin))) return true;
        }
    }
    return false;
}

// An "x" a blank apart between this number word and another number, said or in digits
// ("ni x san", "hachi x 8"): the sign of a size or a product, no English word.
bool timesSignBeside(const LatinNumberWords& l, std::string_view text, std::size_t begin, std::size_t end) {
    // The brackets around a size stand apart from its numbers ("(nau x terah)").
    const auto numberWord = [&](std::size_t from, std::size_t to) {
        std::string_view w = text.substr(from, to - from);
        while (!w.empty() && (w.front() == '(' || w.front() == '[')) w.remove_prefix(1);
        while (!w.empty() && (w.back() == ')' || w.back() == ']' || w.back() == ',')) w.remove_suffix(1);
        return !w.empty() && (isNumberWord(l, w) || std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }));
    };
    if (text.substr(end, 3) == " x ") {
        std::size_t to = end + 3;
        while (to < text.size() && text[to] != ' ' && static_cast<unsigned char>(text[to]) < 0x80) ++to;
        if (numberWord(end + 3, to)) return true;
    }
    if (begin >= 3 && text.substr(begin - 3, 3) == " x ") {
        std::size_t from = begin - 3;
        while (from > 0 && text[from - 1] != ' ' && static_cast<unsigned char>(text[from - 1]) < 0x80) --from;
        if (numberWord(from, begin - 3)) return true;
    }
    return false;
}

// A unit written in small letters after the number it counts ("PCM ba bit", "shi px"):
// no English word that makes the number word English.
// The other direction leaves the symbols of electronics and of sizes as written after the
// number it says ("go V", "juu mil", "ichi kΩ", "do GiB"): the word after the number is its
// unit, even after a number word that is English too.
bool unitAfterNumber(std::string_view word, std::string_view rest) {
    static constexpr std::string_view units[] = {"bit", "bits", "byte", "bytes", "px", "pt", "fps", "kbps", "dpi", "mil",
                                                 "mils", "V", "mV", "kV", "W", "mW", "kW", "mA", "nF", "pF", "uF", "mH",
                                                 "uH", "nH", "dB", "dBm", "KiB", "MiB", "GiB", "TiB", "kB", "KB", "MB",
                                                 "GB", "TB"};
    if (std::find(std::begin(units), std::end(units), word) != std::end(units)) return true;
    return (word == "k" || word == "M" || word == "m") && rest.starts_with("\xce\xa9");  // kΩ, MΩ, mΩ
}

bool besideEnglishWord(const LatinNumberWords& l, std::string_view text, std::size_t begin, std::size_t end) {
    if (timesSignBeside(l, text, begin, end)) return false;
    const auto skippable = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string_view self = text.substr(begin, end - begin);
    std::size_t b = begin;
    while (b > 0 && skippable(text[b - 1])) --b;
    std::size_t wordBegin = b;
    while (wordBegin > 0 && isAsciiLetter(text[wordBegin - 1])) --wordBegin;
    const std::string_view before = text.substr(wordBegin, b - wordBegin);
    // The last label of an address or a file's name ("debian.org san 次") is no English word.
    const bool nameEnd = wordBegin > 0 && (text[wordBegin - 1] == '.' || text[wordBegin - 1] == '@');
    std::size_t e = end;
    while (e < text.size() && skippable(text[e])) ++e;
    // A word that is English too numbers a name with a capital past its first letter when a
    // word of the script follows ("WebGL do ड्राइवर": WebGL 2); after a plain capitalised word
    // it may be English ("Let go の意味").
    const auto scriptAfter = [&] {
        std::size_t at = end;
        while (at < text.size() && text[at] == ' ') ++at;
        return at > end && at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80 &&
               l.ofScript(platform::unicode::decodeNext(text, at));
    };
    // So does a lone capital that names a cell's column or an operator ("L do दिखाता है":
    // L 2), but for "I" and "A", English words of their own.
    const auto numbersName = [&] {
        const bool letter = before.size() == 1 && before[0] >= 'B' && before[0] <= 'Z' && before[0] != 'I';
        return namesANumber(before, self) ||
               ((letter || (before.size() > 1 && std::any_of(before.begin() + 1, before.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))) &&
                scriptAfter());
    };
    if (!before.empty() && !nameEnd && !isNumberWord(l, before) && !numbersName()) return true;
    std::size_t wordEnd = e;
    while (wordEnd < text.size() && isAsciiLetter(text[wordEnd])) ++wordEnd;
    const std::string_view after = text.substr(e, wordEnd - e);
    if (!after.empty()) return !isNumberWord(l, after) && !namesANumber(after, self) && !unitAfterNumber(after, text.substr(wordEnd));
    // Past a word that joins alternatives.
    if (e == end) return false;
    for (const std::string_view c : connectors) {
        if (text.substr(e, c.size()) != c) continue;
        std::size_t at = e + c.size();
        if (at >= text.size() || text[at] != ' ') return false;
        while (at < text.size() && text[at] == ' ') ++at;
        std::size_t nameEnd = at;
        while (nameEnd < text.size() && isAsciiLetter(text[nameEnd])) ++nameEnd;
        if (nameEnd == at || nameEnd == text.size() || isNumberWord(l, text.substr(at, nameEnd - at))) return false;
        if (isDigit(text[nameEnd])) return true;
        // The grammar route says a name's digits in the script ("e二").
        std::size_t next = nameEnd;
        return l.numeral != nullptr && static_cast<unsigned char>(text[nameEnd]) >= 0x80 &&
               l.numeral(platform::unicode::decodeNext(text, next));
    }
    return false;
}

// A lone number word the language says is the number beside an English word, unless a
// letter beside it may name a variable ("x paanch") or a word of the language's own,
// spelled in Latin letters, joins it to a number ("ek se").
bool numberBesideEnglish(const LatinNumberWords& l, std::string_view text, std::size_t begin, std::size_t end) {
    if (l.numberBesideEnglish == nullptr || !l.numberBesideEnglish(text.substr(begin, end - begin))) return false;
    const auto skippable = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    std::size_t b = begin;
    while (b > 0 && skippable(text[b - 1])) --b;
    std::size_t wordBegin = b;
    while (wordBegin > 0 && isAsciiLetter(text[wordBegin - 1])) --wordBegin;
    std::size_t e = end;
    while (e < text.size() && skippable(text[e])) ++e;
    std::size_t wordEnd = e;
    while (wordEnd < text.size() && isAsciiLetter(text[wordEnd])) ++wordEnd;
    // A printf conversion's letter ("%s, chausath") names no variable.
    const bool conversion = wordBegin > 0 && text[wordBegin - 1] == '%';
    for (const std::string_view word : {conversion ? std::string_view() : text.substr(wordBegin, b - wordBegin), text.substr(e, wordEnd - e)}) {
        if (word.size() == 1 || word == "se") return false;
    }
    return true;
}

bool isKatakana(char32_t c) {
    return c >= 0x30A1 && c <= 0x30FA;
}

bool isHiragana(char32_t c) {
    return c >= 0x3041 && c <= 0x309F;
}

bool beforeKatakanaUnit(std::string_view text, std::size_t at) {
    static constexpr std::string_view units[] = {"ページ", "バイト", "ビット", "インチ", "センチ", "ミリ", "メートル",
                                                 "キロ",   "グラム", "ドット", "ポイント", "ピクセル", "パーセント"};
    while (at < text.size() && text[at] == ' ') ++at;
    return std::any_of(std::begin(units), std::end(units), [&](std::string_view u) { return text.substr(at, u.size()) == u; });
}

// Where a lone number word is a word of the text by its place:
// - set apart by two spaces or more, as the head of a column of a help text ("si
//   接受可选的单字符后缀"), which the other direction never writes;
// - "zero" before a loanword in katakana, which it qualifies ("新しい zero セクション"),
//   unless the loanword is a unit that counts ("0 インチ");
// - "zero" alone in brackets after a Latin word, with a character that is no kana after
//   the brackets: the word tells the name's value ("MARGIN (zero) 個のスペース"), while a
//   number there goes on with a particle ("EXIT (0) の場合").
bool englishByItsPlace(const LatinNumberWords& l, std::string_view text, std::size_t begin, std::size_t end) {
    if (text.substr(end, 2) == "  " || (begin >= 2 && text.substr(begin - 2, 2) == "  ")) return true;
    if (text.substr(begin, end - begin) != "zero") return false;
    const auto nextCharacter = [&](std::size_t at) -> char32_t {
        while (at < text.size() && text[at] == ' ') ++at;
        return at < text.size() ? platform::unicode::decodeNext(text, at) : 0;
    };
    if (isKatakana(nextCharacter(end)) && !beforeKatakanaUnit(text, end)) return true;
    if (begin == 0 || end == text.size() || text[begin - 1] != '(' || text[end] != ')') return false;
    const std::size_t b = platform::unicode::trimmingTrailingAscii(text.substr(0, begin - 1), " ").size();
    if (b == 0 || !isAsciiLetter(text[b - 1])) return false;
    const char32_t after = nextCharacter(end + 1);
    return l.ofScript(after) && !isHiragana(after) && !isKatakana(after);
}

// A text without a character of the language's script is English or code, whose words
// stay; only the section of a manual page glued to its name ("fork(er)", "boot(qi)") is
// a digit word there: no English word stands alone in that place.
std::string writeManualSections(std::string_view text, const LatinNumberWords& l) {
    const auto digitOf = [&](std::string_view w) -> std::optional<char> {
        const std::optional<std::int64_t> section = valueIn(l.digits, w);
        if (!section || *section < 0 || *section > 9) return std::nullopt;
        return static_cast<char>('0' + *section);
    };
    return write_manual_sections(std::string(text), digitOf, [](char c) { return joinsWord(c) && c != '\'' && c != '='; });
}

// A word between the signs of code ("x = zero;", "argv[ichi]", "(argc > san)", "vec(x,
// san, ba)") or after the last "=", where no English word stands alone; but for a word
// alone in brackets.
bool betweenCodeSigns(std::string_view text, std::size_t begin, std::size_t end) {
    begin = platform::unicode::trimmingTrailingAscii(text.substr(0, begin), " ").size();
    while (end < text.size() && text[end] == ' ') ++end;
    if (begin == 0) return false;
    const char before = text[begin - 1];
    if (end == text.size()) return before == '=';  // "x = ba"
    const char after = text[end];
    return std::string_view("=<>[,(").find(before) != std::string_view::npos &&
           std::string_view(";)],=<>|&").find(after) != std::string_view::npos && !(before == '(' && after == ')');
}

// A word that code gives a number's place whatever stands beside it: the value of a
// command's option ("xargs -n yi", "ps --pid ichi"), a case label ("case zero:"), the
// one argument of a call that ends a statement ("exit(ling);") and the number of a
// listing's line before its field or comment ("ni Section: x11", "si #DH_VERBOSE") and a
// field's value that ends the line.
bool codeValue(std::string_view text, std::size_t begin, std::size_t end) {
    const std::size_t b = platform::unicode::trimmingTrailingAscii(text.substr(0, begin), " ").size();
    std::size_t e = end;
    while (e < text.size() && text[e] == ' ') ++e;
    if (b == 0 && e == end + 1 && e < text.size()) {
        if (text[e] == '#') return true;
        std::size_t fieldEnd = e;
        while (fieldEnd < text.size() && (isAsciiLetter(text[fieldEnd]) || text[fieldEnd] == '-')) ++fieldEnd;
        if (text[e] >= 'A' && text[e] <= 'Z' && fieldEnd < text.size() && text[fieldEnd] == ':') return true;
    }
    if (b < begin) {
        std::size_t optionBegin = b;
        while (optionBegin > 0 && (isAsciiLetter(text[optionBegin - 1]) || text[optionBegin - 1] == '-')) --optionBegin;
        const std::string_view option = text.substr(optionBegin, b - optionBegin);
        const bool option1 = option.size() == 2 && option[0] == '-' && isAsciiLetter(option[1]);
        const bool option2 = option.size() > 3 && option.starts_with("--") && isAsciiLetter(option[2]);
        if ((option1 || option2) && (optionBegin == 0 || text[optionBegin - 1] == ' ')) return true;
        if (e < text.size() && text[e] == ':' && option == "case" && (optionBegin == 0 || !isAsciiLetter(text[optionBegin - 1])))
            return true;
    }
    // The value that ends a line after its key and a colon ("Severity: ni", "Spare Devices : zero").
    if (e == text.size() && b > 0 && b < begin && text[b - 1] == ':') {
        const std::size_t key = platform::unicode::trimmingTrailingAscii(text.substr(0, b - 1), " ").size();
        if (key > 0 && isAsciiLetter(text[key - 1])) return true;
    }
    return begin > 0 && text[begin - 1] == '(' && text.substr(end, 2) == ");";
}

// The section of a manual page after its name, a blank apart, before kana ("reportbug ichi
// のような", "crontab go で", "devscripts ichi マニュアル"): the name is a command's, in small
// letters, and the section one digit. Before other characters the word may be English
// ("section wu 节").
bool sectionAfterName(const LatinNumberWords& l, std::string_view text, std::size_t begin, std::size_t end) {
    const std::optional<std::int64_t> section = valueIn(l.digits, text.substr(begin, end - begin));
    if (!section || *section < 1 || *section > 9 || begin < 2 || text[begin - 1] != ' ') return false;
    const auto inName = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'; };
    std::size_t nameBegin = begin - 1;
    while (nameBegin > 0 && inName(text[nameBegin - 1])) --nameBegin;
    const std::string_view name = text.substr(nameBegin, begin - 1 - nameBegin);
    if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z') || isNumberWord(l, name)) return false;
    if (nameBegin > 0 && text[nameBegin - 1] != ' ' && static_cast<unsigned char>(text[nameBegin - 1]) < 0x80) return false;
    std::size_t after = end;
    if (after >= text.size() || text[after] != ' ') return false;
    while (after < text.size() && text[after] == ' ') ++after;
    if (after >= text.size()) return false;
    const char32_t next = platform::unicode::decodeNext(text, after);
    return isHiragana(next) || isKatakana(next);
}

// The length of the sign of more words that starts at `at` and ends a word there
// ("digri selsiyas"), or 0.
std::size_t signPhraseAt(const LatinNumberWords& l, std::string_view text, std::size_t at) {
    // Asked after every number word: most languages' signs are one word each.
    thread_local const LatinSignWord* table = nullptr;
    thread_local bool phrases = false;
    if (l.signs.data() != table) {
        table = l.signs.data();
        phrases = std::ranges::any_of(l.signs, [](const LatinSignWord& sign) { return sign.word.find(' ') != std::string_view::npos; });
    }
    if (!phrases) return 0;
    for (const LatinSignWord& sign : l.signs) {
        const std::size_t size = sign.word.size();
        if (sign.word.find(' ') == std::string_view::npos || text.compare(at, size, sign.word) != 0) continue;
        const std::size_t end = at + size;
        if (end == text.size() || !joinsWord(text[end]) || endsTheSentence(text, end)) return size;
    }
    return 0;
}

// `alone`: a lone number word may be a number too. Without it, in a text without the
// script, only a run of two words or more that says one number whole is, or a word between
// the signs of code, and only where the other direction said the text's digits in words:
// in code and key-value lines ("syscr: liu shi san wan"), not in English.
std::string writeNumberWords(std::string_view text, const LatinNumberWords& l, bool alone) {
    // The words of lower-case letters that stand apart and are number words, in order.
    std::vector<Word> words;
    for (std::size_t i = 0; i < text.size();) {
        if (!(text[i] >= 'a' && text[i] <= 'z')) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
        const bool apart = (i == 0 || !joinsWord(text[i - 1]) || quotesWord(text, i - 1, -1)) &&
                           (end == text.size() || !joinsWord(text[end]) || endsTheSentence(text, end) || quotesWord(text, end, 1));
        // A sign of more words after a number ("digri selsiyas") is one word of the run.
        const std::size_t phrase = apart && !words.empty() && words.back().end + 1 == i ? signPhraseAt(l, text, i) : 0;
        if (phrase > 0) {
            end = i + phrase;
            words.push_back({i, end, text.substr(i, phrase)});
        } else if (apart && isNumberWord(l, text.substr(i, end - i))) {
            words.push_back({i, end, text.substr(i, end - i)});
        }
        i = end;
        while (i < text.size() && isAsciiLetter(text[i])) ++i;
    }
    if (words.empty()) return std::string(text);
    const auto joined = [&](std::size_t k) {
        return words[k].begin == words[k - 1].end + 1 && text[words[k - 1].end] == ' ';
    };
    const auto inCode = [&](const Word& w) {
        return (!alone && betweenCodeSigns(text, w.begin, w.end)) || codeValue(text, w.begin, w.end);
    };
    if (!alone) {
        bool run = false;
        for (std::size_t k = 1; k < words.size() && !run; ++k) run = joined(k);
        if (!run && std::none_of(words.begin(), words.end(), inCode)) return std::string(text);
        // The other direction saw the text without the words it said for the digits.
        std::string bare(text);
        for (const Word& w : words) bare.replace(w.begin, w.end - w.begin, w.end - w.begin, ' ');
        if (l.keptDigits(bare)) return std::string(text);
    }
    std::string out;
    std::size_t copied = 0;
    std::size_t k = 0;
    while (k < words.size()) {
        // The run of number words from k on, one space apart.
        std::size_t runEnd = k + 1;
        while (runEnd < words.size() && joined(runEnd)) ++runEnd;
        const auto write = [&](std::span<const Word> part, const std::string& written) {
            out.append(text, copied, part[0].begin - copied);
            out += written;
            copied = part.back().end;
        };
        // The other direction sets a number apart from the next: a run that is not one
        // number whole ("yi shi") is no number it said.
        // An amount ends at its sign word ("yi meiyuan er meiyuan": $1 $2); any other number
        // takes the run whole.
        // Where the other direction says numbers a blank apart one after the other, a run
        // that is no number whole holds whole numbers, each the longest the words say ("er
        // wu shi": 2 50), or none unless they take the run. A number after the first starts
        // with a digit's word, or a place's after a number of more words that could not take
        // it ("shi san shi": 13 10); "yi shi" is ten said otherwise, not 1 10. Digits' words alone
        // are digits ("san er yi": 3 2 1, not 3 and 200000000 by the scale "yi").
        const auto apartNumbers = [&](std::span<const Word> run) -> std::optional<std::string> {
            std::string apart;
            for (const Word& w : run) {
                const std::optional<std::int64_t> d = valueIn(l.digits, w.text);
                if (!d || *d > 9) {
                    apart.clear();
                    break;
                }
                if (!apart.empty()) apart += ' ';
                apart += static_cast<char>('0' + *d);
            }
            if (!apart.empty()) return apart;
            // The first number as the run begins it, with its minus ("mainasu ni ni": -2 2).
            const auto first = numberAt(l, run);
            if (!first) return std::nullopt;
            apart = first->first;
            std::size_t taken = first->second;
            std::size_t before = first->second;
            while (taken < run.size()) {
                const bool place = before > 1 && valueIn(l.places, run[taken].text);
                if (!valueIn(l.digits, run[taken].text) && !place) return std::nullopt;
                const auto whole = wholeNumber(l, run.subspan(taken));
                if (!whole) return std::nullopt;
                apart += ' ';
                apart += std::to_string(whole->first);
                taken += whole->second;
                before = whole->second;
            }
            return apart;
        };
        const auto readNumber = [&](std::span<const Word> run) {
            if (const auto dotted = run.size() >= 5 ? dottedGroups(l, run) : std::nullopt) return write(run, *dotted);
            while (!run.empty()) {
                const auto number = numberAt(l, run);
                if (!number) return;
                if (number->second < run.size() && signWord(l, run[number->second - 1].text)) {
                    write(run.first(number->second), number->first);
                    run = run.subspan(number->second);
                    continue;
                }
                if (number->second < run.size()) {
                    if (const auto apart = l.digitsApart ? apartNumbers(run) : std::nullopt) write(run, *apart);
                    return;
                }
                if (number->second == run.size() &&
                    (run.size() > 1 ||
                     (alone &&
                      (numberBesideEnglish(l, text, run[0].begin, run[0].end) || !besideEnglishWord(l, text, run[0].begin, run[0].end)) &&
                      !englishInItsPlace(l, text, run[0].begin, run[0].end) &&
                      !englishByItsPlace(l, text, run[0].begin, run[0].end)) ||
                     inCode(run[0]) || (alone && sectionAfterName(l, text, run[0].begin, run[0].end))))
                    write(run, number->first);
                return;
            }
        };
        const std::span<const Word> run(words.data() + k, runEnd - k);
        const bool clocked = std::any_of(run.begin(), run.end(), [&](const Word& w) { return isClockWord(l, w.text); });
        // A part of the run ends at a date's word or where a clock time begins.
        const auto endsAPart = [&](std::size_t at) {
            return isDateWord(l, run[at].text) || (clocked && clockAt(l, run.subspan(at)));
        };
        if (!clocked && std::none_of(run.begin(), run.end(), [&](const Word& w) { return isDateWord(l, w.text); })) {
            readNumber(run);
        } else {
            // Dates and clock times, and the numbers between their words that are none.
            std::size_t j = 0;
            while (j < run.size()) {
                auto special = dateAt(l, run.subspan(j));
                if (!special && clocked) special = clockAt(l, run.subspan(j));
                if (special) {
                    write(run.subspan(j, special->second), special->first);
                    j += special->second;
                    continue;
                }
                std::size_t partEnd = j;
                while (partEnd < run.size() && !endsAPart(partEnd)) ++partEnd;
                if (partEnd > j) readNumber(run.subspan(j, partEnd - j));
                j = std::max(partEnd, j + 1);
            }
        }
        k = runEnd;
    }
    out.append(text, copied);
    return out;
}

}  // namespace

std::string joining_speed_units(std::string text, std::span<const std::pair<std::string_view, std::string_view>> speeds) {
    for (const auto& [said, unit] : speeds) {
        for (std::size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) {
            const std::size_t end = at + said.size();
            const bool wordEnds = end == text.size() || !((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z'));
            if (wordEnds && at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') text.replace(at, said.size(), unit);
        }
    }
    return text;
}

std::string write_latin_numbers(std::string_view text, const LatinNumberWords& l) {
    if (hasScript(text, l.ofScript)) return writeNumberWords(text, l, true);
    std::string sections = writeManualSections(text, l);
    if (l.keptDigits == nullptr) return sections;
    return writeNumberWords(sections, l, false);
}

}  // namespace verbalith::itn
