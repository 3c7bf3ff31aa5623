#include "verbalith/tn/es/sentence_context.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/es/measure.hpp"
#include "verbalith/tn/es/money.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/es/time.hpp"
#include "verbalith/tn/shared/european_context.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn::es {

namespace {

const ScaledAmounts& scaledAmounts() {
    static const ScaledAmounts amounts{
        {{"MM", "mil millones", "mil millones"}, {"M", "millones", "millon"}, {"mill", "millones", "millon"},
         {"mil M", "mil millones", "mil millones"}},
        {{"\xE2\x82\xAC", "euros"}, {"EUR", "euros"}, {"$", "dolares"}, {"USD", "dolares"}, {"\xC2\xA3", "libras"},
         {"\xC2\xA5", "yenes"}},
        "de ", false, ""};
    return amounts;
}

const MonthShortForms& monthShortForms() {
    static const MonthShortForms months{
        {{"ene", "enero"}, {"feb", "febrero"}, {"mar", "marzo"}, {"abr", "abril"}, {"may", "mayo"}, {"jun", "junio"},
         {"jul", "julio"}, {"ago", "agosto"}, {"sep", "septiembre"}, {"sept", "septiembre"}, {"set", "septiembre"},
         {"oct", "octubre"}, {"nov", "noviembre"}, {"dic", "diciembre"}},
        "de ", false};
    return months;
}

// Words after which a number of two parts is a figure's, a section's or a version's, and
// the names of programs and formats that a version follows, beside those named in
// capitals or with a capital inside ("WordPerfect 5.0").
constexpr std::string_view partsNumberingWords[] = {
    "figura", "tabla", "secci\xC3\xB3n", "seccion", "cap\xC3\xADtulo", "capitulo", "ap\xC3\xA9ndice", "apendice",
    "apartado", "ejemplo", "ecuaci\xC3\xB3n", "paso", "parte", "versi\xC3\xB3n", "version", "formato",
    "debian", "gnu/linux", "linux", "gnome", "kde", "gtk", "qt", "gimp", "libreoffice", "openoffice.org", "firefox",
    "thunderbird", "vlc", "perl", "python", "php", "java", "samba", "apache", "opengl", "directx", "unicode", "diseqc",
    "glibc", "solaris", "wesnoth", "kernel", "n\xC3\xBA" "cleo", "fuentes",
    // A package's relation to a version ("(>= 4.0)").
    ">=", "<=", ">>", "<<"};

// The digit runs of a word joined by single points ("11.5", "192.168.0.1"), each of one
// to three digits; none when the word is anything else.
std::vector<std::string_view> dottedParts(std::string_view core) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at <= core.size();) {
        std::size_t end = at;
        while (end < core.size() && core[end] >= '0' && core[end] <= '9') ++end;
        if (end == at || end - at > 3 || (end < core.size() && core[end] != '.')) return {};
        parts.push_back(core.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A noun in the plural after a number counts it: "9.30 euros", "12.15 puntos", "2.5 veces".
bool countsNoun(std::string_view word) {
    static constexpr std::string_view joiners[] = {"sobre", "hasta", "desde", "antes", "despu\xC3\xA9s", "entonces", "pues", "menos", "m\xC3\xA1s"};
    return word.size() >= 4 && word.ends_with('s') && std::ranges::all_of(word, [](char c) { return (c >= 'a' && c <= 'z') || (c & 0x80) != 0; }) &&
           std::ranges::find(joiners, word) == std::end(joiners);
}

// "calibre 1.48", "line-height: 1.2", "devuelve 0.14": Spanish writes its
// decimals with a comma, so a point between digits that groups no thousands ("2.500") is
// the text's own (a version's, a program's value), said as "punto" and written back as it
// stands; said "coma" it came back with a comma. Beside a unit, a currency or a time the
// number is the measure's, the amount's or the time's.
bool readPointBetweenDigits(WordRewrites& rewrites, std::size_t i) {
    const MarkedWord& w = rewrites.words()[i];
    // "-90.0" as "90.0", after its minus.
    const bool negative = w.core.starts_with('-');
    const std::string_view core = w.core.substr(negative ? 1 : 0);
    const std::size_t point = core.find('.');
    if (point == std::string_view::npos || point > 18 || !isDigits(core.substr(0, point)) || !isDigits(core.substr(point + 1)) ||
        core.size() - point - 1 == 3)
        return false;
    // After its sign the number is an amount, after "la" or "las" a time ("a las 9.30").
    if (i > 0 && rewrites.words()[i - 1].trail.empty()) {
        const std::string_view before = rewrites.words()[i - 1].core;
        if (before == "la" || before == "las" ||
            std::ranges::any_of(scaledAmounts().currencies, [&](const CurrencyName& c) { return c.sign == before; }))
            return false;
    }
    if (const MarkedWord* next = rewrites.at(i + 1); next && w.trail.empty()) {
        const std::string span = std::string(core) + " " + std::string(next->core);
        if (is_unit_after_version(next->core) || measure::parse(span) || money::parse(span) || time::parse(span) ||
            countsNoun(next->core))
            return false;
    }
    const std::optional<std::int64_t> whole = parse_int64_digits(core.substr(0, point));
    if (!whole) return false;
    rewrites.replace(w.coreBegin, w.coreEnd, (negative ? "menos " : "") + number_to_words(*whole) + " punto " +
                                                 spell_digits_with(core.substr(point + 1), digit_words()));
    return true;
}

// An IPv4 address ("192.168.0.1", not after such a word) is said digit by digit with its points, as the way
// back reads an address, and so is a section's number of five parts or more
// ("12.1.1.14.4."), which no address has: the telephone reader took its groups. A section's or
// a version's number of two parts ("Sección 11.5", "6.2." heading a line) is said as a
// version, its first part a number: said as a decimal it came back with a comma. Three
// or four parts ("GNOME 3.38.5") stay as written.
void readDottedNumbers(WordRewrites& rewrites) {
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const MarkedWord& w = words[i];
        if (w.core.size() >= 4 && w.core[0] == '-' && w.core[1] >= '0' && w.core[1] <= '9') {
            readPointBetweenDigits(rewrites, i);
            continue;
        }
        if (w.core.size() < 3 || w.core[0] < '0' || w.core[0] > '9') continue;
        const std::vector<std::string_view> parts = dottedParts(w.core);
        // Most such words are plain numbers: look for the word before only when it has points.
        if (parts.size() < 2) {
            readPointBetweenDigits(rewrites, i);
            continue;
        }
        const bool numbered = i > 0 && words[i - 1].trail.empty() &&
                              std::ranges::find(partsNumberingWords, lowercase(words[i - 1].core)) != std::end(partsNumberingWords);
        const auto byte = [](std::string_view part) { return *parse_int64_digits(part) <= 255; };
        if ((parts.size() == 4 && !numbered && std::ranges::all_of(parts, byte)) || parts.size() >= 5) {
            std::string said;
            for (const std::string_view part : parts) {
                if (!said.empty()) said += " punto ";
                said += spell_digits_with(part, digit_words());
            }
            rewrites.replace(w.coreBegin, w.coreEnd, std::move(said));
            continue;
        }
        if (parts.size() != 2 || (parts[0].size() > 1 && parts[0][0] == '0')) continue;
        const bool heading = i == 0 && w.trail.starts_with('.') && words.size() > 1;
        const bool afterProgram = i > 0 && words[i - 1].trail.empty() && names_program(words[i - 1].core) &&
                                  !(i + 1 < words.size() && is_unit_after_version(words[i + 1].core));
        if (!numbered && !heading && !afterProgram) {
            readPointBetweenDigits(rewrites, i);
            continue;
        }
        rewrites.replace(w.coreBegin, w.coreEnd,
                         number_to_words(*parse_int64_digits(parts[0])) + " punto " + spell_digits_with(parts[1], digit_words()));
    }
}

// A word "m" alone, with at most a mark after it: the rest need not be split into words.
bool holdsLoneM(std::string_view text) {
    for (std::size_t at = text.find(" m"); at != std::string_view::npos; at = text.find(" m", at + 2)) {
        if (at + 2 == text.size() || text[at + 2] == ' ' || text[at + 2] == ',' || text[at + 2] == '.' || text[at + 2] == ')') return true;
    }
    return false;
}

// "2 h 30 m 10 s", "0100 h 060 m": an "m" between a count of hours and one of seconds
// is the duration's minutes, no metres.
void readMinutesOfDurations(WordRewrites& rewrites) {
    const std::vector<MarkedWord>& words = rewrites.words();
    const auto counts = [&words](std::size_t k, std::string_view unit) {
        return k + 1 < words.size() && words[k].trail.empty() && isDigits(words[k].core) && words[k + 1].core == unit &&
               words[k + 1].lead.empty();
    };
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].core != "m" || !words[i].lead.empty() || !counts(i - 1, "m")) continue;
        const bool afterHours = i >= 3 && words[i - 2].trail.empty() && counts(i - 3, "h");
        const bool beforeSeconds = words[i].trail.empty() && counts(i + 1, "s");
        if (afterHours || beforeSeconds) rewrites.replace(words[i].coreBegin, words[i].coreEnd, "min");
    }
}

