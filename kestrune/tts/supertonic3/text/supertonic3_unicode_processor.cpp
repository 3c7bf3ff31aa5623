#include "kestrune/tts/supertonic3/text/supertonic3_unicode_processor.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <stdexcept>
#include <utility>

#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/shared/address_dots.hpp"
#include "kestrune/tts/shared/area_and_volume_units.hpp"
#include "kestrune/tts/shared/bare_rate_units.hpp"
#include "kestrune/tts/shared/english_addresses_and_equations.hpp"
#include "kestrune/tts/shared/english_number_ranges.hpp"
#include "kestrune/tts/shared/english_number_words.hpp"
#include "kestrune/tts/shared/english_numeric_dates.hpp"
#include "kestrune/tts/shared/english_unit_words.hpp"
#include "kestrune/tts/shared/english_written_signs.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/music_accidentals.hpp"
#include "kestrune/tts/shared/romance_written_signs.hpp"
#include "kestrune/tts/shared/scalar_beside.hpp"
#include "kestrune/tts/shared/times_for_star.hpp"
#include "kestrune/tts/shared/word_bytes.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_text_rules.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/whitespace.hpp"
#include "verbalith/tn/en/fraction.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/fr/whitelist.hpp"

namespace kestrune::tts {

namespace {

using platform::unicode::replacingOccurrences;

const std::array<std::pair<std::string_view, std::string_view>, 17> symbolReplacements = {{
    {"\u2013", "-"}, {"\u2011", "-"}, {"\u2014", "-"}, {"_", " "}, {"\u201C", "\""}, {"\u201D", "\""},
    {"\u2018", "'"}, {"\u2019", "'"}, {"\u00B4", "'"}, {"`", "'"}, {"[", " "}, {"]", " "}, {"|", " "},
    {"/", " "}, {"#", " "}, {"\u2192", " "}, {"\u2190", " "},
}};

const std::array<std::string_view, 5> decorativeSymbols = {"\u2665", "\u2606", "\u2661", "\u00A9", "\\"};

const std::array<std::pair<std::string_view, std::string_view>, 2> expressionReplacements = {{
    {"e.g.,", "for example, "}, {"i.e.,", "that is, "},
}};

// What a speaker of the language calls "@" in an address; English "at" where it has no name of
// its own that we know.
std::string_view atSignName(std::string_view lang) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"es", " arroba "},   {"pt", " arroba "},   {"fr", " arobase "}, {"it", " chiocciola "}, {"pl", " ma\u0142pa "},
        {"cs", " zavin\u00E1\u010D "}, {"sk", " zavin\u00E1\u010D "}, {"hu", " kukac "}, {"ru", " \u0441\u043E\u0431\u0430\u043A\u0430 "},
        {"sv", " snabel-a "}, {"da", " snabel-a "}, {"ja", " \u30A2\u30C3\u30C8\u30DE\u30FC\u30AF "},
        {"ko", " \uACE8\uBC45\uC774 "}, {"el", " \u03C0\u03B1\u03C0\u03AC\u03BA\u03B9 "}};
    for (const auto& [code, name] : names)
        if (code == lang) return name;
    return " at ";
}

const std::array<std::string_view, 7> spacingFixes = {" ,", " .", " !", " ?", " ;", " :", " '"};

const std::array<std::pair<std::string_view, std::string_view>, 3> doubledQuotes = {{
    {"\"\"", "\""}, {"''", "'"}, {"``", "`"},
}};

constexpr std::array<std::pair<char32_t, char32_t>, 8> removedRanges = {{
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F700, 0x1F7FF}, {0x1F800, 0x1F9FF},
    {0x1FA00, 0x1FAFF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0x1F1E6, 0x1F1FF},
}};

const std::array<std::string_view, 24> closingPunctuation = {
    ".", "!", "?", ";", ":", ",", "'", "\"", "\u201C", "\u201D", "\u2018", "\u2019",
    ")", "]", "}", "\u2026", "\u3002", "\u300D", "\u300F", "\u3011", "\u3009", "\u300B", "\u203A", "\u00BB"};

const platform::unicode::Regex& whiteSpaceRun() {
    static const platform::unicode::Regex r(std::string(supertonic3_text::whiteSpaceClass) + "+");
    return r;
}

