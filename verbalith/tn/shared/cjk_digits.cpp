#include "verbalith/tn/shared/cjk_digits.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace verbalith::tn {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLatinLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What may not stand right beside a number that is read here: it would belong to a name,
// a version, a path, a clock time or a larger number.
bool bindsNumber(char32_t c) {
    return c != 0 && c < 0x80 && (isLatinLetter(c) || isAsciiDigit(static_cast<char>(c)) ||
                                  std::strchr("_-./:,\\@#&+=~^$", static_cast<char>(c)));
}

char32_t characterBefore(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    return platform::unicode::decodePrevious(text, at);
}

char32_t characterAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    return platform::unicode::decodeNext(text, at);
}

// "Kerberos 5認証", "[版本2 EABI]": a number beside a Latin word is part of its name.
bool besideLatinWord(std::string_view text, std::size_t begin, std::size_t end) {
    const auto skippable = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    while (begin > 0 && skippable(text[begin - 1])) --begin;
    while (end < text.size() && skippable(text[end])) ++end;
    return (begin > 0 && isLatinLetter(static_cast<unsigned char>(text[begin - 1]))) ||
           (end < text.size() && isLatinLetter(static_cast<unsigned char>(text[end])));
}

// A word set apart by spaces (or the ends of the text) that starts with a hyphen.
struct Option {
    std::size_t begin, end;
    bool digits;  // "-" and digits only
};

std::vector<Option> optionWords(std::string_view text) {
    std::vector<Option> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ' ') ++at;
        if (at - begin >= 2 && text[begin] == '-') {
            const std::string_view word = text.substr(begin, at - begin);
            const std::size_t body = word.find_first_not_of('-');
            const bool digits = word.size() <= 6 && word[1] != '-' &&
                                word.find_first_not_of("0123456789", 1) == std::string_view::npos;
            if (digits || (body != std::string_view::npos && body <= 2 && isLatinLetter(static_cast<unsigned char>(word[body]))))
                out.push_back({begin, at, digits});
        }
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return out;
}

constexpr std::string_view ordinalMark = "\xe7\xac\xac";  // 第
constexpr std::string_view currencySigns[] = {"\xc2\xa5", "\xef\xbf\xa5"};  // ¥ ￥
constexpr std::string_view degreeSigns[] = {"\xc2\xb0" "C", "\xe2\x84\x83"};  // °C ℃

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isAsciiDigit(text[end])) ++end;
    return end - at;
}

// The end of a date written at `at` with its characters ("2018年4月17日", "2018年",
// "4月17日"), or `at` when none stands there. A day counted with 号, a month or day with
// a leading zero ("03月03日") and a date of digits and separators ("2018-04-17") are left
// to the numbers alone: the other direction writes a date said as a date in one way.
std::size_t dateEnd(std::string_view text, std::size_t at) {
    constexpr std::string_view year = "年", month = "月", day = "日";
    const auto marked = [&](std::size_t from, std::size_t most, std::string_view marker) -> std::size_t {
        const std::size_t n = digitsFrom(text, from);
        if (n == 0 || n > most || text.substr(from + n, marker.size()) != marker) return 0;
        if (n > 1 && text[from] == '0') return 0;
        return n + marker.size();
    };
    std::size_t end = at;
    if (const std::size_t y = marked(end, 4, year)) {
        // "90年代" names a decade, said as its number.
        if (text.substr(end + y, 3) == "代") return at;
        end += y;
    }
    if (const std::size_t m = marked(end, 2, month)) {
        end += m;
        if (const std::size_t d = marked(end, 2, day)) end += d;
        else if (end - m == at) return at;  // a month alone is a count of months
    }
    return end;
}

