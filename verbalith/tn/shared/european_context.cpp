#include "verbalith/tn/shared/european_context.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/clock_parts.hpp"
#include "verbalith/tn/shared/music_note.hpp"
#include "verbalith/tn/shared/numbered_placeholder.hpp"

namespace verbalith::tn {

namespace {

// An amount in digits with "." and "," between them ("1,2", "1.500").
bool isAmount(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9' || text.back() < '0' || text.back() > '9') return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == ',' || c == '.')) return false;
    }
    return true;
}

const CurrencyName* currencyOf(std::string_view text, const ScaledAmounts& amounts) {
    for (const CurrencyName& currency : amounts.currencies) {
        if (text == currency.sign) return &currency;
    }
    return nullptr;
}

// Below two: "1", "1,2", "0,5" (the integer part before "," is 0 or 1).
bool belowTwo(std::string_view amount) {
    const std::string_view whole = amount.substr(0, amount.find(','));
    return whole == "0" || whole == "1";
}

}  // namespace

void read_scaled_amounts(WordRewrites& rewrites, const ScaledAmounts& amounts) {
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const MarkedWord& number = words[i];
        if (!number.trail.empty()) continue;
        std::string_view amount = number.core;
        const CurrencyName* currency = nullptr;
        for (const CurrencyName& c : amounts.currencies) {
            if (amount.starts_with(c.sign) && isAmount(amount.substr(c.sign.size()))) {
                currency = &c;
                amount.remove_prefix(c.sign.size());
                break;
            }
        }
        if (!isAmount(amount)) continue;
        const MarkedWord& scaleWord = words[i + 1];
        if (!scaleWord.lead.empty()) continue;
        const ScaleWord* scale = nullptr;
        std::string_view glued;
        for (const ScaleWord& s : amounts.scales) {
            if (!scaleWord.core.starts_with(s.written)) continue;
            const std::string_view rest = scaleWord.core.substr(s.written.size());
            if (!rest.empty() && (currency || !currencyOf(rest, amounts))) continue;
            scale = &s;
            glued = rest;
            break;
        }
        if (!scale) continue;
        if (!glued.empty()) currency = currencyOf(glued, amounts);
        std::size_t end = scaleWord.coreEnd;
        std::string_view trail = scaleWord.trail;
        bool keepFullStop = false;
        // "Mrd." takes its full stop, which stays when it also ends the sentence.
        if (glued.empty() && trail.starts_with('.')) {
            ++end;
            // A capital after it may be a noun's ("Mrd. Euro"): only the text's end is sure.
            keepFullStop = rewrites.at(i + 2) == nullptr;
            trail.remove_prefix(1);
        }
        if (!currency && glued.empty() && trail.empty()) {
            if (const MarkedWord* after = rewrites.at(i + 2); after && after->lead.empty()) {
                if (const CurrencyName* c = currencyOf(after->core, amounts)) {
                    currency = c;
                    end = after->coreEnd;
                }
            }
        }
        const bool singular = amount == "1" || (amounts.singular_below_two && belowTwo(amount));
        std::string spoken = std::string(amount) + " " + std::string(singular ? scale->singular : scale->plural);
        if (currency) {
            const std::string_view name = currency->name;
            const bool vowel = !amounts.before_vowel.empty() && !name.empty() &&
                               std::string_view("aeiou").find(name[0]) != std::string_view::npos;
            spoken += " ";
            spoken += vowel ? amounts.before_vowel : amounts.before_currency;
            spoken += name;
        }
        if (keepFullStop) spoken += '.';
        rewrites.replace(number.coreBegin, end, std::move(spoken));
        ++i;
    }
}

void read_month_short_forms(WordRewrites& rewrites, const MonthShortForms& months) {
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 1; i < words.size(); ++i) {
        const MarkedWord& w = words[i];
        const MarkedWord& day = words[i - 1];
        if (!w.trail.starts_with('.') || !w.lead.empty() || day.trail != (months.dayStop ? "." : "")) continue;
        if (day.core.empty() || day.core.size() > 2 || day.core.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const int value = std::stoi(std::string(day.core));
        if (value < 1 || value > 31) continue;
        for (const MonthShortForm& form : months.forms) {
            if (w.core != form.written) continue;
            std::string spoken = std::string(months.before) + std::string(form.name);
            if (rewrites.fullStopEnds(i)) spoken += '.';
            rewrites.replace(w.coreBegin, w.coreEnd + 1, std::move(spoken));
            break;
        }
    }
}