// A terminal's control sequence written out ("ESC [ ? 5 h", "ESC [ 1 m") ends in a
// letter that names the command, no unit: its number before it is said alone, and the
// letter stays ("cinco h"), where the measure reader took "5 h" for five hours.
void readControlSequences(WordRewrites& rewrites) {
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i + 2 < words.size(); ++i) {
        if (words[i].core != "ESC" || !words[i].trail.empty() || !words[i + 1].core.empty() ||
            std::string_view("[()").find(rewrites.text()[words[i + 1].begin]) == std::string_view::npos)
            continue;
        // The parameters, up to the letter that ends the sequence.
        for (std::size_t k = i + 1; k + 1 < words.size() && k <= i + 8; ++k) {
            const MarkedWord& final = words[k + 1];
            const bool letter = final.core.size() == 1 && std::isalpha(static_cast<unsigned char>(final.core[0])) != 0;
            if (letter && isDigits(words[k].core) && words[k].core.size() <= 4 && words[k].trail.empty() && final.lead.empty())
                rewrites.replace(words[k].coreBegin, words[k].coreEnd, number_to_words(*parse_int64_digits(words[k].core)));
            if (letter || (!words[k].core.empty() && !isDigits(words[k].core))) break;
        }
    }
}

// An apostrophe between digits marks the decimals as a comma does ("0'00€", "10'5 kg",
// "0'001"), an older hand's habit the catalogues keep: read as the comma, where each side was
// said as a number of its own ("cero'uno", the zeros of "001" lost). Three digits after a
// whole number other than 0 ("5'345") may group thousands and stay. Nothing for a text
// without one.
std::optional<std::string> apostropheDecimals(std::string_view text) {
    std::size_t at = text.find('\'');
    if (at == std::string_view::npos) return std::nullopt;
    const auto digit = [&text](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    std::string out;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = text.find('\'', at + 1)) {
        std::size_t from = at;
        while (from > 0 && digit(from - 1)) --from;
        std::size_t to = at + 1;
        while (digit(to)) ++to;
        if (from == at || to == at + 1) continue;
        const bool opens = from == 0 || std::string_view(" ([").find(text[from - 1]) != std::string_view::npos;
        const unsigned char after = to < text.size() ? static_cast<unsigned char>(text[to]) : ' ';
        const bool closes = after >= 0x80 || std::string_view(" .,;:)%").find(static_cast<char>(after)) != std::string_view::npos;
        const bool thousands = to - at - 1 == 3 && text.substr(from, at - from) != "0";
        if (!opens || !closes || thousands) continue;
        out.append(text, copied, at - copied);
        out += ',';
        copied = at + 1;
    }
    if (copied == 0) return std::nullopt;
    out.append(text, copied, std::string_view::npos);
    return out;
}