// The end of a clock time ("12:30") or a date of numbers and separators ("2024/03/15",
// "31-12-2001") written at `at`, or `at` when none stands there: glued to a character or
// a full-width mark, it is read whole as a window set apart would be, not left in digits.
// A ratio's second number has no two digits ("1:1", "16:9").
std::size_t clockOrNumericDateEnd(std::string_view text, std::size_t at) {
    std::size_t end = at + digitsFrom(text, at);
    if (end == at || end >= text.size()) return at;
    const char separator = text[end];
    if (separator != ':' && separator != '/' && separator != '-') return at;
    std::size_t parts = 1;
    while (end + 1 < text.size() && text[end] == separator && isAsciiDigit(text[end + 1])) {
        const std::size_t n = digitsFrom(text, end + 1);
        if (separator == ':' && n != 2) return at;
        end += 1 + n;
        ++parts;
    }
    if (separator == ':' ? parts > 3 : parts != 3) return at;
    return end;
}

}  // namespace

bool is_zero_led_digits_past_blanks(std::string_view span) {
    // Blanks are looked at as bytes, no character decoded.
    std::size_t begin = 0;
    while (begin < span.size() && span[begin] == ' ') ++begin;
    if (begin + 1 >= span.size() || span[begin] != '0') return false;
    std::size_t end = begin + digitsFrom(span, begin);
    const std::size_t digits = end - begin;
    while (end < span.size() && span[end] == ' ') ++end;
    return digits >= 2 && end == span.size();
}

bool is_cjk_character(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool reads_as_english(std::string_view text) {
    int words = 0;
    std::size_t letters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = platform::unicode::decodeNext(text, at);
        if (is_cjk_character(c)) return false;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            if (++letters == 3) ++words;
        } else {
            letters = 0;
        }
    }
    return words >= 3;
}

namespace {

// Three words or more of three letters or more, each set apart by blanks and the marks of
// prose: the labels of an address or a file's name ("gnome.org") are no English words.
bool holdsEnglishWords(std::string_view stretch) {
    int words = 0;
    for (std::size_t at = 0; at < stretch.size();) {
        while (at < stretch.size() && stretch[at] == ' ') ++at;
        std::size_t end = at;
        while (end < stretch.size() && stretch[end] != ' ') ++end;
        std::string_view word = stretch.substr(at, end - at);
        constexpr std::string_view marks = "()[]\"',;:!?.";
        while (!word.empty() && marks.find(word.front()) != std::string_view::npos) word.remove_prefix(1);
        while (!word.empty() && marks.find(word.back()) != std::string_view::npos) word.remove_suffix(1);
        if (word.size() >= 3 && std::all_of(word.begin(), word.end(), [](char c) { return isLatinLetter(static_cast<unsigned char>(c)); }))
            ++words;
        at = end;
    }
    return words >= 3;
}

}  // namespace

std::string read_around_english_stretches(std::string_view sentence,
                                          const std::function<std::string(std::string_view)>& read) {
    // Most sentences hold no digit at all: no stretch to keep, and no need to decode them.
    if (std::none_of(sentence.begin(), sentence.end(), [](char c) { return c >= '0' && c <= '9'; })) return read(sentence);
    std::string out;
    std::size_t pending = 0;  // the start of the part not yet read
    for (std::size_t at = 0; at < sentence.size();) {
        const std::size_t begin = at;
        bool digit = false;
        while (at < sentence.size()) {
            std::size_t next = at;
            if (is_cjk_character(platform::unicode::decodeNext(sentence, next))) break;
            digit = digit || isAsciiDigit(sentence[at]);
            at = next;
        }
        if (digit && holdsEnglishWords(sentence.substr(begin, at - begin))) {
            if (begin > pending) out += read(sentence.substr(pending, begin - pending));
            out.append(sentence, begin, at - begin);
            pending = at;
        }
        // Past the CJK characters that end the stretch.
        while (at < sentence.size()) {
            std::size_t next = at;
            if (!is_cjk_character(platform::unicode::decodeNext(sentence, next))) break;
            at = next;
        }
    }
    if (pending == 0) return read(sentence);
    if (pending < sentence.size()) out += read(sentence.substr(pending));
    return out;
}