// Whether the run of white space below would change `text`: a space after a space, or a white
// space that is not the plain space (a tab, a line break, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000). Most chunks hold neither, and its search on each
// chunk cost more than all this file's own reading of it.
bool holdsWhiteSpaceToFold(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c >= 0x21 && c < 0xC2) continue;
        const auto at = [&](std::size_t offset) { return k + offset < text.size() ? static_cast<unsigned char>(text[k + offset]) : 0; };
        if (c == ' ' ? at(1) == ' ' : c == '\t' || c == '\n' || c == '\f' || c == '\r') return true;
        if (c == 0xC2 && at(1) == 0xA0) return true;
        if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return true;
        if (c == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF)) return true;
        if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return true;
        if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return true;
    }
    return false;
}

std::string withoutRemovedScalars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        size_t start = position;
        char32_t c = platform::unicode::decodeNext(text, position);
        bool removed = std::any_of(removedRanges.begin(), removedRanges.end(),
                                   [c](const auto& r) { return c >= r.first && c <= r.second; });
        if (!removed) out.append(text, start, position - start);
    }
    return out;
}

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t position = 0; position < text.size();) out.push_back(platform::unicode::decodeNext(text, position));
    return out;
}

}  // namespace

// Whether a slash stands between a unit and what may be a unit of time (km/h, EUR/month, €/mes):
// a look at the letters beside each slash, far cheaper than the rate's pattern on every text.
static bool slashBeforeTime(std::string_view text) {
    for (std::size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at + 1)) {
        const auto before = static_cast<unsigned char>(at > 0 ? text[at - 1] : ' ');
        if (at + 1 < text.size() && std::string_view("smhdwyja").find(text[at + 1]) != std::string_view::npos &&
            (before >= 0x80 || std::isalpha(before) != 0))
            return true;
    }
    return false;
}

// English signs the later steps would lose: decomposition makes "m²" "m2", "/" and "#" become
// spaces. A package's relation to a version, dates in digits, the numbers the words beside them
// read (120/80, call 911), addresses and equations (and a note's or language's sharp) as the
// other English front ends read them; a length with a power after a number as its square or
// cubic unit, another power after a letter, "per" for a slash after a number or its unit before
// a unit of time. An emergency
// number said digit by digit gets the digits' words: the model reads "9 1 1" as it reads any
// number, not as a call.
static std::string englishSigns(std::string_view input) {
    static const platform::unicode::Regex spacedDigits(R"((?<![0-9.,])([0-9]) ([0-9]) ([0-9])(?![0-9]|[.,][0-9]))");
    static const platform::unicode::Regex rateAfterNumber(R"((?<=[0-9%])/(?=\p{L}))");
    std::string text = EnglishAddressesAndEquations::spell(verbalith::tn::en::context::read_numbers_beside_words(
        EnglishUnitWords::spellPowers(
            EnglishNumericDates::spell(EnglishNumberRanges::spellVersionRelations(
                                           EnglishWrittenSigns::withAndWithout(BareRateUnits::say(input, BareRateUnits::english))),
                                       EnglishDialect::american),
            EnglishDialect::american)));
    text = rewritingMatches(spacedDigits, text, [](const MatchGroups& g) -> std::optional<std::string> {
        const std::string digits = std::string(g[1]) + std::string(g[2]) + std::string(g[3]);
        if (!verbalith::tn::en::context::isEmergencyNumber(digits)) return std::nullopt;
        std::string words;
        for (char d : digits) words += (words.empty() ? "" : " ") + englishCardinalWords(d - '0');
        return words;
    });
    if (text.find('/') != std::string::npos) {
        // A fraction the readings before left (1/2, 3/4, 5/8) in words: the slash becomes a space
        // below, and "1 2" is no half; over one it is no fraction (a 10/1 mortgage). Looked for
        // only where a slash stands between digits.
        static const platform::unicode::Regex fraction(
            R"((?<![\p{L}\p{N}/.,:])[0-9]{1,2}/(?:[2-9]|[1-9][0-9])(?![\p{L}\p{N}/]|[.,:][0-9]))");
        bool betweenDigits = false;
        for (std::size_t at = text.find('/'); at != std::string::npos && !betweenDigits; at = text.find('/', at + 1))
            betweenDigits = at > 0 && at + 1 < text.size() && word_bytes::isDigit(text[at - 1]) && word_bytes::isDigit(text[at + 1]);
        if (betweenDigits)
            text = rewritingMatches(fraction, text, [](const MatchGroups& g) { return verbalith::tn::en::fraction::parse_simple(g[0], false); });
        text = rateAfterNumber.replacingMatches(text, " per ");
    }
    if (slashBeforeTime(text)) {
        // And between a number's unit and a unit of time (25 km/h, 500 EUR/month, 2 GB/s), where
        // the slash would go unsaid; the unit of time in full, as the model reads a lone h or s as
        // its letter.
        static const platform::unicode::Regex rateOfUnit(
            R"((?<![\p{L}\p{N}])([0-9][0-9.,]*%? ?\p{L}{1,5})/(s|sec|min|h|hr|hour|day|week|wk|month|mo|year|yr|ms)(?![\p{L}\p{N}]))");
        static constexpr std::pair<std::string_view, std::string_view> times[] = {
            {"s", "second"}, {"sec", "second"}, {"min", "minute"}, {"h", "hour"}, {"hr", "hour"},
            {"wk", "week"},  {"mo", "month"},   {"yr", "year"},    {"ms", "millisecond"}};
        text = rewritingMatches(rateOfUnit, text, [](const MatchGroups& g) -> std::optional<std::string> {
            std::string unit(g[2]);
            for (const auto& [written, said] : times)
                if (unit == written) unit = said;
            return std::string(g[1]) + " per " + unit;
        });
    }
    return text;
}