std::optional<std::string> say_clock_offsets(std::string_view text, const OffsetWords& words) {
    const auto digit = [text](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const auto letterOrDigit = [text, &digit](std::size_t at) {
        const char c = text[at];
        return digit(at) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    std::string out;
    std::size_t copied = 0;
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
        // h:mm or hh:mm, then the sign and four digits, nothing glued on either side.
        if (colon == 0 || !digit(colon - 1)) continue;
        const std::size_t hour = colon >= 2 && digit(colon - 2) ? colon - 2 : colon - 1;
        if ((hour > 0 && (letterOrDigit(hour - 1) || text[hour - 1] == ':')) || !digit(colon + 1) || !digit(colon + 2)) continue;
        const std::size_t sign = colon + 3;
        if (sign >= text.size() || (text[sign] != '+' && text[sign] != '-')) continue;
        if (!digit(sign + 1) || !digit(sign + 2) || !digit(sign + 3) || !digit(sign + 4)) continue;
        if (sign + 5 < text.size() && letterOrDigit(sign + 5)) continue;
        if (!clock_time(text.substr(hour, colon - hour), text.substr(colon + 1, 2), false)) continue;
        out.append(text.substr(copied, sign - copied));
        out += ' ';
        out += text[sign] == '+' ? words.plus : words.minus;
        for (std::size_t k = sign + 1; k < sign + 5; ++k) {
            out += ' ';
            out += words.digits[static_cast<std::size_t>(text[k] - '0')];
        }
        copied = sign + 5;
    }
    if (copied == 0) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

namespace {

// The parts of "15.84" or "9.7.1": two or more runs of one to three digits, one point
// apart; the first does not open with a zero, as "01.02." opens a date.
std::vector<std::string_view> numberParts(std::string_view core, std::size_t fewest = 2) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        std::size_t end = at;
        while (end < core.size() && core[end] >= '0' && core[end] <= '9') ++end;
        if (end == at || end - at > 3 || (parts.empty() && core[at] == '0' && end - at > 1)) return {};
        parts.push_back(core.substr(at, end - at));
        if (end == core.size()) break;
        if (core[end] != '.') return {};
        at = end + 1;
    }
    if (parts.size() < fewest) return {};
    return parts;
}

// Programs and formats whose names are also words, or look like them.
constexpr std::string_view programNames[] = {"perl", "python", "php", "ruby", "java", "nmap", "apache", "samba", "qt",
                                             "gtk", "bash", "emacs", "firefox", "thunderbird", "winamp", "windows", "linux",
                                             "xen", "squid", "postfix", "exim", "openssl", "openssh", "mozilla", "unicode", "excel",
                                             "glibc", "kernel", "noyau"};
// Codes of currencies, written in capitals before an amount ("EUR 7.99").
constexpr std::string_view currencyCodes[] = {"EUR", "USD", "CHF", "GBP", "JPY", "DM", "DEM", "ATS", "FRF", "BEF", "CAD"};

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// A program's or a format's name, after which two parts are its version ("Perl 5.8",
// "LibreOffice 7.0", "ODF 1.2", "BY-SA 3.0", "GNU/Linux 12.0", "Kernelversion 2.6"): a
// name in capitals, a capital inside a word, a compound ending in "version" or a
// program's name that is also a word.
bool namesProgram(std::string_view word) {
    if (word.size() < 2) return false;
    if (const std::size_t slash = word.find('/'); slash != std::string_view::npos) {
        return (slash > 0 && namesProgram(word.substr(0, slash))) || namesProgram(word.substr(slash + 1));
    }
    // "pré-ODF": the name after a prefix.
    if (const std::size_t hyphen = word.rfind('-'); hyphen != std::string_view::npos && hyphen + 1 < word.size() && isLower(word[0]))
        return namesProgram(word.substr(hyphen + 1));
    const std::string lowered = lowercase(word);
    if (lowered.size() > 7 && lowered.ends_with("version")) return true;
    if (std::ranges::find(programNames, lowered) != std::end(programNames)) return true;
    for (std::size_t k = 1; k < word.size(); ++k) {
        if (isLower(word[k - 1]) && isUpper(word[k])) return true;
    }
    if (!isUpper(word[0]) || std::ranges::find(currencyCodes, word) != std::end(currencyCodes)) return false;
    std::size_t capitals = 0;
    for (const char c : word) {
        if (isUpper(c)) ++capitals;
        else if (!(c >= '0' && c <= '9') && c != '-') return false;
    }
    return capitals >= 2;
}

// Units after a number that make it a measure, whatever names it ("CPU 2.4 GHz").
constexpr std::string_view unitsAfterVersion[] = {"GB", "MB", "KB", "kB", "TB", "GiB", "MiB", "KiB", "TiB", "GHz", "MHz",
                                                  "kHz", "Hz", "kg", "g", "km", "m", "cm", "mm", "l", "ml", "V", "W",
                                                  "A", "s", "ms", "%", "Zoll", "pt", "px"};

// The word numbers what follows, also after an elided article ("l'annexe", "l’étape").
bool numbers(const NumberedParts& spoken, std::string_view word) {
    for (const std::string_view apostrophe : {"'", "\xE2\x80\x99"}) {
        if (const std::size_t at = word.find(apostrophe); at != std::string_view::npos) word.remove_prefix(at + apostrophe.size());
    }
    return std::ranges::find(spoken.numberingWords, lowercase(word)) != spoken.numberingWords.end();
}

bool isDayAndMonth(std::string_view dayDigits, std::string_view monthDigits) {
    const std::int64_t day = *parse_int64_digits(dayDigits), month = *parse_int64_digits(monthDigits);
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Whether a digit or a capital, a point and a digit stand together anywhere in the text.
bool holdsPointBeforeDigit(std::string_view text) {
    for (std::size_t at = text.find('.', 1); at != std::string_view::npos && at + 1 < text.size(); at = text.find('.', at + 1)) {
        const char before = text[at - 1];
        if (((before >= '0' && before <= '9') || (before >= 'A' && before <= 'Z')) && text[at + 1] >= '0' && text[at + 1] <= '9')
            return true;
    }
    return false;
}

// An appendix's section or figure, "A.3" or "B.2.1": its capital, then its parts digit by digit.
std::optional<std::string> appendixNumber(std::string_view core, const NumberedParts& spoken) {
    if (core.size() < 3 || core[0] < 'A' || core[0] > 'Z' || core[1] != '.') return std::nullopt;
    const std::vector<std::string_view> parts = numberParts(core.substr(2), 1);
    if (parts.empty()) return std::nullopt;
    std::string said(1, core[0]);
    for (const std::string_view part : parts) {
        said += spoken.point;
        said += spell_digits_with(part, spoken.digits);
    }
    return said;
}

}  // namespace

bool names_program(std::string_view word) {
    return namesProgram(word);
}

bool is_unit_after_version(std::string_view word) {
    return std::ranges::find(unitsAfterVersion, word) != std::end(unitsAfterVersion);
}

void read_numbered_parts(WordRewrites& rewrites, const NumberedParts& spoken) {
    // Asked of every sentence: most hold no number of parts.
    if (!holdsPointBeforeDigit(rewrites.text())) return;
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const MarkedWord& w = words[i];
        if (w.core.size() < 3) continue;
        const bool digit = w.core[0] >= '0' && w.core[0] <= '9';
        if (!digit && !(w.core[0] >= 'A' && w.core[0] <= 'Z' && w.core[1] == '.')) continue;
        const bool afterNumberingWord = i > 0 && words[i - 1].trail.empty() && numbers(spoken, words[i - 1].core);
        // "Abschnitt A.2", "A.3." heading a line.
        if (!digit) {
            if (afterNumberingWord || (i == 0 && w.trail.starts_with('.'))) {
                if (std::optional<std::string> said = appendixNumber(w.core, spoken)) rewrites.replace(w.coreBegin, w.coreEnd, std::move(*said));
            }
            continue;
        }
        const std::vector<std::string_view> parts = numberParts(w.core);
        if (parts.empty()) continue;
        const bool afterProgram = !afterNumberingWord && i > 0 && words[i - 1].trail.empty() && namesProgram(words[i - 1].core) &&
                                  !(i + 1 < words.size() && is_unit_after_version(words[i + 1].core));
        if (!afterNumberingWord && !afterProgram) {
            // "1.000.000" groups its thousands; in German "12.03.24" is a date with its year.
            if (std::all_of(parts.begin() + 1, parts.end(), [](std::string_view p) { return p.size() == 3; })) continue;
            if (spoken.dayAndMonthWithStops && parts.size() == 3 && parts[2].size() == 2 && isDayAndMonth(parts[0], parts[1])) continue;
            // A line that opens with "5.22." is headed by its number: no day and month.
            const bool dayAndMonth = spoken.dayAndMonthWithStops && parts.size() == 2 && isDayAndMonth(parts[0], parts[1]);
            const bool heading = i == 0 && w.trail.starts_with('.') && (words.size() == 1 || !dayAndMonth);
            if (!heading && parts.size() < 3) continue;
        }
        std::string said = spoken.speak(*parse_int64_digits(parts[0]));
        for (std::size_t p = 1; p < parts.size(); ++p) {
            said += spoken.point;
            said += spell_digits_with(parts[p], spoken.digits);
        }
        rewrites.replace(w.coreBegin, w.coreEnd, std::move(said));
    }
}