bool groups_by_thousands(std::string_view number) {
    std::size_t run = 0;
    bool marked = false;
    for (std::size_t at = 0; at < number.size(); ++at) {
        const char c = number[at];
        if (isAsciiDigit(c)) {
            ++run;
            continue;
        }
        if (c == '.') {
            // A fraction's digits after the point, or nothing after it, end the number.
            const std::string_view rest = number.substr(at + 1);
            if (!std::all_of(rest.begin(), rest.end(), isAsciiDigit)) return false;
            break;
        }
        if (c != ',' && c != ' ') continue;
        if (run == 0) continue;  // a sign or a second blank
        if (marked ? run != 3 : run > 3) return false;
        marked = true;
        run = 0;
    }
    return !marked || run == 3;
}

std::optional<std::string> read_unit_before_cjk(std::string_view span,
                                                std::optional<std::string> (*read)(std::string_view span)) {
    // A measure starts with its number.
    while (!span.empty() && span.front() == ' ') span.remove_prefix(1);
    while (!span.empty() && span.back() == ' ') span.remove_suffix(1);
    if (span.empty() || !(isAsciiDigit(span.front()) || span.front() == '-' || span.front() == '.')) return std::nullopt;
    for (std::size_t at = 1; at < span.size(); ++at) {
        if (static_cast<unsigned char>(span[at]) < 0x80 || !isLatinLetter(static_cast<unsigned char>(span[at - 1]))) continue;
        std::size_t next = at;
        if (!is_cjk_character(platform::unicode::decodeNext(span, next))) return std::nullopt;
        const std::string_view tail = span.substr(at);
        if (std::any_of(tail.begin(), tail.end(), isAsciiDigit)) return std::nullopt;
        // The unit set apart from its number: letters glued to digits are a name ("1003.1g草案").
        std::size_t unit = at;
        while (unit > 0 && isLatinLetter(static_cast<unsigned char>(span[unit - 1]))) --unit;
        if (unit == 0 || span[unit - 1] != ' ') return std::nullopt;
        std::optional<std::string> said = read(span.substr(0, at));
        if (said) *said += tail;
        return said;
    }
    return std::nullopt;
}

