#include "verbalith/core/chains.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "verbalith/core/custom_rules.hpp"
#include "verbalith/core/number_runs.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/itn/de/date.hpp"
#include "verbalith/itn/de/decimal.hpp"
#include "verbalith/itn/de/electronic.hpp"
#include "verbalith/itn/de/fraction.hpp"
#include "verbalith/itn/de/measure.hpp"
#include "verbalith/itn/de/money.hpp"
#include "verbalith/itn/de/ordinal.hpp"
#include "verbalith/itn/de/punctuation.hpp"
#include "verbalith/itn/de/telephone.hpp"
#include "verbalith/itn/de/time.hpp"
#include "verbalith/itn/de/whitelist.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/date.hpp"
#include "verbalith/itn/en/decimal.hpp"
#include "verbalith/itn/en/electronic.hpp"
#include "verbalith/itn/en/fraction.hpp"
#include "verbalith/itn/en/house_number.hpp"
#include "verbalith/itn/en/reference_number.hpp"
#include "verbalith/itn/en/measure.hpp"
#include "verbalith/itn/en/money.hpp"
#include "verbalith/itn/en/ordinal.hpp"
#include "verbalith/itn/en/punctuation.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/telephone.hpp"
#include "verbalith/itn/en/time.hpp"
#include "verbalith/itn/en/whitelist.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/itn/es/date.hpp"
#include "verbalith/itn/es/decimal.hpp"
#include "verbalith/itn/es/electronic.hpp"
#include "verbalith/itn/es/fraction.hpp"
#include "verbalith/itn/es/measure.hpp"
#include "verbalith/itn/es/money.hpp"
#include "verbalith/itn/es/ordinal.hpp"
#include "verbalith/itn/es/punctuation.hpp"
#include "verbalith/itn/es/telephone.hpp"
#include "verbalith/itn/es/time.hpp"
#include "verbalith/itn/es/whitelist.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/fr/date.hpp"
#include "verbalith/itn/fr/decimal.hpp"
#include "verbalith/itn/fr/electronic.hpp"
#include "verbalith/itn/fr/fraction.hpp"
#include "verbalith/itn/fr/measure.hpp"
#include "verbalith/itn/fr/money.hpp"
#include "verbalith/itn/fr/ordinal.hpp"
#include "verbalith/itn/fr/punctuation.hpp"
#include "verbalith/itn/fr/telephone.hpp"
#include "verbalith/itn/fr/time.hpp"
#include "verbalith/itn/fr/whitelist.hpp"
#include "verbalith/itn/fr/word.hpp"
#include "verbalith/itn/en/word.hpp"
#include "verbalith/itn/hi/address.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/date.hpp"
#include "verbalith/itn/hi/fraction.hpp"
#include "verbalith/itn/hi/decimal.hpp"
#include "verbalith/itn/hi/measure.hpp"
#include "verbalith/itn/hi/money.hpp"
#include "verbalith/itn/hi/ordinal.hpp"
#include "verbalith/itn/hi/scaled_number.hpp"
#include "verbalith/itn/hi/telephone.hpp"
#include "verbalith/itn/hi/time.hpp"
#include "verbalith/itn/hi/whitelist.hpp"
#include "verbalith/itn/zh/cardinal.hpp"
#include "verbalith/itn/zh/date.hpp"
#include "verbalith/itn/zh/decimal.hpp"
#include "verbalith/itn/zh/fraction.hpp"
#include "verbalith/itn/zh/money.hpp"
#include "verbalith/itn/zh/ordinal.hpp"
#include "verbalith/itn/zh/time.hpp"
#include "verbalith/itn/zh/whitelist.hpp"
#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/itn/ja/date.hpp"
#include "verbalith/itn/ja/decimal.hpp"
#include "verbalith/itn/ja/fraction.hpp"
#include "verbalith/itn/ja/ordinal.hpp"
#include "verbalith/itn/ja/time.hpp"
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
#include "verbalith/tn/en/address.hpp"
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
#include "verbalith/tn/hi/cardinal.hpp"
#include "verbalith/tn/hi/date.hpp"
#include "verbalith/tn/hi/decimal.hpp"
#include "verbalith/tn/hi/electronic.hpp"
#include "verbalith/tn/hi/measure.hpp"
#include "verbalith/tn/hi/money.hpp"
#include "verbalith/tn/hi/ordinal.hpp"
#include "verbalith/tn/hi/telephone.hpp"
#include "verbalith/tn/hi/time.hpp"
#include "verbalith/tn/hi/whitelist.hpp"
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

