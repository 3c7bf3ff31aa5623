#include "verbalith/tn/language_chains.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "verbalith/core/closing_abbreviations.hpp"
#include "verbalith/core/format_field.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/de/cardinal.hpp"
#include "verbalith/tn/de/date.hpp"
#include "verbalith/tn/de/decimal.hpp"
#include "verbalith/tn/de/electronic.hpp"
#include "verbalith/tn/de/measure.hpp"
#include "verbalith/tn/de/money.hpp"
#include "verbalith/tn/de/ordinal.hpp"
#include "verbalith/tn/de/telephone.hpp"
#include "verbalith/tn/de/time.hpp"
#include "verbalith/tn/de/whitelist.hpp"
#include "verbalith/tn/de/one_before_noun.hpp"
#include "verbalith/tn/de/sentence_context.hpp"
#include "verbalith/tn/en/address.hpp"
#include "verbalith/tn/en/angle.hpp"
#include "verbalith/tn/en/cardinal.hpp"
#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/decimal.hpp"
#include "verbalith/tn/en/electronic.hpp"
#include "verbalith/tn/en/fraction.hpp"
#include "verbalith/tn/en/math.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/money.hpp"
#include "verbalith/tn/en/ordinal.hpp"
#include "verbalith/tn/en/range.hpp"
#include "verbalith/tn/en/roman.hpp"
#include "verbalith/tn/en/scientific.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/en/serial.hpp"
#include "verbalith/tn/en/telephone.hpp"
#include "verbalith/tn/en/time.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "verbalith/tn/en/word.hpp"
#include "verbalith/tn/es/cardinal.hpp"
#include "verbalith/tn/es/date.hpp"
#include "verbalith/tn/es/decimal.hpp"
#include "verbalith/tn/es/electronic.hpp"
#include "verbalith/tn/es/measure.hpp"
#include "verbalith/tn/es/money.hpp"
#include "verbalith/tn/es/ordinal.hpp"
#include "verbalith/tn/es/roman.hpp"
#include "verbalith/tn/es/telephone.hpp"
#include "verbalith/tn/es/time.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/es/agreement.hpp"
#include "verbalith/tn/es/sentence_context.hpp"
#include "verbalith/tn/fr/cardinal.hpp"
#include "verbalith/tn/fr/date.hpp"
#include "verbalith/tn/fr/electronic.hpp"
#include "verbalith/tn/fr/measure.hpp"
#include "verbalith/tn/fr/money.hpp"
#include "verbalith/tn/fr/ordinal.hpp"
#include "verbalith/tn/fr/telephone.hpp"
#include "verbalith/tn/fr/decimal.hpp"
#include "verbalith/tn/fr/time.hpp"
#include "verbalith/tn/fr/whitelist.hpp"
#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"
#include "verbalith/tn/fr/sentence_context.hpp"
#include "verbalith/tn/shared/european_context.hpp"
#include "verbalith/tn/hi/cardinal.hpp"
#include "verbalith/tn/hi/date.hpp"
#include "verbalith/tn/hi/decimal.hpp"
#include "verbalith/tn/hi/electronic.hpp"
#include "verbalith/tn/hi/measure.hpp"
#include "verbalith/tn/hi/money.hpp"
#include "verbalith/tn/hi/ordinal.hpp"
#include "verbalith/tn/hi/separated_numbers.hpp"
#include "verbalith/tn/hi/telephone.hpp"
#include "verbalith/tn/hi/time.hpp"
#include "verbalith/tn/hi/whitelist.hpp"
#include "verbalith/tn/shared/message_placeable.hpp"
#include "verbalith/tn/zh/cardinal.hpp"
#include "verbalith/tn/zh/date.hpp"
#include "verbalith/tn/zh/decimal.hpp"
#include "verbalith/tn/zh/electronic.hpp"
#include "verbalith/tn/zh/measure.hpp"
#include "verbalith/tn/zh/money.hpp"
#include "verbalith/tn/zh/ordinal.hpp"
#include "verbalith/tn/zh/telephone.hpp"
#include "verbalith/tn/zh/time.hpp"
#include "verbalith/tn/zh/whitelist.hpp"
#include "verbalith/tn/ja/cardinal.hpp"
#include "verbalith/tn/ja/date.hpp"
#include "verbalith/tn/ja/decimal.hpp"
#include "verbalith/tn/ja/electronic.hpp"
#include "verbalith/tn/ja/measure.hpp"
#include "verbalith/tn/ja/money.hpp"
#include "verbalith/tn/ja/ordinal.hpp"
#include "verbalith/tn/ja/telephone.hpp"
#include "verbalith/tn/ja/time.hpp"
#include "verbalith/tn/ja/whitelist.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"