std::string speak_digits_beside_cjk(std::string_view sentence,
                                    std::optional<std::string> (*speak)(std::string_view number)) {
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    const std::size_t size = sentence.size();
    for (;;) {
        // Most of a sentence is no digit: skipped in a loop of its own.
        i = static_cast<std::size_t>(std::find_if(sentence.begin() + i, sentence.end(), [](char c) { return isAsciiDigit(c); }) - sentence.begin());
        if (i >= size) break;
        // A date written into the text is said by the date reading of the chain, as a
        // date set apart would be ("在2018年4月17日"), not number by number; so is a clock
        // time ("12:30，").
        // Each begins with digits and a separator or 年 or 月 (their first byte is 0xE5 or 0xE6).
        const std::size_t digitsEnd = i + digitsFrom(sentence, i);
        const unsigned char next = digitsEnd < sentence.size() ? static_cast<unsigned char>(sentence[digitsEnd]) : 0;
        std::size_t date = next == 0xE5 || next == 0xE6 ? dateEnd(sentence, i) : i;
        if (date == i && (next == ':' || next == '/' || next == '-')) date = clockOrNumericDateEnd(sentence, i);
        if (date > i) {
            const char32_t before = characterBefore(sentence, i), after = characterAt(sentence, date);
            std::optional<std::string> said;
            if (!bindsNumber(before) && !bindsNumber(after) && (is_cjk_character(before) || is_cjk_character(after)))
                said = speak(sentence.substr(i, date - i));
            // Only a reading wholly in words: one that kept a character or a digit did not
            // read the date.
            if (said && std::all_of(said->begin(), said->end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || c == ' ';
                })) {
                out.append(sentence, copied, i - copied);
                if (!out.empty() && out.back() != ' ') out += ' ';
                out += *said;
                if (date < sentence.size() && sentence[date] != ' ') out += ' ';
                copied = i = date;
                continue;
            }
        }
        std::size_t end = digitsEnd;
        const bool leadingZero = sentence[i] == '0' && end - i > 1;
        // One decimal point, with digits after it, and a percent sign.
        if (end + 1 < sentence.size() && sentence[end] == '.' && isAsciiDigit(sentence[end + 1])) {
            end += 2;
            while (end < sentence.size() && isAsciiDigit(sentence[end])) ++end;
        }
        if (end < sentence.size() && sentence[end] == '%') ++end;
        std::size_t begin = i;
        if (begin >= ordinalMark.size() && sentence.substr(begin - ordinalMark.size(), ordinalMark.size()) == ordinalMark)
            begin -= ordinalMark.size();
        // A currency sign before the number and a degree sign after it are said with it
        // ("¥100", "25°C"), as the chain says them: no sign is left in the spoken text.
        std::size_t signBegin = begin, signEnd = end;
        for (const std::string_view sign : currencySigns) {
            if (begin < i) break;
            if (signBegin >= sign.size() && sentence.substr(signBegin - sign.size(), sign.size()) == sign) {
                signBegin -= sign.size();
                break;
            }
        }
        for (const std::string_view sign : degreeSigns) {
            if (sentence.substr(signEnd, sign.size()) == sign) {
                signEnd += sign.size();
                break;
            }
        }
        const char32_t before = characterBefore(sentence, signBegin), after = characterAt(sentence, signEnd);
        // Only the number is said: what a unit, date or currency word after it would say
        // in Latin letters the other direction could not write back.
        // "30万元": a count before a place character is read with it by the other direction.
        const bool beforePlace = after == U'万' || after == U'亿' || after == U'億' || after == U'千' || after == U'百' ||
                                 after == U'十';
        std::optional<std::string> spoken;
        if (!leadingZero && !beforePlace && !bindsNumber(before) && !bindsNumber(after) && !besideLatinWord(sentence, begin, end) &&
            (begin < i || is_cjk_character(before) || is_cjk_character(after))) {
            const auto sayWithout = [&](std::string_view text) {
                std::optional<std::string> said = speak(text);
                if (said && said->find_first_of("0123456789") != std::string::npos) said.reset();
                return said;
            };
            if (signBegin < begin || signEnd > end) {
                // The chain knows the signs in their usual width.
                std::string withSigns(sentence.substr(begin, end - begin));
                if (signBegin < begin) withSigns.insert(0, currencySigns[0]);
                if (signEnd > end) withSigns += degreeSigns[0];
                spoken = sayWithout(withSigns);
                if (spoken) begin = signBegin, end = signEnd;
            }
            if (!spoken) spoken = sayWithout(sentence.substr(begin, end - begin));
        }
        if (spoken) {
            out.append(sentence, copied, begin - copied);
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += *spoken;
            if (end < sentence.size() && sentence[end] != ' ') out += ' ';
            copied = end;
        }
        i = end;
    }
    if (copied == 0) return std::string(sentence);
    out.append(sentence, copied);
    return out;
}

std::string say_signs_beside_digits(std::string_view text, std::string_view degrees) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const bool afterDigit = at > 0 && isAsciiDigit(text[at - 1]);
        const bool beforeDigit = [&](std::size_t next) { return next < text.size() && isAsciiDigit(text[next]); }(at + 3);
        if (afterDigit) {
            if (const auto sign = std::find_if(std::begin(degreeSigns), std::end(degreeSigns),
                                               [&](std::string_view d) { return text.substr(at, d.size()) == d; });
                sign != std::end(degreeSigns)) {
                out += degrees;
                at += sign->size();
                continue;
            }
        }
        if (beforeDigit && text.substr(at, currencySigns[1].size()) == currencySigns[1]) {
            out += currencySigns[0];
            at += currencySigns[1].size();
            continue;
        }
        out += text[at++];
    }
    return out;
}

