#include "verbalith/tn/de/sentence_context.hpp"

#include <algorithm>
#include <optional>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/de/date.hpp"
#include "verbalith/tn/de/measure.hpp"
#include "verbalith/tn/de/money.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/de/ordinal.hpp"
#include "verbalith/tn/de/time.hpp"
#include "verbalith/tn/shared/european_context.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"
#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn::de {

namespace {

constexpr std::string_view enDash = "\xE2\x80\x93";

struct Day {
    std::string_view written, spoken;
};
constexpr Day days[] = {{"Mo", "Montag"},  {"Di", "Dienstag"}, {"Mi", "Mittwoch"}, {"Do", "Donnerstag"},
                        {"Fr", "Freitag"}, {"Sa", "Samstag"},  {"So", "Sonntag"}};

std::optional<std::string_view> dayName(std::string_view written) {
    if (written.ends_with('.')) written.remove_suffix(1);
    for (const Day& day : days) {
        if (day.written == written) return day.spoken;
    }
    return std::nullopt;
}

constexpr std::string_view regnalNames[] = {
    "Albrecht", "August",    "Benedikt", "Christian", "Clemens", "Eduard",   "Elisabeth", "Ferdinand", "Franz",
    "Friedrich", "Georg",    "Gregor",   "Gustav",    "Heinrich", "Innozenz", "Johann",    "Johannes",  "Josef",
    "Joseph",   "Karl",      "Katharina", "Klemens",  "Konrad",  "Leo",      "Leopold",   "Ludwig",    "Maria",
    "Maximilian", "Napoleon", "Otto",    "Paul",      "Peter",   "Philipp",  "Pius",      "Richard",   "Rudolf",
    "Sigismund", "Wilhelm"};
// The regnal names of queens and empresses, whose numeral takes "die".
constexpr std::string_view feminineRegnalNames[] = {"Elisabeth", "Katharina", "Maria"};
constexpr std::string_view numberingWords[] = {"kapitel", "teil",   "band",  "akt",    "artikel", "abschnitt",
                                               "buch",    "szene",  "klasse", "stufe", "staffel", "folge",
                                               "paragraph", "paragraf", "weltkrieg", "psalm", "tafel", "anhang"};

// Words after which a number of parts is a figure's, a section's or a version's, and the
// names of programs and formats that a version follows.
constexpr std::string_view partsNumberingWords[] = {
    "abbildung", "tabelle", "abschnitt", "kapitel", "anhang", "beispiel", "gleichung", "schritt", "teil", "version",
    "format",    "quellformat", "quellpaketformat", "debian", "gimp", "gnome", "kde", "linux", "linux-kernel", "oauth",
    // a package relation's version: "libc6 (>= 2.25)"
    ">=", "<=", ">>", "<<"};

// Titles between a preposition and a ruler's name ("unter Papst Pius XII.").
constexpr std::string_view rulersTitles[] = {"papst", "k\xC3\xB6nig", "k\xC3\xB6nigin", "kaiser", "kaiserin",
                                             "zar", "zarin", "herzog", "herzogin", "kurf\xC3\xBCrst", "f\xC3\xBCrst",
                                             "graf", "prinz", "prinzessin"};
// Prepositions whose noun after them stands in the dative, and those that ask the accusative.
constexpr std::string_view dativePrepositions[] = {"unter", "mit", "von", "vom", "bei", "beim", "nach", "zu", "zum",
                                                   "zur", "seit", "aus", "vor", "neben", "hinter", "nebst", "samt",
                                                   "gegen\xC3\xBC" "ber"};
constexpr std::string_view joiningWords[] = {"und", "oder", "sowie"};
constexpr std::string_view accusativePrepositions[] = {"f\xC3\xBCr", "gegen", "durch", "ohne", "um", "wider"};

constexpr std::string_view monthNames[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                           "Juli",   "August",  "September",      "Oktober", "November", "Dezember"};
constexpr std::string_view yearWords[] = {"jahr", "jahre", "jahres", "jahren", "anno"};
constexpr std::string_view articlesBeforeOrdinal[] = {"der",   "die",   "das", "den", "dem", "des", "am",
                                                      "im",    "zum",   "zur", "vom", "beim", "jeder", "jede",
                                                      "jedes", "jeden", "jedem"};
// Words that open a sentence and never follow an ordinal: articles, pronouns, conjunctions.
constexpr std::string_view sentenceOpeningWords[] = {
    "Der", "Die", "Das", "Dies", "Diese", "Dieser", "Dieses", "Ein", "Eine", "Er", "Sie", "Es", "Wir", "Ich", "Man",
    "Wenn", "Falls", "Damit", "Dann", "Danach", "Dabei", "Daher", "Deshalb", "Somit", "Seitdem", "Aber", "Auch",
    "Dort", "Hier", "Heute", "Jetzt", "Nun", "Bitte", "F\xC3\xBCr", "Mit", "Bei", "Nach", "Seit", "Auf", "Aus", "Von",
    "Vom", "Zum", "Zur", "Im", "In", "Um", "Wie", "Was", "Wer"};

template <std::size_t N>
bool among(const std::string_view (&words)[N], std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

std::string regnal(int value) {
    return "der " + ordinal::ordinal_word_te(static_cast<std::uint32_t>(value));
}

std::string cardinal(int value) {
    return number_to_words(value);
}

constexpr RomanReading romanReading{regnalNames, numberingWords, &regnal, &cardinal};

bool isRomanLetters(std::string_view word) {
    return !word.empty() && word.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

bool isDigits(std::string_view text) {
    return !text.empty() && isAsciiDigits(text);
}

bool startsWithDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

constexpr std::string_view fractionWords[] = {"halb", "halbe", "halber", "halben", "viertel", "drittel", "achtel"};
constexpr std::string_view unitsAfterWords[] = {"l", "ml", "cl", "dl", "kg", "g", "km", "m", "cm", "mm"};

const ScaledAmounts& scaledAmounts() {
    static const ScaledAmounts amounts{
        {{"Mrd", "Milliarden", "Milliarde"}, {"Mio", "Millionen", "Million"}, {"Bio", "Billionen", "Billion"},
         {"Tsd", "Tausend", "Tausend"}},
        {{"\xE2\x82\xAC", "Euro"}, {"EUR", "Euro"}, {"$", "Dollar"}, {"USD", "Dollar"}, {"\xC2\xA3", "Pfund"},
         {"\xC2\xA5", "Yen"}, {"CHF", "Franken"}},
        "", false, ""};
    return amounts;
}

const MonthShortForms& monthShortForms() {
    static const MonthShortForms months{
        {{"Jan", "Januar"}, {"Feb", "Februar"}, {"M\xC3\xA4r", "M\xC3\xA4rz"}, {"Mrz", "M\xC3\xA4rz"}, {"Apr", "April"},
         {"Jun", "Juni"}, {"Jul", "Juli"}, {"Aug", "August"}, {"Sep", "September"}, {"Sept", "September"},
         {"Okt", "Oktober"}, {"Nov", "November"}, {"Dez", "Dezember"}},
        "", true};
    return months;
}

class Pass {
public:
    explicit Pass(std::string_view text) : rewrites_(text) {}

    std::string run() {
        read_numbered_parts(rewrites_, {partsNumberingWords, " punkt ", &number_to_words, digit_words()});
        for (std::size_t i = 0; i < rewrites_.words().size(); ++i) visit(i);
        read_scaled_amounts(rewrites_, scaledAmounts());
        read_month_short_forms(rewrites_, monthShortForms());
        return rewrites_.result();
    }

private:
    const MarkedWord& word(std::size_t i) const { return rewrites_.words()[i]; }

    void visit(std::size_t i) {
        const MarkedWord& w = word(i);
        const std::string_view core = w.core;
        if (core.empty()) return;
        const MarkedWord* previous = i > 0 ? &word(i - 1) : nullptr;
        const MarkedWord* next = rewrites_.at(i + 1);
        if (readDays(i) || readSpacedAbbreviation(i)) return;
        if (core.size() > 1 && core[0] == '#' && isDigits(core.substr(1))) {
            rewrites_.replace(w.coreBegin, w.coreBegin + 1, "Nummer ");
            return;
        }
        if (previous && previous->trail.empty() && isRomanLetters(core) && readRoman(i)) return;
        if (!startsWithDigit(core)) {
            readUnitAfterFraction(i);
            return;
        }
        const std::size_t digits = std::min(core.find_first_not_of("0123456789"), core.size());
        const std::string_view number = core.substr(0, digits), rest = core.substr(digits);
        if (rest.empty()) {
            readNumberEndingSentence(i);
            return;
        }
        // "1500,-- Euro", "15,- €": a whole amount, the dashes standing for no cents.
        if (rest == ",--" || rest == ",-" || rest == ",\xE2\x80\x93") {
            rewrites_.replace(w.coreBegin, w.coreEnd, std::string(number));
            return;
        }
        if (readDayAndMonth(i) || readPointBetweenDigits(i)) return;
        const std::optional<std::int64_t> value = parse_int64_digits(number);
        if (!value || number.size() > 6) return;
        if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'F' && number.size() <= 4 && number[0] != '0') {
            // "Raum 4B", "Gate 14D": a room's or a seat's number and its letter ("4K" is a
            // resolution, "2G" a size).
            rewrites_.replace(w.coreBegin, w.coreEnd, number_to_words(*value) + " " + std::string(rest));
        } else if (rest == "x" && !(next && startsWithDigit(next->core))) {
            rewrites_.replace(w.coreBegin, w.coreEnd, std::string(number) + " mal");
        } else if (rest.starts_with("er") && (rest.size() == 2 || rest[2] == '-')) {
            // "32er-Packs", "die 80er": the number's word with its ending.
            std::string spoken = number_to_words(*value) + "er";
            if (rest.size() > 2) spoken += " " + std::string(rest.substr(3));
            rewrites_.replace(w.coreBegin, w.coreEnd, std::move(spoken));
        } else if (rest.size() > 2 && rest[0] == '-' && startsLower(rest.substr(1)) && !qualifiesNumber(rest.substr(1))) {
            // "4-jährige", "8-bit": the number's word keeps the hyphen, which is all the way
            // back has to tell "vier-jährige" (4-jährige) from a word ("vierjährige").
            rewrites_.replace(w.coreBegin, w.coreEnd, number_to_words(*value) + std::string(rest));
        }
    }

    // "am 12.03.": a day and a month with the month's full stop and no year, read as the
    // date tagger reads "12.03.2024"; the stop that ends the text is the sentence's too.
    bool readDayAndMonth(std::size_t i) {
        const MarkedWord& w = word(i);
        if (!w.trail.starts_with('.')) return false;
        // "Version 1.10.", "Abschnitt 4.2.": a number of parts.
        if (i > 0) {
            const std::string before = lowercase(word(i - 1).core);
            if (before == "version" || before == "v" || std::find(std::begin(numberingWords), std::end(numberingWords), before) != std::end(numberingWords))
                return false;
        }
        const std::string_view core = w.core;
        const std::size_t dot = core.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot > 2 || core.size() - dot - 1 < 1 || core.size() - dot - 1 > 2) return false;
        const std::string_view dayDigits = core.substr(0, dot), monthDigits = core.substr(dot + 1);
        if (!isDigits(dayDigits) || !isDigits(monthDigits)) return false;
        const std::optional<std::int64_t> day = parse_int64_digits(dayDigits), month = parse_int64_digits(monthDigits);
        if (!day || !month || *day < 1 || *day > 31 || *month < 1 || *month > 12) return false;
        // "6.3. Optimale Vorgehensweisen": a line that opens with it before a capital is a
        // heading and the number its section's, said with its point; a zero before a
        // part ("12.03.") is a date's.
        const MarkedWord* next = rewrites_.at(i + 1);
        if (i == 0 && w.lead.empty() && next && next->lead.empty() && rewrites_.fullStopEnds(i) && dayDigits[0] != '0' &&
            monthDigits[0] != '0') {
            rewrites_.replace(w.coreBegin, w.coreEnd, number_to_words(*day) + " punkt " + number_to_words(*month));
            return true;
        }
        std::string spoken = ordinal::ordinal_word_ter(static_cast<std::uint32_t>(*day)) + " " +
                             std::string(date::date_language().months[static_cast<std::size_t>(*month - 1)]);
        if (rewrites_.fullStopEnds(i)) spoken += '.';
        rewrites_.replace(w.coreBegin, w.coreEnd + 1, std::move(spoken));
        return true;
    }

    // "GCompris 3.1", "29.97 FPS", "Pi = 3.14159": German writes its decimals with a comma,
    // so a point between digits that groups no thousands ("2.500") is the text's own
    // (a version's, a program's), said as "punkt" and written back as it stands. Beside a
    // unit, a currency or "Uhr" the number is the measure's, the amount's or the time's.
    bool readPointBetweenDigits(std::size_t i) {
        const MarkedWord& w = word(i);
        const std::string_view core = w.core;
        const std::size_t point = core.find('.');
        if (point == std::string_view::npos || !isDigits(core.substr(0, point)) || !isDigits(core.substr(point + 1)) ||
            core.size() - point - 1 == 3 || point > 18)
            return false;
        if (i > 0 && word(i - 1).trail.empty() &&
            std::ranges::any_of(scaledAmounts().currencies, [&](const CurrencyName& c) { return c.sign == word(i - 1).core; }))
            return false;
        if (const MarkedWord* next = rewrites_.at(i + 1); next && w.trail.empty()) {
            const std::string span = std::string(core) + " " + std::string(next->core);
            if (is_unit_after_version(next->core) || measure::parse(span) || money::parse(span) || time::parse(span)) return false;
        }
        const std::optional<std::int64_t> whole = parse_int64_digits(core.substr(0, point));
        if (!whole) return false;
        rewrites_.replace(w.coreBegin, w.coreEnd, number_to_words(*whole) + " punkt " + spell_digits(core.substr(point + 1)));
        return true;
    }

    // "im Juni 1991. Sie gilt", "ist 4094. Der Wert": a number before the sentence's full
    // stop, which the ordinal reader would take ("neunzehnhunderteinundneunzigste Sie").
    // It ends the sentence after a month or "Jahr", when it is a thousand or more or opens
    // with a zero (no article before it: "der 1000. Besucher"), or before a word no
    // ordinal stands before.
    void readNumberEndingSentence(std::size_t i) {
        const MarkedWord& w = word(i);
        const MarkedWord* next = rewrites_.at(i + 1);
        if (!w.trail.starts_with('.') || w.trail.size() > 1 || !next || !next->lead.empty() || !rewrites_.fullStopEnds(i) ||
            w.core.size() > 18)
            return;
        const std::optional<std::int64_t> value = parse_int64_digits(w.core);
        if (!value || *value == 0) return;
        const std::string before = i > 0 ? lowercase(word(i - 1).core) : std::string();
        const bool year = i > 0 && word(i - 1).trail.empty() && (among(monthNames, word(i - 1).core) || among(yearWords, before));
        // "0755." is a mode, no ordinal.
        const bool large = (*value >= 1000 || w.core[0] == '0') && !among(articlesBeforeOrdinal, before);
        const bool opening = i > 0 && among(sentenceOpeningWords, next->core);
        if (!year && !large && !opening) return;
        rewrites_.replace(w.coreBegin, w.coreEnd, number_to_words(*value));
    }

    // "(842-ca. 900)", "731-etwa 790": a word that qualifies the number after it is no
    // compound ending; the hyphen stays the range's.
    static bool qualifiesNumber(std::string_view word) {
        for (const std::string_view q : {"ca", "circa", "zirka", "etwa", "rund", "ungef\xC3\xA4hr", "knapp", "max", "min"}) {
            if (word == q) return true;
        }
        return false;
    }

    static bool startsLower(std::string_view word) {
        return !word.empty() && word[0] >= 'a' && word[0] <= 'z';
    }

    // "Mo.-Fr.", "Mo–Fr": a span of days; a day with its full stop ("Fr." also without)
    // before a date, a number, a comma or another day, or after "am", "ab" and "bis": its
    // name. Elsewhere "Fr." is left to the title.
    bool readDays(std::size_t i) {
        const MarkedWord& w = word(i);
        const std::string_view core = w.core;
        for (const std::string_view dash : {std::string_view("-"), enDash}) {
            const std::size_t at = core.find(dash);
            if (at == std::string_view::npos) continue;
            const auto from = dayName(core.substr(0, at)), to = dayName(core.substr(at + dash.size()));
            if (!from || !to) return false;
            std::size_t end = w.coreEnd;
            std::string spoken = std::string(*from) + " bis " + std::string(*to);
            if (w.trail.starts_with('.')) {
                ++end;
                if (rewrites_.fullStopEnds(i)) spoken += '.';
            }
            rewrites_.replace(w.coreBegin, end, std::move(spoken));
            return true;
        }
        // The other days only with their full stop: "Mo", "Di", "So" stand for other things.
        const std::optional<std::string_view> day = dayName(core);
        if (!day || (core != "Fr" && !w.trail.starts_with('.'))) return false;
        const MarkedWord* next = rewrites_.at(i + 1);
        const MarkedWord* previous = i > 0 ? &word(i - 1) : nullptr;
        const std::string before = previous ? lowercase(previous->core) : std::string();
        // "Di. und Do.", "Mo. bis Fr.": a day joined to the next.
        const MarkedWord* afterNext = rewrites_.at(i + 2);
        const bool joinedToDay = next && next->trail.empty() && (next->core == "und" || next->core == "bis" || next->core == "oder") &&
                                 afterNext && dayName(afterNext->core) && afterNext->trail.starts_with('.');
        const bool isDay = (w.trail.starts_with(".,") || w.trail.starts_with(',')) || (next && startsWithDigit(next->core)) ||
                           before == "am" || before == "bis" || before == "und" || before == "oder" || before == "ab" ||
                           before == "jeden" || joinedToDay || !next;
        if (!isDay) return false;
        std::size_t end = w.coreEnd;
        std::string spoken(*day);
        if (w.trail.starts_with('.')) {
            ++end;
            if (!next) spoken += '.';
        }
        rewrites_.replace(w.coreBegin, end, std::move(spoken));
        return true;
    }

    // "z. B.", "d. h.": written apart, as the whitelist's own key; "5 Min.": the unit "min".
    bool readSpacedAbbreviation(std::size_t i) {
        const MarkedWord& w = word(i);
        const MarkedWord* next = rewrites_.at(i + 1);
        if (!w.trail.starts_with('.')) return false;
        if (next && next->trail.starts_with('.') && ((w.core == "z" && next->core == "B") || (w.core == "d" && next->core == "h"))) {
            rewrites_.replace(w.coreBegin, next->coreEnd + 1, std::string(w.core) + "." + std::string(next->core) + ".");
            return true;
        }
        if (w.core != "Min" || i == 0 || !isDigits(word(i - 1).core) || !word(i - 1).trail.empty()) return false;
        rewrites_.replace(w.coreBegin, w.coreEnd + 1, next ? "min" : "min.");
        return true;
    }

    bool readRoman(std::size_t i) {
        const MarkedWord& w = word(i);
        const MarkedWord* next = rewrites_.at(i + 1);
        // "im XIX. Jahrhundert": the ordinal reader takes the number.
        if (w.trail.starts_with('.') && next && (next->core == "Jahrhundert" || next->core == "Jh" || next->core == "Jahrhunderts")) {
            if (const std::optional<int> value = roman_value(w.core)) {
                rewrites_.replace(w.coreBegin, w.coreEnd, std::to_string(*value));
                return true;
            }
            return false;
        }
        std::optional<std::string> spoken = read_numeral_after(word(i - 1).core, w.core, romanReading);
        if (!spoken) return false;
        // "Friedrich II." takes its full stop, which stays when it also ends the sentence.
        std::size_t end = w.coreEnd;
        if (w.trail.starts_with('.') && spoken->starts_with("der ")) {
            ++end;
            if (rewrites_.fullStopEnds(i)) *spoken += '.';
        }
        if (spoken->starts_with("der ")) *spoken = inCaseOfPreposition(i - 1, spoken->substr(4));
        rewrites_.replace(w.coreBegin, end, std::move(*spoken));
        return true;
    }

    // A ruler's ordinal with its article, in the case that a preposition before the name
    // (and its title) asks: "Karl der fuenfte", "unter Karl dem fuenften", "für Karl den
    // fuenften"; "Katharina die zweite", "unter Katharina der zweiten".
    std::string inCaseOfPreposition(std::size_t name, const std::string& ordinalWord) const {
        const bool feminine = is_feminine_regnal_name(word(name).core);
        const Case asked = caseOf(name);
        if (asked == Case::dative) return (feminine ? "der " : "dem ") + ordinalWord + "n";
        if (asked == Case::accusative && !feminine) return "den " + ordinalWord + "n";
        return (feminine ? "die " : "der ") + ordinalWord;
    }

    enum class Case { nominative, dative, accusative };

    // The case of the ruler's name at `name`: a ruler joined to one before ("unter Karl V.
    // und Heinrich VIII.") stands in that one's.
    Case caseOf(std::size_t name) const {
        std::size_t before = name;
        if (before > 0 && word(before - 1).trail.empty() && among(rulersTitles, lowercase(word(before - 1).core))) --before;
        if (before >= 3 && word(before - 1).trail.empty() && among(joiningWords, word(before - 1).core) &&
            is_regnal_name(word(before - 3).core) && roman_value(word(before - 2).core))
            return caseOf(before - 3);
        if (before == 0 || !word(before - 1).trail.empty() || !word(before).lead.empty()) return Case::nominative;
        const std::string preposition = lowercase(word(before - 1).core);
        if (among(dativePrepositions, preposition)) return Case::dative;
        if (among(accusativePrepositions, preposition)) return Case::accusative;
        return Case::nominative;
    }

    // "ein viertel l Milch": after a fraction's word a unit is its name.
    void readUnitAfterFraction(std::size_t i) {
        const MarkedWord& w = word(i);
        if (i == 0 || !word(i - 1).trail.empty()) return;
        const std::string before = lowercase(word(i - 1).core);
        if (std::find(std::begin(fractionWords), std::end(fractionWords), before) == std::end(fractionWords)) return;
        if (std::find(std::begin(unitsAfterWords), std::end(unitsAfterWords), w.core) == std::end(unitsAfterWords)) return;
        const auto found = measure::UNITS().find(w.core);
        if (found == measure::UNITS().end()) return;
        rewrites_.replace(w.coreBegin, w.coreEnd, std::string(found->second.singular));
    }

    WordRewrites rewrites_;
};

}  // namespace

bool is_regnal_name(std::string_view name) {
    return among(regnalNames, name);
}

bool is_feminine_regnal_name(std::string_view name) {
    return among(feminineRegnalNames, name);
}

std::string read_in_context(std::string_view given) {
    const std::optional<std::string> signed_ = minus_signs_opening_numbers(given);
    const std::string_view text = signed_ ? std::string_view(*signed_) : given;
    const std::optional<std::string> offsets = say_clock_offsets(text, {"plus", "minus", digit_words()});
    return Pass(offsets ? std::string_view(*offsets) : text).run();
}

}  // namespace verbalith::tn::de