namespace verbalith {

namespace {

// ITN chains of English ----------------------------------------------------------

constexpr ChainLink enItnWholeSpan[] = {
    {"custom_rules", &custom_rules::parse},
    {"itn::en::whitelist", &itn::en::whitelist::parse},
    {"itn::en::punctuation", &itn::en::punctuation::parse},
    {"itn::en::word", &itn::en::word::parse},
    {"itn::en::time", &itn::en::time::parse},
    {"itn::en::date", &itn::en::date::parse},
    {"itn::en::money", &itn::en::money::parse},
    {"itn::en::measure", &itn::en::measure::parse},
    {"itn::en::decimal", &itn::en::decimal::parse},
    {"itn::en::telephone", &itn::en::telephone::parse},
    {"itn::en::electronic", &itn::en::electronic::parse},
    {"itn::en::fraction", &itn::en::fraction::parse},
};
constexpr Tagger enItnOrdinal = &itn::en::ordinal::parse;
constexpr Tagger enItnCardinalStandard = &itn::en::cardinal::parse;
constexpr Tagger enItnCardinalAviation = &itn::en::cardinal::parse_aviation;

constexpr ChainLink enItnAviation[] = {
    {"custom_rules", &custom_rules::parse},
    {"itn::en::whitelist", &itn::en::whitelist::parse},
    {"itn::en::punctuation", &itn::en::punctuation::parse},
    {"itn::en::word", &itn::en::word::parse},
    {"itn::en::cardinal (aviation)", enItnCardinalAviation},
};

enum class When { always, unlessKeptSecond };

struct WindowLink {
    ChainLink link;
    When when;
    bool readsNumbers = true;  // drops the fillers "a" and "and" it meets
};

// The whitelist and the address tagger answer for a window only when it holds
// nothing but their phrase or address, so the words around keep their place. The
// cardinal readings are not here: the scanner reads each whole number run by itself
// (read_en_number_run).
constexpr WindowLink enItnWindow[] = {
    {{"custom_rules", &custom_rules::parse, 110}, When::always, false},
    {{"itn::en::whitelist", &itn::en::whitelist::parse_phrase, 100}, When::always, false},
    {{"itn::en::punctuation", &itn::en::punctuation::parse, 98}, When::always, false},
    {{"itn::en::money", &itn::en::money::parse, 95}, When::always},
    {{"itn::en::measure", &itn::en::measure::parse, 90}, When::always},
    {{"itn::en::date", &itn::en::date::parse, 88}, When::always},
    {{"itn::en::time", &itn::en::time::parse, 85}, When::always},
    // An address spells its own "a" ("a b c at ..."); the address test keeps the article.
    {{"itn::en::electronic", &itn::en::electronic::parse_whole_address, 82}, When::always, false},
    {{"itn::en::decimal", &itn::en::decimal::parse, 80}, When::always},
    {{"itn::en::fraction", &itn::en::fraction::parse, 78}, When::always},
    {{"itn::en::ordinal", enItnOrdinal, 75}, When::unlessKeptSecond},
};

// Ranks of the cardinal readings of a number run.
constexpr std::uint8_t aviationCardinalRank = 89;
constexpr std::uint8_t standardCardinalRank = 70;

// ITN chains of German, Spanish and French -------------------------------------

constexpr ChainLink deItn[] = {
    {"custom_rules", &custom_rules::parse}, {"itn::de::whitelist", &itn::de::whitelist::parse}, {"itn::de::punctuation", &itn::de::punctuation::parse},
    {"itn::de::time", &itn::de::time::parse},             {"itn::de::date", &itn::de::date::parse},      {"itn::de::money", &itn::de::money::parse},
    {"itn::de::measure", &itn::de::measure::parse},          {"itn::de::electronic", &itn::de::electronic::parse}, {"itn::de::ordinal", &itn::de::ordinal::parse},
    {"itn::de::fraction", &itn::de::fraction::parse},         {"itn::de::decimal", &itn::de::decimal::parse},   {"itn::de::cardinal", &itn::de::cardinal::parse},
    {"itn::de::telephone", &itn::de::telephone::parse},
};

constexpr ChainLink esItn[] = {
    {"custom_rules", &custom_rules::parse}, {"itn::es::whitelist", &itn::es::whitelist::parse}, {"itn::es::punctuation", &itn::es::punctuation::parse},
    {"itn::es::time", &itn::es::time::parse},             {"itn::es::date", &itn::es::date::parse},      {"itn::es::money", &itn::es::money::parse},
    {"itn::es::measure", &itn::es::measure::parse},          {"itn::es::electronic", &itn::es::electronic::parse}, {"itn::es::ordinal", &itn::es::ordinal::parse},
    {"itn::es::fraction", &itn::es::fraction::parse},         {"itn::es::decimal", &itn::es::decimal::parse},   {"itn::es::cardinal", &itn::es::cardinal::parse},
    {"itn::es::telephone", &itn::es::telephone::parse},
};

constexpr ChainLink frItn[] = {
    {"custom_rules", &custom_rules::parse}, {"itn::fr::whitelist", &itn::fr::whitelist::parse}, {"itn::fr::punctuation", &itn::fr::punctuation::parse},
    {"itn::fr::word", &itn::fr::word::parse},             {"itn::fr::time", &itn::fr::time::parse},      {"itn::fr::date", &itn::fr::date::parse},
    {"itn::fr::money", &itn::fr::money::parse},            {"itn::fr::measure", &itn::fr::measure::parse},   {"itn::fr::electronic", &itn::fr::electronic::parse},
    {"itn::fr::fraction", &itn::fr::fraction::parse},         {"itn::fr::ordinal", &itn::fr::ordinal::parse},   {"itn::fr::decimal", &itn::fr::decimal::parse},
    {"itn::fr::cardinal", &itn::fr::cardinal::parse},         {"itn::fr::telephone", &itn::fr::telephone::parse},
};

// TN chains ----------------------------------------------------------------------

constexpr ChainLink enTnWholeSpan[] = {
    {"tn::en::whitelist", &tn::en::whitelist::parse},  {"tn::en::math", &tn::en::math::parse},     {"tn::en::roman", &tn::en::roman::parse},
    {"tn::en::money", &tn::en::money::parse},      {"tn::en::measure", &tn::en::measure::parse},  {"tn::en::date", &tn::en::date::parse},
    {"tn::en::time", &tn::en::time::parse},       {"tn::en::fraction", &tn::en::fraction::parse}, {"tn::en::electronic", &tn::en::electronic::parse},
    {"tn::en::range", &tn::en::range::parse},      {"tn::en::telephone", &tn::en::telephone::parse}, {"tn::en::ordinal", &tn::en::ordinal::parse},
    {"tn::en::decimal", &tn::en::decimal::parse},    {"tn::en::cardinal", &tn::en::cardinal::parse},
};

constexpr ChainLink enTnWindow[] = {
    {"tn::en::whitelist", &tn::en::whitelist::parse, 100}, {"tn::en::math", &tn::en::math::parse, 96},      {"tn::en::roman", &tn::en::roman::parse, 94},
    {"tn::en::money", &tn::en::money::parse, 95},      {"tn::en::measure", &tn::en::measure::parse, 90},   {"tn::en::address", &tn::en::address::parse, 89},
    {"tn::en::date", &tn::en::date::parse, 88},       {"tn::en::time", &tn::en::time::parse, 85},      {"tn::en::fraction", &tn::en::fraction::parse, 81},
    {"tn::en::electronic", &tn::en::electronic::parse, 82}, {"tn::en::range", &tn::en::range::parse, 79},     {"tn::en::telephone", &tn::en::telephone::parse, 78},
    {"tn::en::ordinal", &tn::en::ordinal::parse, 75},    {"tn::en::decimal", &tn::en::decimal::parse, 73},   {"tn::en::cardinal", &tn::en::cardinal::parse, 70},
    {"tn::en::serial", &tn::en::serial::parse, 65},     {"tn::en::word", &tn::en::word::parse, 60},
};

// Every other language's TN chain: whitelist, money, measure, date, time, electronic,
// telephone, ordinal, decimal, cardinal, with the same ranks in whole span and window;
// Spanish reads roman numerals after names too.
using LanguageTnChain = std::span<const ChainLink>;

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
constexpr ChainLink frTn[] = {
    {"tn::fr::whitelist", &tn::fr::whitelist::parse, 100}, {"tn::fr::money", &tn::fr::money::parse, 95},     {"tn::fr::measure", &tn::fr::measure::parse, 90},
    {"tn::fr::date", &tn::fr::date::parse, 88},       {"tn::fr::time", &tn::fr::time::parse, 85},      {"tn::fr::electronic", &tn::fr::electronic::parse, 82},
    {"tn::fr::telephone", &tn::fr::telephone::parse, 78},  {"tn::fr::ordinal", &tn::fr::ordinal::parse, 75},   {"tn::fr::decimal", &tn::fr::decimal::parse, 73},
    {"tn::fr::cardinal", &tn::fr::cardinal::parse, 70},
};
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

// Whole-text ITN passes of Hindi, Japanese and Chinese -------------------------

struct PassLink {
    const char* name;
    WholeTextPass pass;  // empty slot: not in the library yet
};

constexpr PassLink hiItnPasses[] = {
    {"itn::hi::scaled_number", &itn::hi::scaled_number::process},
    {"itn::hi::whitelist", &itn::hi::whitelist::process}, {"itn::hi::money", &itn::hi::money::process},    {"itn::hi::date", &itn::hi::date::process},
    {"itn::hi::time", &itn::hi::time::process},      {"itn::hi::measure", &itn::hi::measure::process},  {"itn::hi::fraction", &itn::hi::fraction::process},
    {"itn::hi::ordinal", &itn::hi::ordinal::process}, {"itn::hi::decimal", &itn::hi::decimal::process},
    {"itn::hi::cardinal", &itn::hi::cardinal::process},
    {"itn::hi::telephone", &itn::hi::telephone::process}, {"itn::hi::address", &itn::hi::address::process},
};
constexpr PassLink jaItnPasses[] = {
    {"itn::ja::fraction", &itn::ja::fraction::process}, {"itn::ja::decimal", &itn::ja::decimal::process},
    {"itn::ja::date", &itn::ja::date::process},         {"itn::ja::time", &itn::ja::time::process},
    {"itn::ja::ordinal", &itn::ja::ordinal::process},
    {"itn::ja::cardinal::replace_kanji_numbers", &itn::ja::cardinal::replace_kanji_numbers},
};
constexpr PassLink zhItnPasses[] = {
    {"itn::zh::cardinal::spell_ascii_before_units", &itn::zh::cardinal::spell_ascii_before_units},
    {"itn::zh::whitelist", &itn::zh::whitelist::process}, {"itn::zh::money", &itn::zh::money::process},
    {"itn::zh::fraction", &itn::zh::fraction::process},   {"itn::zh::time", &itn::zh::time::process},
    {"itn::zh::decimal", &itn::zh::decimal::process},     {"itn::zh::date", &itn::zh::date::process},
    {"itn::zh::ordinal", &itn::zh::ordinal::process},
    {"itn::zh::cardinal::replace_zh_numbers", &itn::zh::cardinal::replace_zh_numbers},
};

std::string runPasses(std::span<const PassLink> passes, std::string_view text) {
    std::string current(text);
    for (const PassLink& link : passes) {
        if (link.pass) current = link.pass(current);
    }
    return current;
}

std::optional<std::string> answerOnly(std::span<const ChainLink> chain, std::string_view span) {
    std::optional<RankedResult> result = run_chain(chain, span);
    if (!result) return std::nullopt;
    return std::move(result->text);
}

bool isSecond(std::string_view span) {
    return equalsIgnoringAsciiCase(trim(span), "second");
}

}  // namespace

std::optional<RankedResult> run_chain(std::span<const ChainLink> chain, std::string_view span) {
    for (const ChainLink& link : chain) {
        if (!link.tagger) continue;
        if (std::optional<std::string> answer = link.tagger(span)) return RankedResult{std::move(*answer), link.rank};
    }
    return std::nullopt;
}

namespace {

// The English whole-span chain on a trimmed span; the standard cardinal reading only
// when `cardinal` is set.
std::optional<std::string> wholeSpanAnswer(std::string_view trimmed, bool keep_second_as_word, bool cardinal) {
    if (std::optional<std::string> answer = answerOnly(enItnWholeSpan, trimmed)) return answer;
    if (!(keep_second_as_word && isSecond(trimmed))) {
        if (std::optional<std::string> answer = enItnOrdinal(trimmed)) return answer;
    }
    if (cardinal) return enItnCardinalStandard(trimmed);
    return std::nullopt;
}

// "and", or an "a" that opens no number ("a five dollar bill"): the number readers
// would drop it from the window's answer.
bool startsWithFiller(std::string_view window) {
    std::string_view words[2];
    std::size_t count = 0;
    forEachWord(window, [&](std::string_view word) {
        if (count < 2) words[count] = word;
        ++count;
    });
    if (count == 0) return false;
    const std::string first = asciiLowercase(words[0]);
    if (first == "and") return true;
    if (first != "a") return false;
    return !(count > 1 && itn::belongs_to_number(itn::en::spoken_numbers::number_rules(), "", "a", asciiLowercase(words[1])));
}

// What keeps a mark's name a word in a language's sentences.
struct MarkWords {
    bool (*isNounAfter)(std::string_view previous, std::string_view word);
    std::span<const std::string_view> (*everydayWords)();
    const itn::SpokenNumberRules& (*numbers)();
};

// "a period", "ein Punkt": the name of a mark after a determiner stays a word, and so
// does a name that is an everyday word first ("plus tard") where no number follows it;
// each is kept whole with a neighbour so that no window reads the mark alone.
void keepMarkNouns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const MarkWords& marks) {
    std::vector<bool> inRun(pretokens.size(), false);
    for (const WholeRun& run : runs) {
        for (std::size_t k = run.begin; k < run.end; ++k) inRun[k] = true;
    }
    const std::span<const std::string_view> everyday = marks.everydayWords();
    const auto isNumber = [&](std::size_t k) {
        const std::string& text = pretokens[k].text;
        return (text.front() >= '0' && text.front() <= '9') || marks.numbers().isNumberWord(lowercase(text));
    };
    const std::size_t numberRuns = runs.size();
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        if (inRun[k]) continue;
        const std::string word = lowercase(pretokens[k].text);
        if (k > 0 && !pretokens[k].prefix.empty() && !inRun[k - 1] &&
            marks.isNounAfter(lowercase(pretokens[k - 1].text), word)) {
            runs.push_back({k - 1, k + 1});
        } else if (std::find(everyday.begin(), everyday.end(), word) != everyday.end() &&
                   !(k + 1 < pretokens.size() && isNumber(k + 1))) {
            if (k > 0 && !inRun[k - 1]) {
                runs.push_back({k - 1, k + 1});
            } else if (k + 1 < pretokens.size() && !inRun[k + 1]) {
                runs.push_back({k, k + 2});
            } else {
                continue;
            }
        } else {
            continue;
        }
        for (std::size_t j = runs.back().begin; j < runs.back().end; ++j) inRun[j] = true;
    }
    if (runs.size() == numberRuns) return;
    std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
}

}  // namespace