// "180º", "-5º", "32,5º", "100ºC": the ordinal indicator typed for the degree sign, as the
// Spanish keyboard invites. A sign, decimals, a scale's letter, minutes after it or a value
// of 0 or above 20 make it degrees, unless a singular determiner stands before it ("el 25º
// aniversario", "su 50º"); "3º B" and "5º de primaria" stay ordinals. Nothing for a text
// without one.
std::optional<std::string> degreesTypedAsOrdinals(std::string_view text) {
    static constexpr std::string_view indicator = "\xC2\xBA";
    std::size_t at = text.find(indicator);
    if (at == std::string_view::npos) return std::nullopt;
    static constexpr std::string_view determiners[] = {"el", "del", "al", "un", "su", "este", "ese", "aquel", "cada",
                                                       "mi", "tu", "nuestro", "vuestro"};
    const auto digit = [&text](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    std::string out;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = text.find(indicator, at + indicator.size())) {
        if (at == 0 || !digit(at - 1)) continue;
        std::size_t from = at;
        while (from > 0 && (digit(from - 1) || text[from - 1] == ',' || text[from - 1] == '.')) --from;
        const bool sign = from > 0 && (text[from - 1] == '-' || text[from - 1] == '+');
        const std::size_t start = sign ? from - 1 : from;
        if (!digit(from) || (start > 0 && std::string_view(" ([").find(text[start - 1]) == std::string_view::npos)) continue;
        const std::string_view number = text.substr(from, at - from);
        const std::size_t point = number.find_last_of(",.");
        const bool decimals = point != std::string_view::npos && (number[point] == ',' || number.size() - point - 1 != 3);
        const std::size_t after = at + indicator.size();
        const bool scale = after < text.size() && (text[after] == 'C' || text[after] == 'F') &&
                           (after + 1 == text.size() || !std::isalpha(static_cast<unsigned char>(text[after + 1])));
        std::size_t minutesEnd = after + 1;
        while (digit(minutesEnd)) ++minutesEnd;
        const bool minutes = after < text.size() && text[after] == ' ' && minutesEnd > after + 1 && minutesEnd < text.size() &&
                             text[minutesEnd] == '\'';
        std::int64_t value = 0;
        for (std::size_t k = from; k < at && value <= 20; ++k) {
            if (digit(k)) value = value * 10 + (text[k] - '0');
            if (text[k] == ',' || (text[k] == '.' && decimals)) break;
        }
        std::size_t wordEnd = start;
        while (wordEnd > 0 && text[wordEnd - 1] == ' ') --wordEnd;
        std::size_t wordBegin = wordEnd;
        while (wordBegin > 0 && text[wordBegin - 1] != ' ') --wordBegin;
        const std::string previous = lowercase(text.substr(wordBegin, wordEnd - wordBegin));
        const bool determined = std::ranges::find(determiners, previous) != std::end(determiners);
        if (!sign && !decimals && !scale && !minutes && (determined || (value >= 1 && value <= 20))) continue;
        out.append(text, copied, at - copied);
        out += "\xC2\xB0";
        copied = after;
    }
    if (copied == 0) return std::nullopt;
    out.append(text, copied, std::string_view::npos);
    return out;
}

}  // namespace