std::string read_around_option_flags(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    const std::vector<Option> options = optionWords(text);
    const auto isFlag = [&](const Option& o) {
        if (!o.digits) return false;
        if (options.size() > 1) return true;
        // The word before: a command name or a placeholder for it ("ls", "%s").
        const std::size_t b = platform::unicode::trimmingTrailingAscii(text.substr(0, o.begin), " ").size();
        std::size_t wordBegin = b;
        while (wordBegin > 0 && text[wordBegin - 1] != ' ') --wordBegin;
        const std::string_view before = text.substr(wordBegin, b - wordBegin);
        if (!before.empty() && std::all_of(before.begin(), before.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
            std::any_of(before.begin(), before.end(), [](char c) { return isLatinLetter(static_cast<unsigned char>(c)); }))
            return true;
        return o.begin == 0 && text.find("  ", o.end) != std::string_view::npos;
    };
    std::string out;
    std::size_t copied = 0;
    for (const Option& o : options) {
        if (!isFlag(o)) continue;
        if (o.begin > copied) {
            out += read(text.substr(copied, o.begin - copied));
            if (!out.empty() && out.back() != ' ') out += ' ';
        }
        out.append(text, o.begin, o.end - o.begin);
        copied = o.end;
        if (copied < text.size()) out += ' ';
        while (copied < text.size() && text[copied] == ' ') ++copied;
    }
    if (copied == 0) return read(text);
    if (copied < text.size()) out += read(text.substr(copied));
    return out;
}

std::string read_numbers_apart(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::string out;
    std::size_t partBegin = 0;
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (!isBlank(text[at]) || !isDigit(text[at - 1])) continue;
        std::size_t next = at;
        while (next < text.size() && isBlank(text[next])) ++next;
        if (next == text.size() || !isDigit(text[next])) continue;
        std::size_t wordEnd = next;
        while (wordEnd < text.size() && isDigit(text[wordEnd])) ++wordEnd;
        if (wordEnd < text.size() && text[wordEnd] == '/') continue;
        out += read(text.substr(partBegin, at - partBegin));
        out += ' ';
        partBegin = next;
        at = next;
    }
    if (partBegin == 0) return read(text);
    out += read(text.substr(partBegin));
    return out;
}

}  // namespace verbalith::tn

namespace verbalith::tn {

namespace {

struct CjkUnit {
    std::string_view symbol, japanese, chinese;
};

// Longer symbols first, so that "km/h" is not "km" and "mm" not "m".
constexpr CjkUnit cjkUnits[] = {
    {"km/h", "キロメートル毎時", "公里每小时"}, {"kHz", "キロヘルツ", "千赫兹"}, {"MHz", "メガヘルツ", "兆赫兹"},
    {"GHz", "ギガヘルツ", "吉赫兹"}, {"m/s", "メートル毎秒", "米每秒"}, {"mph", "マイル毎時", "英里每小时"},
    {"sec", "秒", "秒"}, {"min", "分", "分钟"}, {"\xc2\xb0" "F", "度", "华氏度"},
    {"mm", "ミリメートル", "毫米"}, {"cm", "センチメートル", "厘米"}, {"km", "キロメートル", "公里"},
    {"in", "インチ", "英寸"}, {"ft", "フィート", "英尺"}, {"mi", "マイル", "英里"}, {"mg", "ミリグラム", "毫克"},
    {"kg", "キログラム", "公斤"}, {"lb", "ポンド", "磅"}, {"oz", "オンス", "盎司"}, {"ml", "ミリリットル", "毫升"},
    {"hr", "時間", "小时"}, {"KB", "キロバイト", "千字节"}, {"MB", "メガバイト", "兆字节"},
    {"GB", "ギガバイト", "吉字节"}, {"TB", "テラバイト", "太字节"}, {"Hz", "ヘルツ", "赫兹"},
    {"m", "メートル", "米"}, {"g", "グラム", "克"}, {"L", "リットル", "升"}, {"h", "時間", "小时"},
};
// Glued, these are no units: "1990s" is a decade, "%10s" a conversion, "3l" a keyboard's name.
constexpr CjkUnit spacedOnly[] = {{"s", "秒", "秒"}, {"t", "トン", "吨"}, {"l", "リットル", "升"}};

std::size_t digitRunEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && isAsciiDigit(text[at])) ++at;
    return at;
}