std::string normalize_inner(std::string_view span, bool keep_second_as_word) {
    const std::string_view trimmed = trim(span);
    if (std::optional<std::string> answer = wholeSpanAnswer(trimmed, keep_second_as_word, true)) return std::move(*answer);
    return std::string(trimmed);
}

std::optional<std::string> try_en_aviation_taggers(std::string_view span) {
    return answerOnly(enItnAviation, trim(span));
}

std::optional<RankedResult> read_en_number_run(std::string_view run, bool aviation_numbers, bool keep_second_as_word) {
    const std::string_view trimmed = trim(run);
    if (aviation_numbers) {
        if (std::optional<std::string> answer = try_en_aviation_taggers(trimmed)) {
            return RankedResult{std::move(*answer), aviationCardinalRank};
        }
    }
    for (const Tagger reader : {&itn::en::house_number::parse, &itn::en::reference_number::parse}) {
        if (std::optional<std::string> answer = reader(trimmed)) return RankedResult{std::move(*answer), standardCardinalRank};
    }
    const bool cardinal = itn::en::spoken_numbers::is_well_formed(trimmed);
    if (std::optional<std::string> answer = wholeSpanAnswer(trimmed, keep_second_as_word, cardinal)) {
        return RankedResult{std::move(*answer), standardCardinalRank};
    }
    return std::nullopt;
}