std::string read_in_context(std::string_view given) {
    std::optional<std::string> signed_ = minus_signs_opening_numbers(given);
    if (std::optional<std::string> decimals = apostropheDecimals(signed_ ? std::string_view(*signed_) : given)) signed_ = std::move(decimals);
    if (std::optional<std::string> degrees = degreesTypedAsOrdinals(signed_ ? std::string_view(*signed_) : given)) signed_ = std::move(degrees);
    const std::string_view written = signed_ ? std::string_view(*signed_) : given;
    const std::optional<std::string> offsets = say_clock_offsets(written, {"mas", "menos", digit_words()});
    const std::string_view text = offsets ? std::string_view(*offsets) : written;
    // Most sentences hold no scale's short form and no month's: nothing to split for them.
    const bool minutes = holdsLoneM(text);
    const bool control = text.find("ESC ") != std::string_view::npos;
    if (text.find(" M") == std::string_view::npos && text.find("mill") == std::string_view::npos &&
        text.find('.') == std::string_view::npos && !minutes && !control)
        return std::string(text);
    WordRewrites rewrites(text);
    if (control) readControlSequences(rewrites);
    if (minutes) readMinutesOfDurations(rewrites);
    readDottedNumbers(rewrites);
    read_scaled_amounts(rewrites, scaledAmounts());
    read_month_short_forms(rewrites, monthShortForms());
    return rewrites.result();
}

}  // namespace verbalith::tn::es