// The Spanish and French signs the later steps would lose, as the English ones above: a length
// with a power after a number in words (40 m² is "40 metros cuadrados", "40 mètres carrés"), a
// slash between a number's unit and a unit of time as "por" or "par" with the time in full
// (25 km/h), and what the language's Kokoro front end writes out before its reader (⇧F5, 14 pt,
// 50°52′21″, 05h 34m). The numbers stay digits for the model.
// A fraction the language's reader knows (1/2, 2/3, 3/8) in its words, as its Kokoro front end
// says it: the slash becomes a space below, and "3 4" is no fraction. Not a date or a part of
// one (12/05, 1/2/2024), nor a number with decimals beside.
static std::string romanceFractions(std::string text, bool spanish) {
    using word_bytes::isDigit;
    const auto mark = [](char c) { return c == '.' || c == ',' || c == ':'; };
    for (std::size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        if (slash == 0 || slash + 1 >= text.size() || !isDigit(text[slash - 1]) || !isDigit(text[slash + 1])) continue;
        std::size_t start = slash, end = slash + 1;
        while (start > 0 && isDigit(text[start - 1])) --start;
        while (end < text.size() && isDigit(text[end])) ++end;
        if (start > 0 && (text[start - 1] == '/' || mark(text[start - 1]) || ScalarBeside::letterOrDigit(text, start, false))) continue;
        if (end < text.size() && (text[end] == '/' || ScalarBeside::letterOrDigit(text, end, true) ||
                                  (mark(text[end]) && end + 1 < text.size() && isDigit(text[end + 1]))))
            continue;
        const std::string_view written = std::string_view(text).substr(start, end - start);
        // A day and month after the article (el 1/4, del 15/3, al 2/12) is a date.
        if (spanish && slash - start <= 2 && end - slash - 1 <= 2) {
            const int day = std::stoi(std::string(written.substr(0, slash - start)));
            const int month = std::stoi(std::string(written.substr(slash - start + 1)));
            const std::string_view head = std::string_view(text).substr(0, start);
            const bool article = head.ends_with(" el ") || head.ends_with(" del ") || head.ends_with(" al ") || head == "el " ||
                                 head == "del " || head == "al " || head.ends_with("El ") || head.ends_with("Del ") || head.ends_with("Al ");
            if (article && day >= 1 && day <= 31 && month >= 1 && month <= 12) continue;
        }
        std::optional<std::string> words = spanish ? verbalith::tn::es::whitelist::parse(written) : verbalith::tn::fr::whitelist::parse(written);
        if (!words) continue;
        // The French reader writes its words without accents (huitieme).
        if (!spanish) words = replacingOccurrences(*words, "ieme", "i\u00E8me");
        text.replace(start, end - start, *words);
        slash = start + words->size() - 1;
    }
    return text;
}