bool is_ipv6_address(std::string_view word) {
    if (word.find("::") == std::string_view::npos) return false;
    for (const std::string_view open : {"\xE2\x80\x9E", "\"", "'", "["}) {
        if (word.starts_with(open)) word.remove_prefix(open.size());
    }
    for (const std::string_view close : {"\xE2\x80\x9C", "\xE2\x80\x9D", "\"", "'", "]"}) {
        if (word.ends_with(close)) word.remove_suffix(close.size());
    }
    return !word.empty() && word.find_first_of("0123456789") != std::string_view::npos &&
           std::all_of(word.begin(), word.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.' || c == '/';
           });
}

namespace {

// An octave mark before a digit, as every note of a score holds ("c'4", "e,8").
bool holdsMarkBeforeDigit(std::string_view sentence) {
    // One search per mark: a search for either of two bytes goes byte by byte.
    for (const char mark : {'\'', ','}) {
        for (std::size_t at = sentence.find(mark); at != std::string_view::npos; at = sentence.find(mark, at + 1)) {
            if (at + 1 < sentence.size() && isAsciiDigit(sentence[at + 1])) return true;
        }
    }
    return false;
}

// The German and French scale words and their short forms: "millions", "Milliarden",
// "billions", "Mio.", "Mrd.", "Md".
bool opensScale(std::string_view text) {
    std::string start(text.substr(0, 4));
    for (char& c : start) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const std::string_view scale : {"mil", "bil", "tril", "mrd", "mio", "md"}) {
        if (start.starts_with(scale)) return true;
    }
    return false;
}

}  // namespace