namespace verbalith {

namespace {

// TN chains ----------------------------------------------------------------------

constexpr ChainLink enTnWholeSpan[] = {
    {"tn::en::whitelist", &tn::en::whitelist::parse},  {"tn::en::math", &tn::en::math::parse},     {"tn::en::roman", &tn::en::roman::parse},
    {"tn::en::angle", &tn::en::angle::parse},      {"tn::en::scientific", &tn::en::scientific::parse},      {"tn::en::money", &tn::en::money::parse},      {"tn::en::measure", &tn::en::measure::parse},  {"tn::en::date", &tn::en::date::parse},
    {"tn::en::time", &tn::en::time::parse},       {"tn::en::fraction", &tn::en::fraction::parse}, {"tn::en::electronic", &tn::en::electronic::parse},
    {"tn::en::range", &tn::en::range::parse},      {"tn::en::telephone", &tn::en::telephone::parse}, {"tn::en::ordinal", &tn::en::ordinal::parse},
    {"tn::en::decimal", &tn::en::decimal::parse},    {"tn::en::cardinal", &tn::en::cardinal::parse},
};

constexpr ChainLink enTnWindow[] = {
    {"tn::en::whitelist", &tn::en::whitelist::parse, 100}, {"tn::en::math", &tn::en::math::parse, 96},      {"tn::en::roman", &tn::en::roman::parse, 94},
    {"tn::en::angle", &tn::en::angle::parse, 91},      {"tn::en::scientific", &tn::en::scientific::parse, 92},      {"tn::en::money", &tn::en::money::parse_in_sentence, 95},      {"tn::en::measure", &tn::en::measure::parse, 90},   {"tn::en::address", &tn::en::address::parse, 89},
    {"tn::en::date", &tn::en::date::parse, 88},       {"tn::en::time", &tn::en::time::parse, 85},      {"tn::en::fraction", &tn::en::fraction::parse, 81},
    {"tn::en::electronic", &tn::en::electronic::parse, 82}, {"tn::en::range", &tn::en::range::parse, 79},     {"tn::en::telephone", &tn::en::telephone::parse, 78},
    {"tn::en::ordinal", &tn::en::ordinal::parse, 75},    {"tn::en::decimal", &tn::en::decimal::parse, 73},   {"tn::en::cardinal", &tn::en::cardinal::parse, 70},
    {"tn::en::serial", &tn::en::serial::parse, 65},     {"tn::en::word", &tn::en::word::parse, 60},
};

// Every other language's TN chain: whitelist, money, measure, date, time, electronic,
// telephone, ordinal, decimal, cardinal, with the same ranks in whole span and window;
// Spanish reads roman numerals after names too.

constexpr ChainLink deTn[] = {
    {"tn::de::whitelist", &tn::de::whitelist::parse, 100}, {"tn::de::money", &tn::de::money::parse, 95},     {"tn::de::measure", &tn::de::measure::parse, 90},
    {"tn::de::date", &tn::de::date::parse, 88},       {"tn::de::time", &tn::de::time::parse, 85},      {"tn::de::electronic", &tn::de::electronic::parse, 82},
    {"tn::de::telephone", &tn::de::telephone::parse, 78},  {"tn::de::ordinal", &tn::de::ordinal::parse, 75},   {"tn::de::decimal", &tn::de::decimal::parse, 73},
    {"tn::de::cardinal", &tn::de::cardinal::parse, 70},
};
constexpr ChainLink esTn[] = {
    {"tn::es::whitelist", &tn::es::whitelist::parse, 100}, {"tn::es::money", &tn::es::money::parse, 95},     {"tn::es::measure", &tn::es::measure::parse, 90},
    {"tn::es::date", &tn::es::date::parse, 88},       {"tn::es::time", &tn::es::time::parse, 85},      {"tn::es::electronic", &tn::es::electronic::parse, 82},
    {"tn::es::telephone", &tn::es::telephone::parse, 78},  {"tn::es::roman", &tn::es::roman::parse, 76},
    {"tn::es::ordinal", &tn::es::ordinal::parse, 75},   {"tn::es::decimal", &tn::es::decimal::parse, 73},
    {"tn::es::cardinal", &tn::es::cardinal::parse, 70},
};
// The French chain; the sentence's windows take another whitelist, which leaves "M" and
// "no" to the context step (it reads them by their neighbour).
constexpr std::array<ChainLink, 10> frenchChain(Tagger whitelist) {
    return {{
        {"tn::fr::whitelist", whitelist, 100},                {"tn::fr::money", &tn::fr::money::parse, 95},
        {"tn::fr::measure", &tn::fr::measure::parse, 90},     {"tn::fr::date", &tn::fr::date::parse, 88},
        {"tn::fr::time", &tn::fr::time::parse, 85},           {"tn::fr::electronic", &tn::fr::electronic::parse, 82},
        {"tn::fr::telephone", &tn::fr::telephone::parse, 78}, {"tn::fr::ordinal", &tn::fr::ordinal::parse, 75},
        {"tn::fr::decimal", &tn::fr::decimal::parse, 73},     {"tn::fr::cardinal", &tn::fr::cardinal::parse, 70},
    }};
}
constexpr auto frTn = frenchChain(&tn::fr::whitelist::parse);
constexpr auto frTnWindow = frenchChain(&tn::fr::whitelist::parse_in_sentence);
constexpr ChainLink zhTn[] = {
    {"tn::zh::whitelist", &tn::zh::whitelist::parse, 100}, {"tn::zh::money", &tn::zh::money::parse, 95},
    {"tn::zh::measure", &tn::zh::measure::parse, 90},      {"tn::zh::date", &tn::zh::date::parse, 88},
    {"tn::zh::time", &tn::zh::time::parse, 85},            {"tn::zh::electronic", &tn::zh::electronic::parse, 82},
    {"tn::zh::telephone", &tn::zh::telephone::parse, 78},  {"tn::zh::ordinal", &tn::zh::ordinal::parse, 75},
    {"tn::zh::decimal", &tn::zh::decimal::parse, 73},      {"tn::zh::cardinal", &tn::zh::cardinal::parse, 70},
};
constexpr ChainLink hiTn[] = {
    {"tn::hi::whitelist", &tn::hi::whitelist::parse, 100}, {"tn::hi::money", &tn::hi::money::parse, 95},
    {"tn::hi::measure", &tn::hi::measure::parse, 90},      {"tn::hi::date", &tn::hi::date::parse, 88},
    {"tn::hi::time", &tn::hi::time::parse, 85},            {"tn::hi::electronic", &tn::hi::electronic::parse, 82},
    {"tn::hi::telephone", &tn::hi::telephone::parse, 78},  {"tn::hi::ordinal", &tn::hi::ordinal::parse, 75},
    {"tn::hi::decimal", &tn::hi::decimal::parse, 73},      {"tn::hi::cardinal", &tn::hi::cardinal::parse, 70},
};
constexpr ChainLink jaTn[] = {
    {"tn::ja::whitelist", &tn::ja::whitelist::parse, 100}, {"tn::ja::money", &tn::ja::money::parse, 95},
    {"tn::ja::measure", &tn::ja::measure::parse, 90},      {"tn::ja::date", &tn::ja::date::parse, 88},
    {"tn::ja::time", &tn::ja::time::parse, 85},            {"tn::ja::electronic", &tn::ja::electronic::parse, 82},
    {"tn::ja::telephone", &tn::ja::telephone::parse, 78},  {"tn::ja::ordinal", &tn::ja::ordinal::parse, 75},
    {"tn::ja::decimal", &tn::ja::decimal::parse, 73},      {"tn::ja::cardinal", &tn::ja::cardinal::parse, 70},
};
// A sentence's windows read a version or address by its groups first ("2.6.25"), where
// the cardinal tagger would join their digits into one number; the whitelist, money,
// measure, date and time taggers still read their own forms before it.
constexpr std::array<ChainLink, 11> withDottedGroups(const ChainLink (&chain)[10], ChainLink dotted) {
    std::array<ChainLink, 11> out{};
    for (std::size_t i = 0, o = 0; i < 10; ++i) {
        out[o++] = chain[i];
        if (i == 4) out[o++] = dotted;
    }
    return out;
}
// Chinese and Japanese sentences write lists with commas ("4,1,2,3") and Japanese groups
// thousands with them: the windows read numbers by their sentence readings.
constexpr std::array<ChainLink, 11> withSentenceNumbers(std::array<ChainLink, 11> chain, std::initializer_list<ChainLink> readings) {
    for (const ChainLink& reading : readings) {
        for (ChainLink& link : chain) {
            if (link.rank == reading.rank) link = reading;
        }
    }
    return chain;
}
constexpr auto zhTnWindow = withSentenceNumbers(withDottedGroups(zhTn, {"tn::zh::dotted_groups", &tn::zh::decimal::parse_dotted_groups, 83}),
                                                {{"tn::zh::cardinal", &tn::zh::cardinal::parse_in_sentence, 70}});
constexpr auto jaTnWindow = withSentenceNumbers(withDottedGroups(jaTn, {"tn::ja::dotted_groups", &tn::ja::decimal::parse_dotted_groups, 83}),
                                                {{"tn::ja::measure", &tn::ja::measure::parse_in_sentence, 90},
                                                 {"tn::ja::decimal", &tn::ja::decimal::parse_in_sentence, 73},
                                                 {"tn::ja::cardinal", &tn::ja::cardinal::parse_in_sentence, 70}});

}  // namespace

std::optional<std::string> try_en_tn_taggers(std::string_view span) {
    return answer_of_chain(enTnWholeSpan, trim(span));
}

std::optional<RankedResult> tn_parse_span(std::string_view span) {
    // A comma after a number is the sentence's ("\"It costs $20,\" she said").
    if (span.empty() || span.back() == ',') return std::nullopt;
    std::optional<RankedResult> result = run_chain(enTnWindow, span);
    // A plus before a number is said before the number's own reading ("+1200 m", "+0.5"),
    // unless a telephone number's or another whole reading holds it.
    if (span.size() > 1 && span[0] == '+' && span[1] >= '0' && span[1] <= '9' && (!result || result->rank < 70)) {
        if (std::optional<RankedResult> unsigned_ = run_chain(enTnWindow, span.substr(1)); unsigned_ && unsigned_->rank >= 70) {
            return RankedResult{"plus " + unsigned_->text, unsigned_->rank};
        }
    }
    return result;
}

namespace {

template <const auto& Chain>
std::optional<std::string> wholeSpanOf(std::string_view span) {
    return answer_of_chain(Chain, span);
}

template <const auto& Chain>
std::optional<RankedResult> windowOf(std::string_view span) {
    return run_chain(Chain, span);
}

// Numbers that agree with the word after them, and shortenings that a number explains,
// are read over the whole text before the sentences are cut.
std::string germanText(std::string_view text) {
    return tn::de::one_before_noun(tn::de::read_in_context(text));
}

std::string frenchText(std::string_view text) {
    return tn::fr::abbreviations_by_numbers(tn::fr::read_in_context(text));
}

std::string spanishText(std::string_view text) {
    return tn::es::agree_with_nouns(tn::es::read_in_context(text));
}

constexpr ScannerKind tnScanner{true, KeepRule::lengthThenRank, NumberFullStop::always};
// German writes ordinals with a full stop ("am 3. Mai"): only the text's last one is
// surely the sentence's.
constexpr ScannerKind tnGermanScanner{true, KeepRule::lengthThenRank, NumberFullStop::atTextEnd};
// Chinese and Japanese text quotes with `` only in code and manual pages, where the
// pair stays as written, as on the grammar route.
constexpr ScannerKind tnCjkScanner{false, KeepRule::lengthThenRank, NumberFullStop::always};

// English catalogues fill format fields into their messages ("%(count)d", "{0}").
std::string englishPieces(std::string_view sentence, const TnLanguage::PieceReader& read) {
    return read_around_format_fields(sentence, [&read](std::string_view piece) { return tn::en::context::read_in_context(piece, read); });
}

// German and French also keep the words the scanner would cut at their marks.
std::string keptWordsAndFields(std::string_view sentence, const TnLanguage::PieceReader& read) {
    return read_around_format_fields(sentence, [&read](std::string_view piece) { return tn::read_around_kept_words(piece, read); });
}

constexpr TnLanguage english{"en", &try_en_tn_taggers, &tn_parse_span, tnScanner, nullptr, &englishPieces};
constexpr TnLanguage german{"de", &wholeSpanOf<deTn>, &windowOf<deTn>, tnGermanScanner, &germanText, &keptWordsAndFields};
// A window that opens with a spaced dash follows a word or a number ("10 - 20 cm", "4600 -
// 5400 K"): a range or a break, no minus, which is written against its digits.
bool opensWithSpacedDash(std::string_view span) {
    return span.size() > 1 && span[0] == '-' && span[1] == ' ';
}

// `Signed` reads a window that opens with a minus glued to what follows, before the chain.
template <const auto& Chain, Tagger Signed = nullptr>
std::optional<RankedResult> windowAfterNoSpacedDash(std::string_view span) {
    if (opensWithSpacedDash(span)) return std::nullopt;
    if constexpr (Signed != nullptr) {
        if (span.size() > 1 && span[0] == '-') {
            if (std::optional<std::string> said = Signed(span)) return RankedResult{std::move(*said), 95};
        }
    }
    return run_chain(Chain, span);
}

// Every Chinese and Japanese tagger reads digits, a code or an English shortening: a
// window of characters and spaces alone, most of a sentence's, holds none of them.
bool holdsAsciiMark(std::string_view span) {
    return std::any_of(span.begin(), span.end(), [](char c) { return c > ' ' && c <= '~'; });
}

template <const auto& Chain>
std::optional<RankedResult> cjkWindow(std::string_view span) {
    if (opensWithSpacedDash(span) || !holdsAsciiMark(span)) return std::nullopt;
    return run_chain(Chain, span);
}

// "-45,20 €", "-€15": a debit is said "menos" before its amount, which the money tagger
// reads without the sign (it declines a signed one). Only an amount with its euro after it
// or a currency sign before it is asked for: most windows that open with a hyphen are
// options and codes ("-e", "--gen-key").
// Kept out of line: the window reader it is asked from runs for every window.
[[gnu::noinline]] std::optional<std::string> spanishDebit(std::string_view span) {
    const bool euroAfter = span[1] >= '0' && span[1] <= '9' && (span.ends_with("\xE2\x82\xAC") || span.ends_with("EUR"));
    if (!euroAfter && span[1] != '$' && static_cast<unsigned char>(span[1]) < 0xC2) return std::nullopt;
    std::optional<std::string> amount = tn::es::money::parse(span.substr(1));
    if (!amount) return std::nullopt;
    return "menos " + *amount;
}

constexpr TnLanguage spanish{"es", &wholeSpanOf<esTn>, &windowAfterNoSpacedDash<esTn, &spanishDebit>, tnScanner, &spanishText, &tn::read_around_placeables};
constexpr TnLanguage french{"fr", &wholeSpanOf<frTn>, &windowOf<frTnWindow>, tnScanner, &frenchText, &keptWordsAndFields};
// Chinese and Japanese write numbers into the text without spaces: those the windows
// did not hold alone are read after the scan. An English sentence keeps its digits, and
// so does an English clause within the sentence.
// Their catalogues fill format fields in too ("%(name)s は", "{0} を"), glued to the words
// beside them.
template <const auto& Chain>
std::string digitsBesideCjk(std::string_view sentence, const TnLanguage::PieceReader& read) {
    if (tn::reads_as_english(sentence)) return std::string(sentence);
    return read_around_format_fields(sentence, [&](std::string_view fieldless) {
        return tn::read_around_english_stretches(
            fieldless, [&](std::string_view part) { return tn::speak_digits_beside_cjk(read(part), &wholeSpanOf<Chain>); });
    }, {.unspacedScript = true});
}

constexpr TnLanguage chinese{"zh", &wholeSpanOf<zhTn>, &cjkWindow<zhTnWindow>, tnCjkScanner, nullptr, &digitsBesideCjk<zhTn>};
// A sentence's window that opens with the mark closing the word before it (". 50%", ", 60
// Hz") holds no number of that mark: the measure tagger would read it as a decimal point.
// Nor does one that opens with a dash between words ("0 - 100"), which is no minus.
// A version of three parts and a dotted date stay as written, and a list of numbers joined by commas is
// said number by number, as the grammar route says them.
std::optional<RankedResult> hindiWindow(std::string_view span) {
    if (opensWithSpacedDash(span) || (span.size() > 1 && (span[0] == '.' || span[0] == ',' || span[0] == ';') && span[1] == ' ')) return std::nullopt;
    if (span.size() >= 3 && span[0] >= '0' && span[0] <= '9' && span.find_first_of(".,") != std::string_view::npos) {
        if (tn::hi::is_dotted_version(span) || tn::hi::is_dotted_date(span)) return RankedResult{std::string(span), 100};
        if (std::optional<std::string> list = tn::hi::say_number_list(span)) return RankedResult{std::move(*list), 100};
    }
    return run_chain(hiTn, span);
}

// Firefox's catalogues fill Fluent placeables into Hindi text ("{ NUMBER($n, maximumFractionDigits: 2) }"),
// and calibre's its format fields ("{0}"); a web address with a query stays as written.
std::string hindiPieces(std::string_view sentence, const TnLanguage::PieceReader& read) {
    return tn::read_around_placeables(sentence, [&read](std::string_view piece) {
        return tn::read_around_unspelled_addresses(piece, tn::hi::electronic::words(), read);
    });
}
constexpr TnLanguage hindi{"hi", &wholeSpanOf<hiTn>, &hindiWindow, tnScanner, nullptr, &hindiPieces};
constexpr TnLanguage japanese{"ja", &wholeSpanOf<jaTn>, &cjkWindow<jaTnWindow>, tnCjkScanner, nullptr, &digitsBesideCjk<jaTn>};

}  // namespace

const TnLanguage& tn_language(std::string_view code) {
    if (code == "de") return german;
    if (code == "es") return spanish;
    if (code == "fr") return french;
    if (code == "zh") return chinese;
    if (code == "hi") return hindi;
    if (code == "ja") return japanese;
    return english;
}

std::string tn_read_sentences(const TnLanguage& language, std::string_view text, std::size_t max_span) {
    const WindowChain chain = language.window;
    const TnLanguage::PieceReader scan = [&](std::string_view piece) {
        return scan_sentence(piece, max_span, chain, language.scanner);
    };
    const std::string whole = language.beforeSentences ? language.beforeSentences(text) : std::string(text);
    return read_sentences_after_closing_abbreviations(whole, language.code, [&](std::string_view sentence) {
        return language.aroundPieces ? language.aroundPieces(sentence, scan) : scan(sentence);
    });
}

}  // namespace verbalith