std::vector<WholeRun> find_en_whole_runs(const std::vector<Pretoken>& pretokens) {
    std::vector<WholeRun> runs = find_number_runs(pretokens, itn::en::spoken_numbers::number_rules());
    itn::join_digits_before_scale(pretokens, runs, itn::en::spoken_numbers::digit_speller());
    itn::en::house_number::join_streets(pretokens, runs);
    itn::en::reference_number::join_reference_words(pretokens, runs);
    // "plus" opens a telephone number ("plus forty four two zero ..."); before a short
    // number it is the sign or the word ("plus five degrees", "plus one").
    constexpr std::size_t shortestNumberAfterPlus = 3;
    for (WholeRun& run : runs) {
        if (asciiLowercase(pretokens[run.begin].text) == "plus" && run.end - run.begin - 1 < shortestNumberAfterPlus) ++run.begin;
    }
    keepMarkNouns(pretokens, runs,
                  {&itn::en::punctuation::is_noun_after, &itn::en::punctuation::everyday_words,
                   &itn::en::spoken_numbers::number_rules});
    return runs;
}

std::optional<RankedResult> try_en_window_taggers(std::string_view window, bool keep_second_as_word) {
    const std::size_t words = countWords(window);
    const bool filler = startsWithFiller(window) || itn::en::spoken_numbers::joins_two_numbers(window);
    for (const WindowLink& entry : enItnWindow) {
        if (filler && entry.readsNumbers) continue;
        if (entry.when == When::unlessKeptSecond && keep_second_as_word && words == 1 && isSecond(window)) continue;
        if (std::optional<std::string> answer = entry.link.tagger(window)) {
            return RankedResult{std::move(*answer), entry.link.rank};
        }
    }
    return std::nullopt;
}