// The unit symbol at `at` (one blank before it allowed) that nothing Latin continues
// ("5min" is no metre, "m²" and "MB/s" no plain unit): the end of the symbol, or `at`.
std::size_t unitEnd(std::string_view text, std::size_t at, const CjkUnit*& unit) {
    const bool spaced = at < text.size() && text[at] == ' ';
    const std::size_t from = spaced ? at + 1 : at;
    const auto ends = [&](const CjkUnit& u) {
        if (text.compare(from, u.symbol.size(), u.symbol) != 0) return false;
        const std::size_t end = from + u.symbol.size();
        const char next = end < text.size() ? text[end] : '\0';
        // Beyond ASCII only a CJK character ends the symbol: "mΩ" and "m²" are other units.
        if (static_cast<unsigned char>(next) >= 0x80) return is_cjk_character(characterAt(text, end));
        return !(isLatinLetter(static_cast<unsigned char>(next)) || isAsciiDigit(next) || next == '/' || next == '_');
    };
    for (const CjkUnit& u : cjkUnits) {
        if (!ends(u)) continue;
        unit = &u;
        return from + u.symbol.size();
    }
    for (const CjkUnit& u : spacedOnly) {
        if (!spaced || !ends(u)) continue;
        unit = &u;
        return from + u.symbol.size();
    }
    return at;
}

bool zeroLed(std::string_view digits) {
    return digits.size() > 1 && digits[0] == '0';
}

}  // namespace