static std::string romanceSigns(std::string_view input, bool spanish) {
    std::string text = MusicAccidentals::say(spanish ? RomanceWrittenSigns::spanish(input) : RomanceWrittenSigns::french(input),
                                             spanish ? MusicAccidentals::spanish : MusicAccidentals::french);
    if (text.find('/') != std::string::npos) text = romanceFractions(std::move(text), spanish);
    if (text.find("\u00B2") != std::string::npos || text.find("\u00B3") != std::string::npos) {
        static const platform::unicode::Regex power(R"((?<![\p{L}\p{N}])([0-9][0-9.,]*) ?(mm|cm|dm|m|km)([²³])(?![\p{L}\p{N}]))");
        text = rewritingMatches(power, text, [spanish](const MatchGroups& g) -> std::optional<std::string> {
            static constexpr std::pair<std::string_view, std::string_view> lengths[] = {
                {"mm", "mili"}, {"cm", "centi"}, {"dm", "deci"}, {"km", "kilo"}, {"m", ""}};
            std::string_view prefix;
            for (const auto& [written, said] : lengths)
                if (g[2] == written) prefix = said;
            const std::string_view number = g[1];
            const std::string_view whole = number.substr(0, number.find_first_of(".,"));
            // One is singular; French says so of all below two (1,5 mètre carré).
            const bool one = spanish ? number == "1" : whole == "0" || whole == "1";
            const bool square = g[3] == "\u00B2";
            std::string unit;
            if (spanish) {
                unit = prefix.empty() ? "metro" : std::string(prefix == "mili" ? "milímetro" : prefix == "centi" ? "centímetro"
                                                              : prefix == "deci" ? "decímetro" : "kilómetro");
                unit += std::string(one ? "" : "s") + (square ? " cuadrado" : " cúbico") + (one ? "" : "s");
            } else {
                unit = std::string(prefix == "deci" ? "déci" : prefix) + "mètre";
                unit += std::string(one ? "" : "s") + (square ? " carré" : " cube") + (one ? "" : "s");
            }
            return std::string(number) + " " + unit;
        });
    }
    if (slashBeforeTime(text)) {
        static const platform::unicode::Regex rate(
            R"((?<![\p{L}\p{N}])([0-9][0-9.,]*%? ?[\p{L}\p{Sc}]{1,5})/(s|min|h|j|día|semana|mes|año|jour|semaine|mois|an)(?![\p{L}\p{N}]))");
        text = rewritingMatches(rate, text, [spanish](const MatchGroups& g) -> std::optional<std::string> {
            static constexpr std::pair<std::string_view, std::string_view> spanishTimes[] = {
                {"s", "segundo"}, {"min", "minuto"}, {"h", "hora"}};
            static constexpr std::pair<std::string_view, std::string_view> frenchTimes[] = {
                {"s", "seconde"}, {"min", "minute"}, {"h", "heure"}, {"j", "jour"}};
            std::string unit(g[2]);
            using Times = std::span<const std::pair<std::string_view, std::string_view>>;
            for (const auto& [written, said] : spanish ? Times(spanishTimes) : Times(frenchTimes))
                if (unit == written) unit = said;
            return std::string(g[1]) + (spanish ? " por " : " par ") + unit;
        });
    }
    return text;
}