std::string read_around_kept_words(std::string_view sentence, const std::function<std::string(std::string_view)>& read) {
    // Asked of every sentence: nearly none holds "::", a "$" or a note.
    const bool addresses = sentence.find("::") != std::string_view::npos;
    const bool placeholders = sentence.find('$') != std::string_view::npos;
    if (!addresses && !placeholders && !holdsMarkBeforeDigit(sentence)) return read(sentence);
    std::string out;
    std::size_t pending = 0;
    const auto add = [&out](std::string_view piece) {
        if (piece.empty()) return;
        if (!out.empty()) out += ' ';
        out += piece;
    };
    for (std::size_t at = 0; at < sentence.size();) {
        while (at < sentence.size() && sentence[at] == ' ') ++at;
        const std::size_t begin = at;
        while (at < sentence.size() && sentence[at] != ' ') ++at;
        std::string_view word = sentence.substr(begin, at - begin);
        // The sentence's mark after the address is the sentence's: "::1." , "::1,".
        std::size_t end = at;
        while (end > begin && (sentence[end - 1] == '.' || sentence[end - 1] == ',' || sentence[end - 1] == ';' || sentence[end - 1] == ')'))
            --end;
        std::size_t start = begin;
        while (start < end && (sentence[start] == '(' || sentence[start] == '[' || sentence[start] == '"')) ++start;
        word = sentence.substr(start, end - start);
        // A placeholder's digit with a group of three or a scale after it is an amount
        // ("$1 000", "$2 millions", "$3 Mrd."); one before a colon is the template's
        // ("Spalte $4: …").
        const bool amount = at + 1 < sentence.size() && (isAsciiDigit(sentence[at + 1]) || opensScale(sentence.substr(at + 1)));
        const std::string_view placeholder = word.ends_with(':') ? word.substr(0, word.size() - 1) : word;
        const bool kept = (addresses && word.starts_with("::") && is_ipv6_address(sentence.substr(begin, end - begin))) ||
                          (placeholders && !amount && is_numbered_placeholder(placeholder)) || is_music_note(word);
        if (!kept) continue;
        if (trim(sentence.substr(pending, begin - pending)).empty()) {
            add(sentence.substr(begin, at - begin));
        } else {
            add(read(sentence.substr(pending, begin - pending)));
            add(sentence.substr(begin, at - begin));
        }
        pending = at;
    }
    if (pending == 0) return read(sentence);
    add(read(sentence.substr(pending)));
    return out;
}

std::optional<std::string> minus_signs_opening_numbers(std::string_view text) {
    static constexpr std::string_view minus = "\xe2\x88\x92";
    // Asked of every text: the search is for the sign's first byte, which few hold.
    std::size_t at = text.find(minus[0]);
    if (at == std::string_view::npos) return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = text.find(minus[0], at + 1)) {
        if (text.substr(at, minus.size()) != minus) continue;
        const std::size_t next = at + minus.size();
        const bool opens = at == 0 || std::string_view(" ([|=").find(text[at - 1]) != std::string_view::npos;
        if (!opens || next >= text.size() || text[next] < '0' || text[next] > '9') continue;
        out.append(text, copied, at - copied);
        out += '-';
        copied = next;
    }
    if (copied == 0) return std::nullopt;
    out.append(text, copied, std::string_view::npos);
    return out;
}

}  // namespace verbalith::tn