namespace {

// A language chain for the windows of a sentence: its whitelist answers only for a
// whole phrase and its address tagger only for a window that holds nothing else, so
// the words around keep their place.
template <std::size_t N>
std::array<ChainLink, N> windowChain(const ChainLink (&chain)[N], std::initializer_list<std::pair<Tagger, Tagger>> swaps) {
    std::array<ChainLink, N> out;
    std::copy(std::begin(chain), std::end(chain), out.begin());
    for (ChainLink& link : out) {
        for (const auto& [from, to] : swaps) {
            if (link.tagger == from) link.tagger = to;
        }
    }
    return out;
}

std::optional<std::string> answerOfWindow(std::string_view code, std::string_view window) {
    static const auto de = windowChain(deItn, {{&itn::de::whitelist::parse, &itn::de::whitelist::parse_phrase},
                                               {&itn::de::electronic::parse, &itn::de::electronic::parse_whole_address},
                                               {&itn::de::time::parse, &itn::de::time::parse_in_sentence},
                                               {&itn::de::date::parse, &itn::de::date::parse_in_sentence}});
    static const auto es = windowChain(esItn, {{&itn::es::whitelist::parse, &itn::es::whitelist::parse_phrase},
                                               {&itn::es::electronic::parse, &itn::es::electronic::parse_whole_address},
                                               {&itn::es::money::parse, &itn::es::money::parse_in_sentence},
                                               {&itn::es::telephone::parse, &itn::es::telephone::parse_in_sentence}});
    static const auto fr = windowChain(frItn, {{&itn::fr::word::parse, &itn::fr::word::parse_in_sentence},
                                               {&itn::fr::electronic::parse, &itn::fr::electronic::parse_whole_address}});
    // An article or joiner at the window's edge is the sentence's: no tagger reads it.
    const auto read = [window](std::span<const ChainLink> chain, const itn::SpokenNumberRules& rules) -> std::optional<std::string> {
        if (itn::strays_into_number(rules, window)) return std::nullopt;
        return answerOnly(chain, window);
    };
    if (code == "de") return read(de, itn::de::cardinal::number_rules());
    if (code == "es") return read(es, itn::es::cardinal::number_rules());
    if (code == "fr") return read(fr, itn::fr::cardinal::number_rules());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> try_lang_window_taggers(std::string_view code, std::string_view window) {
    return answerOfWindow(code, window);
}

std::optional<std::string> try_de_taggers(std::string_view span) {
    return answerOnly(deItn, span);
}

std::optional<std::string> try_es_taggers(std::string_view span) {
    return answerOnly(esItn, span);
}

std::optional<std::string> try_fr_taggers(std::string_view span) {
    return answerOnly(frItn, span);
}

LanguageItnChain itn_chain_for(std::string_view code) {
    if (code == "de") return &try_de_taggers;
    if (code == "es") return &try_es_taggers;
    if (code == "fr") return &try_fr_taggers;
    return nullptr;
}

namespace {

template <const itn::SpokenNumberRules& (*Rules)(), const itn::DigitSpeller& (*Speller)(),
          bool (*IsNounAfter)(std::string_view, std::string_view), std::span<const std::string_view> (*EverydayWords)()>
std::vector<WholeRun> languageRuns(const std::vector<Pretoken>& pretokens) {
    std::vector<WholeRun> runs = find_number_runs(pretokens, Rules());
    itn::join_digits_before_scale(pretokens, runs, Speller());
    keepMarkNouns(pretokens, runs, {IsNounAfter, EverydayWords, Rules});
    return runs;
}

std::vector<WholeRun> spanishRuns(const std::vector<Pretoken>& pretokens) {
    std::vector<WholeRun> runs = languageRuns<&itn::es::cardinal::number_rules, &itn::es::cardinal::digit_speller,
                                              &itn::es::punctuation::is_noun_after, &itn::es::punctuation::everyday_words>(pretokens);
    itn::es::money::keep_colon_organ(pretokens, runs);
    return runs;
}

}  // namespace

NumberRunFinder itn_number_runs_for(std::string_view code) {
    if (code == "de") return &languageRuns<&itn::de::cardinal::number_rules, &itn::de::cardinal::digit_speller,
                                             &itn::de::punctuation::is_noun_after, &itn::de::punctuation::everyday_words>;
    if (code == "es") return &spanishRuns;
    if (code == "fr") return &languageRuns<&itn::fr::cardinal::number_rules, &itn::fr::cardinal::digit_speller,
                                             &itn::fr::punctuation::is_noun_after, &itn::fr::punctuation::everyday_words>;
    return nullptr;
}

const itn::DigitSpeller* itn_digit_speller_for(std::string_view code) {
    if (code == "de") return &itn::de::cardinal::digit_speller();
    if (code == "es") return &itn::es::cardinal::digit_speller();
    if (code == "fr") return &itn::fr::cardinal::digit_speller();
    if (code == "en") return &itn::en::spoken_numbers::digit_speller();
    return nullptr;
}

std::optional<std::string> try_en_tn_taggers(std::string_view span) {
    return answerOnly(enTnWholeSpan, trim(span));
}

std::optional<RankedResult> tn_parse_span(std::string_view span) {
    // A comma after a number is the sentence's ("\"It costs $20,\" she said").
    if (span.empty() || span.back() == ',') return std::nullopt;
    return run_chain(enTnWindow, span);
}

namespace {

std::optional<LanguageTnChain> tnChain(std::string_view code) {
    if (code == "de") return deTn;
    if (code == "es") return esTn;
    if (code == "fr") return frTn;
    if (code == "zh") return zhTn;
    if (code == "hi") return hiTn;
    if (code == "ja") return jaTn;
    return std::nullopt;
}

}  // namespace

bool has_tn_chain(std::string_view code) {
    return tnChain(code).has_value();
}

std::optional<RankedResult> try_tn_lang_taggers(std::string_view code, std::string_view span) {
    const std::optional<LanguageTnChain> chain = tnChain(code);
    if (!chain) return std::nullopt;
    return run_chain(*chain, span);
}

std::string normalize_lang_hi_passes(std::string_view text) {
    return runPasses(hiItnPasses, text);
}

std::string normalize_lang_ja(std::string_view text) {
    return itn::ja::cardinal::fixed_words_of_every_pass().rewriteAround(
        text, &itn::ja::cardinal::is_kanji_numeral, [](std::string_view piece) { return runPasses(jaItnPasses, piece); });
}

std::string normalize_lang_zh(std::string_view text) {
    return runPasses(zhItnPasses, text);
}

std::optional<std::pair<std::string, std::string>> strip_trailing_punctuation(std::string_view text) {
    static constexpr std::string_view marks[] = {"!", "?", ".", ",", ";", ":", "\xE2\x80\xA6"};
    for (const std::string_view mark : marks) {
        if (!text.ends_with(mark)) continue;
        const std::string_view head = trim(text.substr(0, text.size() - mark.size()));
        if (head.empty()) return std::nullopt;
        return std::pair{std::string(head), std::string(mark)};
    }
    return std::nullopt;
}

}  // namespace verbalith