std::string Supertonic3UnicodeProcessor::preprocess(std::string_view input, std::string_view lang,
                                                    const std::stop_token& stop, bool endsSentence) {
    // Each step reads the whole text, tens of milliseconds on a long one: the stop is looked at
    // between them.
    // Every sign below is one character (or ASCII) that decomposes no further, and after the
    // decomposition no character of the text decomposes into one: a text without the sign's
    // bytes holds nothing equivalent to it, and is not split into characters to be searched.
    // Most signs hold a byte that is in no line (a lead byte, or the mark after a spacing fix's
    // blank): the bytes the text holds are noted once, again after each replacement, and a sign
    // with a byte not there is not searched for.
    std::array<bool, 256> holds{};
    const auto noteBytes = [&](std::string_view text) {
        holds.fill(false);
        for (const unsigned char c : text) holds[c] = true;
    };
    const auto replacing = [&](std::string& text, std::string_view from, std::string_view to) {
        throwIfStopRequested(stop);
        if (!std::all_of(from.begin(), from.end(), [&](char c) { return holds[static_cast<unsigned char>(c)]; })) return;
        if (text.find(from) != std::string::npos) {
            text = replacingOccurrences(text, from, to);
            noteBytes(text);
        }
    };
    const std::string signs = lang == "en"   ? englishSigns(input)
                              : lang == "es" ? romanceSigns(input, true)
                              : lang == "fr" ? romanceSigns(input, false)
                              // A product's star, which the model has no word for, as the × Japanese writes;
                              // square and cubic units and an address's dots, which decomposition and
                              // the model would lose, in words.
                              : lang == "ja" ? sayingAddressDots(sayingAreaAndVolumeUnits(timesForStar(input), AreaAndVolumeWords::japanese()),
                                                                 " \u30C9\u30C3\u30C8 ")
                                             : std::string(input);
    throwIfStopRequested(stop);
    std::string text = platform::unicode::normalize(signs, platform::unicode::NormalizationForm::nfkd);
    text = withoutRemovedScalars(text);
    noteBytes(text);
    for (auto [from, to] : symbolReplacements) replacing(text, from, to);
    for (auto symbol : decorativeSymbols) replacing(text, symbol, "");
    // The name decomposed as the text around it is.
    if (text.find('@') != std::string::npos)
        replacing(text, "@", platform::unicode::normalize(atSignName(lang), platform::unicode::NormalizationForm::nfkd));
    for (auto [from, to] : expressionReplacements) replacing(text, from, to);
    for (auto fix : spacingFixes) replacing(text, fix, fix.substr(1));
    for (auto [doubled, single] : doubledQuotes) {
        while (text.find(doubled) != std::string::npos) replacing(text, doubled, single);
    }
    throwIfStopRequested(stop);
    if (holdsWhiteSpaceToFold(text)) text = whiteSpaceRun().replacingMatches(text, " ");
    text = std::string(platform::unicode::trimmingCharacters(text, supertonic3_text::isTrimmed));
    if (!text.empty() && endsSentence) {
        auto characters = platform::unicode::graphemes(text);
        std::string_view last = characters.back();
        if (std::find(closingPunctuation.begin(), closingPunctuation.end(), last) == closingPunctuation.end()) text += ".";
    }
    std::string code(lang);
    return "<" + code + ">" + text + "</" + code + ">";
}

std::vector<std::vector<std::vector<float>>> Supertonic3UnicodeProcessor::mask(const std::vector<int64_t>& lengths,
                                                                                int64_t maxLen) {
    std::vector<std::vector<std::vector<float>>> out;
    for (int64_t length : lengths) {
        std::vector<float> row(size_t(std::max<int64_t>(maxLen, 0)), 0.f);
        std::fill(row.begin(), row.begin() + std::clamp<int64_t>(length, 0, maxLen), 1.f);
        out.push_back({std::move(row)});
    }
    return out;
}

Supertonic3UnicodeProcessor::Encoded Supertonic3UnicodeProcessor::encode(const std::vector<std::string>& texts,
                                                                         const std::vector<std::string>& languages,
                                                                         bool endsSentence) const {
    if (texts.size() != languages.size()) {
        throw std::invalid_argument("Supertonic3UnicodeProcessor::encode needs one language code per text");
    }
    for (const auto& code : languages) {
        if (!Supertonic3Constants::isAvailableLanguage(code)) throw Supertonic3Error::unsupportedLanguage(code);
    }
    const int64_t width = Supertonic3Constants::textTFixed;
    Encoded encoded;
    std::vector<int64_t> lengths;
    for (size_t k = 0; k < texts.size(); ++k) {
        auto symbols = scalars(preprocess(texts[k], languages[k], {}, endsSentence));
        int64_t length = std::min<int64_t>(int64_t(symbols.size()), width);
        std::vector<int64_t> row(size_t(width), 0);
        for (int64_t i = 0; i < length; ++i) {
            uint64_t v = symbols[size_t(i)];
            row[size_t(i)] = v < indexer_.size() ? indexer_[size_t(v)] : -1;
        }
        encoded.ids.push_back(std::move(row));
        lengths.push_back(length);
    }
    encoded.mask = mask(lengths, width);
    return encoded;
}

}  // namespace kestrune::tts