std::string say_marks_between_numbers(std::string_view text, const CjkNumberMarks& marks) {
    if (text.find_first_of("0123456789") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    const auto sayUnit = [&](std::size_t at) {
        const CjkUnit* unit = nullptr;
        const std::size_t end = unitEnd(text, at, unit);
        if (end == at) return at;
        out += marks.japanese ? unit->japanese : unit->chinese;
        return end;
    };
    // A conversion's width ("%-7l") and an escape's parameter ("\x1b[7m") are no numbers here.
    const auto binds = [](char32_t c) { return bindsNumber(c) || c == '%' || c == '['; };
    for (std::size_t at = 0; at < text.size();) {
        bool signedByMinus = false;
        // Only a temperature or a share is surely negative after a character: "未知-13" and
        // "拉丁-9" are names, "-04:00" a zone's offset.
        if (text[at] == '-' && !marks.minus.empty() && at + 1 < text.size() && isAsciiDigit(text[at + 1]) &&
            !zeroLed(text.substr(at + 1, digitRunEnd(text, at + 1) - at - 1)) && is_cjk_character(characterBefore(text, at)) &&
            [&] {
                std::size_t end = digitRunEnd(text, at + 1);
                if (end + 1 < text.size() && text[end] == '.' && isAsciiDigit(text[end + 1])) end = digitRunEnd(text, end + 1);
                const std::string_view after = text.substr(end);
                return after.starts_with("\xe2\x84\x83") || after.starts_with("\xc2\xb0") || after.starts_with("%") ||
                       after.starts_with("\xe5\xba\xa6");  // ℃ ° % 度
            }()) {
            out += marks.minus;
            signedByMinus = true;
            ++at;
        }
        if (!isAsciiDigit(text[at]) || (at > 0 && isAsciiDigit(text[at - 1]))) {
            out += text[at++];
            continue;
        }
        const char32_t before = characterBefore(text, at);
        const bool signedNumber = signedByMinus || (before == '-' && !binds(characterBefore(text, at - 1)));
        if (!signedNumber && binds(before)) {
            const std::size_t end = digitRunEnd(text, at);
            out.append(text, at, end - at);
            at = end;
            continue;
        }
        const std::size_t first = digitRunEnd(text, at);
        // "00h 05m" are a duration's fields.
        const char mark = first < text.size() ? text[first] : '\0';
        const bool fields = zeroLed(text.substr(at, first - at));
        const auto joinsOn = [&](std::size_t end) {
            if (end + 1 >= text.size() || std::strchr(".:/,-_", text[end]) == nullptr) return false;
            return isAsciiDigit(text[end + 1]) || isLatinLetter(static_cast<unsigned char>(text[end + 1]));
        };
        if (!signedNumber && mark == ':' && first + 1 < text.size() && isAsciiDigit(text[first + 1])) {
            const std::size_t second = digitRunEnd(text, first + 1);
            const int hour = first - at <= 2 ? std::stoi(std::string(text.substr(at, first - at))) : 99;
            const bool clock = second - first - 1 == 2 && (hour <= 23 || (hour == 24 && text.compare(first + 1, 2, "00") == 0));
            if (!clock && !joinsOn(second) && !isLatinLetter(characterAt(text, second))) {
                out.append(text, at, first - at);
                out += marks.ratio;
                out.append(text, first + 1, second - first - 1);
                at = second;
                continue;
            }
        }
        if (!signedNumber && mark == '-' && first + 1 < text.size() && isAsciiDigit(text[first + 1])) {
            std::vector<std::string_view> groups = {text.substr(at, first - at)};
            std::size_t end = first;
            while (end + 1 < text.size() && text[end] == '-' && isAsciiDigit(text[end + 1])) {
                const std::size_t groupEnd = digitRunEnd(text, end + 1);
                groups.push_back(text.substr(end + 1, groupEnd - end - 1));
                end = groupEnd;
            }
            std::size_t digits = 0;
            bool plain = !joinsOn(end);
            for (const std::string_view g : groups) {
                digits += g.size();
                plain = plain && !zeroLed(g) && g.size() <= 4;
            }
            // A telephone number or a postal code has a group led by a zero or seven digits
            // and more; two years are a range too ("2014-2017"). A range goes up: "1500-28" is
            // a difference, "2008-12" a month. A block address follows its place's name.
            const auto value = [](std::string_view g) { return std::stoll(std::string(g)); };
            const bool range = groups.size() == 2 && plain && (digits < 7 || (groups[0].size() == 4 && groups[1].size() == 4)) &&
                               value(groups[0]) < value(groups[1]);
            const bool block = groups.size() >= 3 && plain && !marks.blockJoin.empty() && groups[0].size() <= 3 && digits <= 8 &&
                               is_cjk_character(before);
            if (range || block) {
                for (std::size_t k = 0; k < groups.size(); ++k) {
                    if (k > 0) out += range ? marks.range : marks.blockJoin;
                    out += groups[k];
                }
                at = sayUnit(end);
            } else {
                out.append(text, at, end - at);
                at = end;
            }
            continue;
        }
        // A number with its thousands grouped and its decimals, then its unit.
        std::size_t end = first;
        while (end + 3 < text.size() && text[end] == ',' && digitRunEnd(text, end + 1) == end + 4) end += 4;
        if (end + 1 < text.size() && text[end] == '.' && isAsciiDigit(text[end + 1])) end = digitRunEnd(text, end + 1);
        out.append(text, at, end - at);
        const bool dotted = end + 1 < text.size() && text[end] == '.' && isAsciiDigit(text[end + 1]);
        at = dotted || fields ? end : sayUnit(end);
    }
    return out;
}

}  // namespace verbalith::tn
