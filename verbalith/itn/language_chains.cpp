#include "verbalith/itn/language_chains.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "verbalith/core/custom_rules.hpp"
#include "verbalith/core/default_max_span.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"
#include "verbalith/core/format_field.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/de/and_parts_numbers.hpp"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/itn/de/date.hpp"
#include "verbalith/itn/de/decimal.hpp"
#include "verbalith/itn/de/electronic.hpp"
#include "verbalith/itn/de/fraction.hpp"
#include "verbalith/itn/de/measure.hpp"
#include "verbalith/itn/de/money.hpp"
#include "verbalith/itn/de/ordinal.hpp"
#include "verbalith/itn/de/punctuation.hpp"
#include "verbalith/itn/de/regnal.hpp"
#include "verbalith/itn/de/telephone.hpp"
#include "verbalith/itn/de/time.hpp"
#include "verbalith/itn/de/whitelist.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/chemical_formula.hpp"
#include "verbalith/itn/en/chord_name.hpp"
#include "verbalith/itn/en/code_number.hpp"
#include "verbalith/itn/en/date.hpp"
#include "verbalith/itn/en/decimal.hpp"
#include "verbalith/itn/en/electronic.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/fraction.hpp"
#include "verbalith/itn/en/house_number.hpp"
#include "verbalith/itn/en/help_marks.hpp"
#include "verbalith/itn/en/hex_number.hpp"
#include "verbalith/itn/en/machine_name.hpp"
#include "verbalith/itn/en/spelled_code.hpp"
#include "verbalith/itn/en/reference_number.hpp"
#include "verbalith/itn/en/scripture.hpp"
#include "verbalith/itn/en/set_phrases.hpp"
#include "verbalith/itn/en/measure.hpp"
#include "verbalith/itn/en/money.hpp"
#include "verbalith/itn/en/ordinal.hpp"
#include "verbalith/itn/en/punctuation.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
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
#include "verbalith/itn/fr/count_before_word.hpp"
#include "verbalith/itn/fr/fraction.hpp"
#include "verbalith/itn/fr/measure.hpp"
#include "verbalith/itn/fr/money.hpp"
#include "verbalith/itn/fr/ordinal.hpp"
#include "verbalith/itn/fr/punctuation.hpp"
#include "verbalith/itn/fr/ranks_before_names.hpp"
#include "verbalith/itn/fr/set_quarters.hpp"
#include "verbalith/itn/fr/telephone.hpp"
#include "verbalith/itn/fr/third_parties.hpp"
#include "verbalith/itn/fr/time.hpp"
#include "verbalith/itn/fr/whitelist.hpp"
#include "verbalith/itn/fr/word.hpp"
#include "verbalith/itn/shared/words_in_capitals.hpp"
#include "verbalith/itn/en/word.hpp"
#include "verbalith/itn/hi/address.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/date.hpp"
#include "verbalith/itn/hi/fraction.hpp"
#include "verbalith/itn/hi/decimal.hpp"
#include "verbalith/itn/hi/measure.hpp"
#include "verbalith/itn/hi/money.hpp"
#include "verbalith/itn/hi/nukta.hpp"
#include "verbalith/itn/hi/romanised_numbers.hpp"
#include "verbalith/itn/hi/ordinal.hpp"
#include "verbalith/itn/hi/scaled_number.hpp"
#include "verbalith/itn/hi/telephone.hpp"
#include "verbalith/itn/hi/time.hpp"
#include "verbalith/itn/hi/whitelist.hpp"
#include "verbalith/itn/shared/digit_groups.hpp"
#include "verbalith/itn/shared/manual_sections.hpp"
#include "verbalith/itn/shared/number_compound.hpp"
#include "verbalith/itn/shared/numbered_parts.hpp"
#include "verbalith/itn/shared/prime_marks.hpp"
#include "verbalith/itn/shared/replacement_fields.hpp"
#include "verbalith/itn/shared/stop_names.hpp"
#include "verbalith/itn/shared/zone_offsets.hpp"
#include "verbalith/itn/zh/pinyin_numbers.hpp"
#include "verbalith/itn/zh/cardinal.hpp"
#include "verbalith/itn/zh/date.hpp"
#include "verbalith/itn/zh/decimal.hpp"
#include "verbalith/itn/zh/fraction.hpp"
#include "verbalith/itn/zh/money.hpp"
#include "verbalith/itn/zh/ordinal.hpp"
#include "verbalith/itn/zh/time.hpp"
#include "verbalith/itn/zh/whitelist.hpp"
#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/itn/ja/romaji_numbers.hpp"
#include "verbalith/itn/ja/date.hpp"
#include "verbalith/itn/ja/number_signs.hpp"
#include "verbalith/itn/ja/decimal.hpp"
#include "verbalith/itn/ja/fraction.hpp"
#include "verbalith/itn/ja/ordinal.hpp"
#include "verbalith/itn/ja/time.hpp"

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
    {"itn::de::range", &itn::de::cardinal::parse_range},
    {"itn::de::time", &itn::de::time::parse},             {"itn::de::date", &itn::de::date::parse},      {"itn::de::money", &itn::de::money::parse},
    {"itn::de::measure", &itn::de::measure::parse},          {"itn::de::electronic", &itn::de::electronic::parse}, {"itn::de::ordinal", &itn::de::ordinal::parse},
    {"itn::de::fraction", &itn::de::fraction::parse},         {"itn::de::decimal", &itn::de::decimal::parse},   {"itn::de::cardinal", &itn::de::cardinal::parse},
    {"itn::de::telephone", &itn::de::telephone::parse},
};

// German reads a window of a sentence with taggers handed its lower-cased copy as well:
// most of them want it, and a window is read by none of them far more often than not.
using LoweredTagger = std::optional<std::string> (*)(std::string_view span, std::string_view lowered);

template <Tagger T>
std::optional<std::string> caseAsWritten(std::string_view span, std::string_view) {
    return T(span);
}

constexpr LoweredTagger deItnWindow[] = {
    &custom_rules::parse_lowered, &itn::de::whitelist::parse_phrase_lowered, &caseAsWritten<&itn::de::punctuation::parse>,
    &caseAsWritten<&itn::de::cardinal::parse_range>,
    &itn::de::time::parse_in_sentence_lowered, &itn::de::date::parse_in_sentence_lowered, &itn::de::money::parse_lowered,
    &itn::de::measure::parse_lowered, &caseAsWritten<&itn::de::electronic::Addresses::parse_whole_address>,
    &itn::de::ordinal::parse_in_sentence_lowered, &itn::de::fraction::parse_lowered, &itn::de::decimal::parse_lowered,
    &itn::de::cardinal::parse_lowered, &itn::de::telephone::parse_lowered,
};

std::optional<std::string> answer_of_chain(std::span<const LoweredTagger> chain, std::string_view span) {
    const std::string lowered = lowercase(span);
    for (const LoweredTagger tagger : chain) {
        if (std::optional<std::string> answer = tagger(span, lowered)) return answer;
    }
    return std::nullopt;
}

constexpr ChainLink esItn[] = {
    {"custom_rules", &custom_rules::parse}, {"itn::es::whitelist", &itn::es::whitelist::parse}, {"itn::es::punctuation", &itn::es::punctuation::parse},
    {"itn::es::range", &itn::es::cardinal::parse_range},
    {"itn::es::time", &itn::es::time::parse},             {"itn::es::date", &itn::es::date::parse},      {"itn::es::money", &itn::es::money::parse},
    {"itn::es::measure", &itn::es::measure::parse},          {"itn::es::electronic", &itn::es::electronic::parse}, {"itn::es::ordinal", &itn::es::ordinal::parse},
    {"itn::es::fraction", &itn::es::fraction::parse},         {"itn::es::decimal", &itn::es::decimal::parse},   {"itn::es::cardinal", &itn::es::cardinal::parse},
    {"itn::es::telephone", &itn::es::telephone::parse},
};

// French too: the word reader and the address reader take the window as written.
constexpr LoweredTagger frItnWindow[] = {
    &custom_rules::parse_lowered, &itn::fr::whitelist::parse_lowered, &caseAsWritten<&itn::fr::punctuation::parse>,
    &caseAsWritten<&itn::fr::cardinal::parse_range>, &caseAsWritten<&itn::fr::word::parse_in_sentence>,
    &itn::fr::time::parse_lowered, &itn::fr::date::parse_lowered, &itn::fr::money::parse_lowered, &itn::fr::measure::parse_lowered,
    &caseAsWritten<&itn::fr::electronic::Addresses::parse_whole_address>, &itn::fr::fraction::parse_lowered,
    &itn::fr::ordinal::parse_in_sentence_lowered, &itn::fr::decimal::parse_lowered, &itn::fr::cardinal::parse_lowered,
    &itn::fr::telephone::parse_lowered,
};

constexpr ChainLink frItn[] = {
    {"custom_rules", &custom_rules::parse}, {"itn::fr::whitelist", &itn::fr::whitelist::parse}, {"itn::fr::punctuation", &itn::fr::punctuation::parse},
    {"itn::fr::range", &itn::fr::cardinal::parse_range},
    {"itn::fr::word", &itn::fr::word::parse},             {"itn::fr::time", &itn::fr::time::parse},      {"itn::fr::date", &itn::fr::date::parse},
    {"itn::fr::money", &itn::fr::money::parse},            {"itn::fr::measure", &itn::fr::measure::parse},   {"itn::fr::electronic", &itn::fr::electronic::parse},
    {"itn::fr::fraction", &itn::fr::fraction::parse},         {"itn::fr::ordinal", &itn::fr::ordinal::parse},   {"itn::fr::decimal", &itn::fr::decimal::parse},
    {"itn::fr::cardinal", &itn::fr::cardinal::parse},         {"itn::fr::telephone", &itn::fr::telephone::parse},
};

// Whole-text ITN passes of Hindi, Japanese and Chinese -------------------------

struct PassLink {
    const char* name;
    WholeTextPass pass;  // empty slot: not in the library yet
};

// Letters with a nukta are read in their decomposed form.
constexpr PassLink hiItnPasses[] = {
    {"itn::hi::decompose_nukta", &itn::hi::decompose_nukta},
    {"itn::hi::romanised_numbers", &itn::hi::write_romanised_numbers},
    {"itn::hi::scaled_number", &itn::hi::scaled_number::process},
    {"itn::hi::whitelist", &itn::hi::whitelist::process}, {"itn::hi::money", &itn::hi::money::process},    {"itn::hi::date", &itn::hi::date::process},
    {"itn::hi::time", &itn::hi::time::process},      {"itn::hi::measure", &itn::hi::measure::process},  {"itn::hi::fraction", &itn::hi::fraction::process},
    {"itn::hi::ordinal", &itn::hi::ordinal::process}, {"itn::hi::decimal", &itn::hi::decimal::process},
    {"itn::hi::cardinal", &itn::hi::cardinal::process},
    {"itn::hi::telephone", &itn::hi::telephone::process}, {"itn::hi::address", &itn::hi::address::process},
};
// Numbers that the other direction said in Latin letters come back first, over the whole
// text (normalize_lang_ja): whether a word is a number depends on the script around it,
// which the idioms and fixed words that the other passes go around would cut away.
constexpr PassLink jaItnPasses[] = {
    {"itn::ja::fraction", &itn::ja::fraction::process}, {"itn::ja::decimal", &itn::ja::decimal::process},
    {"itn::ja::date", &itn::ja::date::process},         {"itn::ja::time", &itn::ja::time::process},
    {"itn::ja::ordinal", &itn::ja::ordinal::process},
    {"itn::ja::cardinal::replace_kanji_numbers", &itn::ja::cardinal::replace_kanji_numbers},
};
// Pinyin numbers come back first, over the whole text, as romaji do.
constexpr PassLink zhItnPasses[] = {
    {"itn::zh::cardinal::spell_ascii_before_units", &itn::zh::cardinal::spell_ascii_before_units},
    {"itn::zh::whitelist", &itn::zh::whitelist::process}, {"itn::zh::money", &itn::zh::money::process},
    {"itn::zh::fraction", &itn::zh::fraction::process},   {"itn::zh::decimal::process_dotted", &itn::zh::decimal::process_dotted},
    {"itn::zh::time", &itn::zh::time::process},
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

bool isSecond(std::string_view span) {
    return equalsIgnoringAsciiCase(trim(span), "second");
}

}  // namespace

namespace {

// The English whole-span chain on a trimmed span; the standard cardinal reading only
// when `cardinal` is set.
std::optional<std::string> wholeSpanAnswer(std::string_view trimmed, bool keep_second_as_word, bool cardinal) {
    if (std::optional<std::string> answer = answer_of_chain(enItnWholeSpan, trimmed)) return answer;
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

bool startsWithArticle(std::string_view span) {
    return span.size() > 2 && (span[0] == 'a' || span[0] == 'A') && span[1] == ' ';
}

// "three quarters of a million": a count of quarters of a scale word, said in words
// as "a quarter of a million" is.
bool saysQuartersOfAScale(std::string_view span) {
    if (span.find("quarter") == std::string_view::npos) return false;
    const std::vector<std::string_view> words = splitWords(span);
    constexpr std::size_t tail = 4;  // "quarters of a million"
    if (words.size() <= tail) return false;
    const std::size_t q = words.size() - tail;
    const std::string quarters = asciiLowercase(words[q]);
    return (quarters == "quarter" || quarters == "quarters") && asciiLowercase(words[q + 1]) == "of" &&
           asciiLowercase(words[q + 2]) == "a" && itn::en::writtenScalePower(asciiLowercase(words[q + 3])) > 1;
}

// What keeps a mark's name a word in a language's sentences.
struct MarkWords {
    bool (*isNounAfter)(std::string_view previous, std::string_view word);
    std::span<const std::string_view> (*everydayWords)();
    const itn::SpokenNumberRules& (*numbers)();
    bool (*isNounBefore)(std::string_view word, std::string_view next) = nullptr;  // nullptr: no compounds
    // The language's mark names; nullptr: a sentence may open with any name.
    const itn::SpokenTable& (*names)() = nullptr;
    // nullptr: no attribute between a determiner and a mark's name keeps it a noun; the
    // attribute's words as written, the last one next to the name
    bool (*isNounAfterAttribute)(std::string_view determiner, std::span<const std::string_view> attribute, std::string_view word) = nullptr;
    // The words between a mark's name said twice in a set phrase ("Punkt für Punkt",
    // "point par point"); nullptr: none.
    std::span<const std::string_view> (*setPhraseJoiners)() = nullptr;
    // The names an attribute may stand before; nullptr: any. Spares most words the look back.
    std::span<const std::string_view> (*attributedNames)() = nullptr;
};

// A letter a-z or a small accented Latin letter (U+00E0 to U+00FF) first.
bool startsWithSmallLetter(std::string_view text) {
    if (text.empty()) return false;
    const auto c = static_cast<unsigned char>(text[0]);
    return (c >= 'a' && c <= 'z') || (c == 0xC3 && text.size() > 1 && static_cast<unsigned char>(text[1]) >= 0xA0);
}

// No sentence opens with a mark that closes one: "Komma fehlt", "Punto y coma esperado"
// name it. The words of the name at pretoken `k` (none when it is no such name).
std::size_t closingMarkOpening(const std::vector<Pretoken>& pretokens, std::size_t k, const itn::SpokenTable& names) {
    if (k > 0) {
        const std::string& previous = pretokens[k - 1].text;
        if (pretokens[k].prefix.empty() || previous.size() != 1 || (previous[0] != '.' && previous[0] != '?' && previous[0] != '!')) return 0;
    }
    std::string name;
    std::size_t longest = 0;
    // Up to three words; an apostrophe glues the words on its sides ("Trait d'union").
    for (std::size_t j = k, words = 0; j < pretokens.size() && words < 3; ++j) {
        const std::string& text = pretokens[j].text;
        const bool glued = j > k && pretokens[j].prefix.empty();
        if (glued && text == "'" && name.back() != '\'') {
            name += '\'';
            continue;
        }
        const char first = text.front();
        if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) break;
        if (j > k && name.back() != '\'') {
            if (glued) break;
            name += ' ';
        } else if (j > k && !glued) {
            break;
        }
        name += lowercase(text);
        ++words;
        // "Tiret cadratin", "Dièse augmenté", "Slash rythmique": a hyphen, a slash or a
        // hash said first names itself before a word in small letters.
        const bool beforeSmallLetter = j + 1 < pretokens.size() && startsWithSmallLetter(pretokens[j + 1].text);
        for (const auto& [spoken, written] : names) {
            if (spoken == name && written.size() == 1 &&
                (std::string_view(",.;:?!").find(written.front()) != std::string_view::npos ||
                 (beforeSmallLetter && std::string_view("-/#").find(written.front()) != std::string_view::npos))) {
                longest = j + 1 - k;
            }
        }
    }
    return longest;
}

// The words of an attribute before the mark's name at `k` ("einen deutlich sichtbaren
// Punkt"): one past the determiner's pretoken when one of one to three words is the
// name's, else 0.
std::size_t attributedNoun(const std::vector<Pretoken>& pretokens, const std::vector<bool>& inRun, std::size_t k,
                           std::string_view word, const MarkWords& marks) {
    constexpr std::size_t longestAttribute = 3;
    if (!marks.isNounAfterAttribute || pretokens[k].prefix.empty()) return 0;
    if (marks.attributedNames) {
        const std::span<const std::string_view> names = marks.attributedNames();
        if (std::find(names.begin(), names.end(), word) == names.end()) return 0;
    }
    std::string_view attribute[longestAttribute];
    for (std::size_t n = 1; n <= longestAttribute && n < k; ++n) {
        const std::size_t first = k - n;
        if (inRun[first] || pretokens[first].prefix.empty()) return 0;
        for (std::size_t j = 0; j < n; ++j) attribute[j] = pretokens[first + j].text;
        if (!inRun[first - 1] && marks.isNounAfterAttribute(lowercase(pretokens[first - 1].text), {attribute, n}, word)) return first;
    }
    return 0;
}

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
    const itn::SpokenTable* const names = marks.names ? &marks.names() : nullptr;
    const std::span<const std::string_view> joiners = marks.setPhraseJoiners ? marks.setPhraseJoiners() : std::span<const std::string_view>();
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        if (inRun[k]) continue;
        const std::string word = lowercase(pretokens[k].text);
        // Only a mark's name or its first word ("crochet fermant") is a noun after a
        // determiner: most words need no look back.
        const bool markName = !names || std::any_of(names->begin(), names->end(), [&word](const auto& entry) {
            const std::string_view name = entry.first;
            return name.starts_with(word) && (name.size() == word.size() || name[word.size()] == ' ');
        });
        if (markName && names && !joiners.empty() && k + 2 < pretokens.size() && pretokens[k + 2].text.size() == word.size() &&
            !inRun[k + 1] && !inRun[k + 2] && !pretokens[k + 1].prefix.empty() && !pretokens[k + 2].prefix.empty() &&
            lowercase(pretokens[k + 2].text) == word &&
            std::find(joiners.begin(), joiners.end(), lowercase(pretokens[k + 1].text)) != joiners.end() &&
            std::any_of(names->begin(), names->end(), [&word](const auto& entry) { return entry.first == word; })) {
            runs.push_back({k, k + 3});
            for (std::size_t j = k; j < k + 3; ++j) inRun[j] = true;
            continue;
        }
        if (markName && k > 0 && !pretokens[k].prefix.empty() && !inRun[k - 1] &&
            marks.isNounAfter(lowercase(pretokens[k - 1].text), word)) {
            runs.push_back({k - 1, k + 1});
        } else if (const std::size_t determiner = markName ? attributedNoun(pretokens, inRun, k, word, marks) : 0; determiner > 0) {
            runs.push_back({determiner - 1, k + 1});
        } else if (const std::size_t name = names ? closingMarkOpening(pretokens, k, *names) : 0;
                   name > 0 && k + name < pretokens.size() && !pretokens[k + name].prefix.empty() &&
                   !inRun[k + name] && !isNumber(k + name)) {
            runs.push_back({k, k + name + 1});
        } else if (marks.isNounBefore && k + 1 < pretokens.size() && !pretokens[k + 1].prefix.empty() && !inRun[k + 1] &&
                   marks.isNounBefore(word, lowercase(pretokens[k + 1].text))) {
            runs.push_back({k, k + 2});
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
    return answer_of_chain(enItnAviation, trim(span));
}

std::string en_after_sentence(std::string written, std::string_view spoken) {
    // In this order: each pass reads what the ones before it wrote.
    written = itn::en::word::join_plus_or_minus(std::move(written));
    written = itn::en::money::write_cents_after_other_currency(std::move(written));
    written = itn::en::word::join_sizes(std::move(written));
    written = itn::en::word::join_powers(std::move(written));
    written = itn::en::word::join_complex_numbers(std::move(written));
    written = itn::en::word::join_formula_signs(std::move(written));
    written = itn::en::word::join_doubled_plus_before_slash(std::move(written));
    written = itn::en::word::join_underscores(std::move(written));
    written = itn::en::word::join_variable_signs(std::move(written));
    written = itn::en::word::join_key_chords(std::move(written));
    written = itn::en::word::join_slashes(std::move(written), spoken);
    written = itn::en::word::join_trailing_plus(std::move(written));
    written = itn::en::word::join_session_labels(std::move(written));
    written = itn::en::word::join_code_prefixes(std::move(written), spoken);
    written = itn::en::word::join_letter_after_digits(std::move(written), spoken);
    written = itn::en::measure::write_genitives_of_hours(std::move(written));
    written = itn::en::word::join_constant_references(std::move(written));
    written = itn::en::electronic::join_one_label_addresses(std::move(written));
    written = itn::en::electronic::split_nouns_before_hosts(std::move(written));
    written = itn::en::word::join_numbers_in_paths(std::move(written), spoken);
    written = itn::en::word::join_version_after_v(std::move(written));
    written = itn::en::word::join_byte_orders(std::move(written));
    written = itn::en::cardinal::write_zero_opening_range(std::move(written));
    written = itn::en::word::join_appendix_sections(std::move(written));
    written = itn::en::decimal::split_written_rows(std::move(written), spoken);
    written = itn::en::word::join_note_durations(std::move(written));
    written = itn::en::help_marks::join_help_marks(std::move(written));
    written = itn::en::word::join_sharp_names(std::move(written), spoken);
    written = itn::en::chord_name::join_chord_names(std::move(written), spoken);
    return itn::en::fraction::years_before_seconds(std::move(written), spoken);
}

std::optional<RankedResult> read_en_number_run(std::string_view run, bool aviation_numbers, bool keep_second_as_word) {
    const std::string_view trimmed = trim(run);
    if (itn::en::set_phrases::is_set_phrase(trimmed)) return std::nullopt;
    if (const std::optional<std::string> plain = itn::en::cardinal::unhyphenated_tens(trimmed)) {
        return read_en_number_run(*plain, aviation_numbers, keep_second_as_word);
    }
    if (const auto halves = itn::en::cardinal::split_at_number_hyphen(trimmed)) {
        std::optional<RankedResult> left = read_en_number_run(halves->first, aviation_numbers, keep_second_as_word);
        std::optional<RankedResult> right = read_en_number_run(halves->second, aviation_numbers, keep_second_as_word);
        if (!left || !right) return std::nullopt;
        left->text += "-" + right->text;
        return left;
    }
    if (const auto glued = itn::en::reference_number::split_after_slash(trimmed)) {
        std::optional<RankedResult> answer = read_en_number_run(glued->second, aviation_numbers, keep_second_as_word);
        if (answer) answer->text = glued->first + answer->text;
        return answer;
    }
    if (const auto glued = itn::en::reference_number::split_before_slash(trimmed)) {
        std::optional<RankedResult> answer = read_en_number_run(glued->first, aviation_numbers, keep_second_as_word);
        if (answer) answer->text += glued->second;
        return answer;
    }
    if (saysQuartersOfAScale(trimmed)) return std::nullopt;
    if (aviation_numbers) {
        if (std::optional<std::string> answer = try_en_aviation_taggers(trimmed)) {
            return RankedResult{std::move(*answer), aviationCardinalRank};
        }
    }
    // "a hundred twenty five" is one number: the "a" is no spelled letter, nor the
    // article of a count before a noun.
    if (startsWithArticle(trimmed) && itn::en::spoken_numbers::is_well_formed(trimmed)) {
        if (std::optional<std::string> answer = enItnCardinalStandard(trimmed)) {
            return RankedResult{std::move(*answer), standardCardinalRank};
        }
    }
    for (const Tagger reader : {&itn::en::date::parse_period_and_year, &itn::en::time::parse_ratio, &itn::en::hex_number::parse_code_point, &itn::en::telephone::parse_zone_offset, &itn::en::hex_number::parse, &itn::en::machine_name::parse, &itn::en::machine_name::parse_glued_letter, &itn::en::chemical_formula::parse, &itn::en::spelled_code::parse, &itn::en::code_number::parse, &itn::en::date::parse_bracketed_range, &itn::en::date::parse_day_comma_year, &itn::en::scripture::parse, &itn::en::electronic::parse_web_address, &itn::en::word::parse_doubled_plus, &itn::en::time::parse_clock_after_at, &itn::en::time::parse_year_and_clock,
                                &itn::en::time::parse_date_and_clock, &itn::en::time::parse_clock_and_zone,
                                &itn::en::time::parse_hours_of_duration, &itn::en::house_number::parse,
                                &itn::en::reference_number::parse_bug_closer, &itn::en::reference_number::parse_lone_after_mark,
                                &itn::en::reference_number::parse, &itn::en::telephone::parse_in_sentence,
                                &itn::en::ordinal::parse_count_and_second, &itn::en::time::parse_range_before_noun}) {
        if (std::optional<std::string> answer = reader(trimmed)) return RankedResult{std::move(*answer), standardCardinalRank};
    }
    const bool cardinal = itn::en::spoken_numbers::is_well_formed(trimmed);
    // A measure's unit is no counted noun: "one twenty five meters" is 125 m.
    if (!itn::en::measure::parse(trimmed)) {
        if (std::optional<std::string> answer = itn::en::time::parse_count_said_in_pairs(trimmed)) {
            return RankedResult{std::move(*answer), standardCardinalRank};
        }
    }
    if (std::optional<std::string> answer = wholeSpanAnswer(trimmed, keep_second_as_word, cardinal)) {
        return RankedResult{std::move(*answer), standardCardinalRank};
    }
    return std::nullopt;
}

std::vector<WholeRun> find_en_whole_runs(const std::vector<Pretoken>& pretokens) {
    std::vector<WholeRun> runs = find_number_runs(pretokens, itn::en::spoken_numbers::number_rules());
    itn::en::cardinal::join_hyphenated_tens(pretokens, runs);
    itn::en::cardinal::join_numbers_at_hyphen(pretokens, runs);
    itn::en::date::split_year_and_number(pretokens, runs);
    itn::join_digits_before_scale(pretokens, runs, itn::en::spoken_numbers::digit_speller());
    itn::en::telephone::join_digit_groups(pretokens, runs);
    itn::en::house_number::join_streets(pretokens, runs);
    itn::en::reference_number::join_reference_words(pretokens, runs);
    itn::en::reference_number::join_bug_closers(pretokens, runs);
    itn::en::reference_number::join_after_slash(pretokens, runs);
    itn::en::reference_number::join_lone_after_mark(pretokens, runs);
    itn::en::reference_number::join_before_slash(pretokens, runs);
    itn::en::machine_name::join_machine_names(pretokens, runs);
    itn::en::machine_name::join_glued_letters(pretokens, runs);
    itn::en::spelled_code::join_spelled_codes(pretokens, runs);
    itn::en::code_number::join_code_numbers(pretokens, runs);
    itn::en::date::join_periods_and_years(pretokens, runs);
    itn::en::chemical_formula::join_formulas(pretokens, runs);
    itn::en::hex_number::join_hex_numbers(pretokens, runs);
    itn::en::decimal::split_rows_of_decimals(pretokens, runs);
    itn::en::time::join_year_and_clock(pretokens, runs);
    itn::en::time::join_date_and_clock(pretokens, runs);
    itn::en::ordinal::join_count_and_second(pretokens, runs);
    itn::en::time::join_hours_of_duration(pretokens, runs);
    itn::en::time::join_range_before_noun(pretokens, runs);
    itn::en::time::join_ratios(pretokens, runs);
    itn::en::time::join_count_said_in_pairs(pretokens, runs);
    itn::en::time::join_clock_after_at(pretokens, runs);
    itn::en::telephone::join_zone_offsets(pretokens, runs);
    // After the zone offsets: "U plus zero three zero zero" is a code point, no offset of zone U.
    itn::en::hex_number::join_code_points(pretokens, runs);
    itn::en::date::join_bracketed_ranges(pretokens, runs);
    itn::en::date::join_day_comma_year(pretokens, runs);
    itn::en::scripture::join_references(pretokens, runs);
    // "plus" opens a telephone number ("plus forty four two zero ..."); before a short
    // number it is the sign or the word ("plus five degrees", "plus one").
    constexpr std::size_t shortestNumberAfterPlus = 3;
    for (WholeRun& run : runs) {
        if (asciiLowercase(pretokens[run.begin].text) == "plus" && run.end - run.begin - 1 < shortestNumberAfterPlus) ++run.begin;
    }
    // "half a million", "a quarter of a million" say a fraction of the number, which no
    // reader writes: the words stay together as said.
    const auto word = [&](std::size_t k) { return asciiLowercase(pretokens[k].text); };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        if (run.begin == 0 || pretokens[run.begin].prefix.empty() || word(run.begin) != "a") continue;
        const std::size_t previousEnd = r > 0 ? runs[r - 1].end : 0;
        std::size_t opening = run.begin;
        if (word(run.begin - 1) == "half") {
            opening = run.begin - 1;
        } else if (run.begin >= 2 && word(run.begin - 1) == "of" && (word(run.begin - 2) == "quarter" || word(run.begin - 2) == "quarters")) {
            opening = run.begin - 2;
        }
        // "three quarters of a million": the count's run takes "of a million" in, and
        // the words stay as said, as "a quarter of a million" does.
        const bool afterRun = r > 0 && previousEnd >= opening;
        if (opening < run.begin && afterRun && previousEnd < run.begin && word(run.begin - 1) == "of" &&
            run.end - run.begin == 2 && itn::en::writtenScalePower(word(run.begin + 1)) > 1) {
            runs[r - 1].end = run.end;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r));
            --r;
            continue;
        }
        if (opening < run.begin && !afterRun) run.begin = opening;
    }
    // "a point thirty nine point three degrees", "each point ten pixels apart": after a
    // determiner "point" is the noun where a number said whole follows, and that number is
    // read alone. A decimal's digits come one by one ("a point three eight special").
    static constexpr std::string_view pointDeterminers[] = {"a", "an", "the", "each", "every", "any", "another"};
    for (std::size_t k = 1; k + 1 < pretokens.size(); ++k) {
        if (pretokens[k].prefix.empty() || !equalsIgnoringAsciiCase(pretokens[k].text, "point") || pretokens[k + 1].prefix.empty()) continue;
        if (!itn::en::number_value(word(k + 1), {itn::en::NumberWordKind::teen, itn::en::NumberWordKind::tens})) continue;
        const std::string before = word(k - 1);
        if (std::find(std::begin(pointDeterminers), std::end(pointDeterminers), before) != std::end(pointDeterminers)) {
            claim_run(runs, k - 1, k + 1);
        }
    }
    itn::en::punctuation::keep_pipe_words(pretokens, runs);
    itn::en::punctuation::keep_mentioned_names(pretokens, runs);
    itn::en::punctuation::keep_names_in_labels(pretokens, runs);
    // "SECOND(Number)", "the FIRST option": an ordinal in capitals in a sentence in lower
    // case is a name (a function's, a column's), which the other side keeps.
    itn::keep_words_in_capitals(pretokens, runs, [](std::string_view lowered) { return itn::en::ordinal::parse(lowered).has_value(); });
    itn::keep_words_in_mixed_case(pretokens, runs, [](std::string_view lowered) {
        return itn::en::spoken_numbers::number_rules().isNumberWord(lowered) || itn::en::ordinal::parse(lowered).has_value();
    });
    keepMarkNouns(pretokens, runs,
                  {&itn::en::punctuation::is_noun_after, &itn::en::punctuation::everyday_words,
                   &itn::en::spoken_numbers::number_rules, &itn::en::punctuation::is_noun_before, nullptr,
                   &itn::en::punctuation::is_noun_after_attribute, nullptr, &itn::en::punctuation::attributed_names});
    itn::en::punctuation::free_answers_before_marks(pretokens, runs);
    // After the nouns the look around finds: "the third period?" keeps its ordinal.
    itn::en::punctuation::keep_names_before_marks(pretokens, runs);
    itn::en::punctuation::keep_names_in_prose(pretokens, runs);
    // "one by one" says one at a time, no size: its words stay as said, unless a number
    // goes on before or after them ("one point one by one point one" is 1.1 × 1.1).
    const auto is = [&](std::size_t k, std::string_view w) { return equalsIgnoringAsciiCase(pretokens[k].text, w); };
    const auto saysNumber = [&](std::size_t k) {
        const std::string lowered = word(k);
        return lowered == "point" || itn::en::spoken_numbers::number_rules().isNumberWord(lowered);
    };
    for (std::size_t k = 0; k + 2 < pretokens.size(); ++k) {
        if (is(k + 1, "by") && is(k, "one") && is(k + 2, "one") && !pretokens[k + 1].prefix.empty() &&
            !pretokens[k + 2].prefix.empty() && (k == 0 || !saysNumber(k - 1)) &&
            (k + 3 == pretokens.size() || !saysNumber(k + 3))) {
            claim_run(runs, k, k + 3);
        }
    }
    itn::en::set_phrases::keep_set_phrases(pretokens, runs);
    // Last: an address's or a "C plus plus"'s words are no numbers or marks of the sentence.
    itn::en::word::join_doubled_plus(pretokens, runs);
    itn::en::electronic::join_web_addresses(pretokens, runs);
    return runs;
}

std::optional<RankedResult> try_en_window_taggers(std::string_view window, bool keep_second_as_word) {
    // A number that ends in "ninety-nine" reads as one that ends in "ninety nine"; a
    // window that opens with the compound is prose ("twenty-first century").
    if (const std::optional<std::string> plain = itn::en::cardinal::unhyphenated_tens(window)) {
        const std::string_view first = trim(window).substr(0, trim(window).find(' '));
        if (first.find('-') == std::string_view::npos) return try_en_window_taggers(*plain, keep_second_as_word);
    }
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

std::optional<char> digitChar(std::optional<std::int64_t> digit) {
    if (!digit || *digit < 0 || *digit > 9) return std::nullopt;
    return static_cast<char>('0' + *digit);
}

std::optional<char> spanishDigit(std::string_view word) {
    return digitChar(itn::es::telephone::single_digit(word));
}

std::optional<char> frenchDigit(std::string_view word) {
    return digitChar(itn::fr::telephone::parse_single_digit(word));
}

// How each language reads a telephone number's groups back: the Spanish and French
// digit words of their telephone readers, "fuenf" as German's spoken side writes it.
constexpr itn::DigitGroupWords deGroups{&itn::de::telephone::digit_of, {"plus", "plus"}, "-", {"komma", "komma"}};
constexpr itn::DigitGroupWords esGroups{&spanishDigit, {"m\xC3\xA1s", "mas"}, " ", {"coma", "punto"}};
constexpr itn::DigitGroupWords frGroups{&frenchDigit, {"plus", "plus"}, " ", {"virgule", "virgule"}};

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

// "veintiocho menos diez", "zwanzig minus zehn": a sign word between two numbers is the
// difference's, written as the sums are ("28 - 10"), not the sign of the second number.
// An article alone before it is none ("un menos veinticinco por ciento" is "un -25 %").
// A unit after the second number is read with it ("dix moins vingt pour cent" is
// "10 - 20 %"), by `readRight`, the window chain.
template <typename ReadRight>
std::optional<std::string> readDifference(std::string_view window, const itn::SpokenNumberRules& rules, ReadRight readRight) {
    for (const std::string_view sign : rules.signs) {
        const std::size_t at = window.find(sign);
        if (at == std::string_view::npos || at < 2 || window[at - 1] != ' ' || at + sign.size() + 1 >= window.size() || window[at + sign.size()] != ' ') continue;
        const std::string leftWords = lowercase(window.substr(0, at - 1));
        if (std::find(rules.articles.begin(), rules.articles.end(), leftWords) != rules.articles.end()) return std::nullopt;
        const std::optional<Int128> left = rules.read(leftWords);
        if (!left) return std::nullopt;
        const std::string_view rightWords = window.substr(at + sign.size() + 1);
        if (const std::optional<Int128> right = rules.read(lowercase(rightWords))) return decimalString(*left) + " - " + decimalString(*right);
        // A figure and its unit ("20 %"); a decimal alone ("dos menos tres coma seis - nueve") is
        // no such side.
        std::optional<std::string> measured = readRight(rightWords);
        if (!measured || measured->empty() || measured->front() < '0' || measured->front() > '9' ||
            measured->find(' ') == std::string::npos) {
            return std::nullopt;
        }
        return decimalString(*left) + " - " + *measured;
    }
    return std::nullopt;
}

// A window read by a language's window chain; where no tagger took it, a telephone
// number in the comma groups it is read aloud in, and a compound that opens with a number
// ("zweiunddreissig-Bit-Installation"; French writes its own numbers with hyphens).
// `leftOpen`: the window ends in a word left open for a compound. German and French
// taggers take the window lowered once (`LoweredTagger`).
template <typename Link>
std::optional<std::string> readWindow(std::string_view window, bool leftOpen, std::span<const Link> chain,
                                      const itn::SpokenNumberRules& rules, const itn::DigitGroupWords& groups,
                                      Tagger compoundNumber = nullptr) {
    if (leftOpen) return std::nullopt;
    // "un" that opens a number read digit by digit is its first digit, no article.
    if (itn::strays_into_number(rules, window)) return itn::read_digit_groups(window, groups);
    std::optional<std::string> answer = answer_of_chain(chain, window);
    if (!answer) answer = readDifference(window, rules, [&chain](std::string_view right) { return answer_of_chain(chain, right); });
    if (!answer) answer = itn::read_digit_groups(window, groups);
    if (!answer && compoundNumber) answer = itn::read_number_compound(window, rules, compoundNumber);
    return answer;
}

// An article or joiner at the window's edge is the sentence's: no tagger reads it.
// A word left open for the compound after it ("ein- und ausschalten", "zehn- bis
// zwölfmal") is no number of its own.
bool leavesOpen(std::string_view window) {
    return window.size() > 1 && window.back() == '-' && window[window.size() - 2] != ' ';
}

// `AccentedMoney`: the text says no currency name without its accents.
template <bool AccentedMoney>
std::optional<std::string> spanishWindow(std::string_view window) {
    static const auto es = windowChain(esItn, {{&itn::es::whitelist::parse, &itn::es::whitelist::parse_phrase},
                                               {&itn::es::electronic::parse, &itn::es::electronic::Addresses::parse_whole_address},
                                               {&itn::es::money::parse, AccentedMoney ? &itn::es::money::parse_in_sentence_with_accents
                                                                                      : &itn::es::money::parse_in_sentence},
                                               {&itn::es::telephone::parse, &itn::es::telephone::parse_in_sentence},
                                               {&itn::es::time::parse, &itn::es::time::parse_in_sentence},
                                               {&itn::es::fraction::parse, &itn::es::fraction::parse_in_sentence}});
    // A comma before a number is the sentence's: read with it, the number would be
    // cut from the words that make it a sum or a measure ("sí, veinte euros").
    if (window.starts_with(", ")) return std::nullopt;
    // Spanish leaves no word open for a compound: a number before a hyphen that closes
    // it is an open range ("(mil novecientos veintinueve-)", a year of birth).
    if (leavesOpen(window)) {
        const std::string_view open = window.substr(0, window.size() - 1);
        const std::size_t space = open.rfind(' ');
        const std::string last = lowercase(open.substr(space == std::string_view::npos ? 0 : space + 1));
        if (!itn::es::cardinal::number_rules().isNumberWord(last)) return std::nullopt;
        std::optional<std::string> answer = spanishWindow<AccentedMoney>(open);
        if (answer && answer->find_first_of("0123456789") != std::string::npos) return *answer + '-';
        return std::nullopt;
    }
    std::optional<std::string> answer = readWindow(window, false, std::span<const ChainLink>(es), itn::es::cardinal::number_rules(), esGroups, &itn::es::cardinal::parse);
    // Asked only of a window some tagger read: most windows are read by none.
    if (answer && itn::es::cardinal::opens_with_plural_scale(window)) return std::nullopt;
    if (answer) return answer;
    // A number glued to a mark after it ("sesenta y cuatro>") is read without the mark.
    const std::optional<std::size_t> mark = itn::es::cardinal::number_before_glued_mark(window);
    if (!mark) return std::nullopt;
    answer = spanishWindow<AccentedMoney>(window.substr(0, *mark));
    if (!answer || answer->empty() || answer->back() < '0' || answer->back() > '9') return std::nullopt;
    return *answer + std::string(window.substr(*mark));
}

// Digits alone, or followed by one lower-case scale word ("310 millionen").
bool isPlainNumber(std::string_view answer) {
    const std::size_t digits = answer.find_first_not_of("0123456789");
    if (digits == 0) return false;
    if (digits == std::string_view::npos) return true;
    if (answer[digits] != ' ') return false;
    return std::all_of(answer.begin() + static_cast<std::ptrdiff_t>(digits) + 1, answer.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::optional<std::string> answerOfWindow(std::string_view code, std::string_view window) {
    const bool leftOpen = leavesOpen(window);
    if (code == "de") {
        std::optional<std::string> answer = readWindow(window, leftOpen, std::span<const LoweredTagger>(deItnWindow),
                                                       itn::de::cardinal::number_rules(), deGroups, &itn::de::cardinal::parse);
        // Asked only of a window read as a plain number.
        if (answer && isPlainNumber(*answer) && itn::de::cardinal::and_parts_numbers(window)) return std::nullopt;
        return answer;
    }
    if (code == "es") return spanishWindow<false>(window);
    if (code == "fr") {
        // Asked only of a window some tagger read: most windows are read by none.
        std::optional<std::string> answer =
            readWindow(window, leftOpen, std::span<const LoweredTagger>(frItnWindow), itn::fr::cardinal::number_rules(), frGroups);
        // A clock's seconds follow its "et" ("dix heures cinq et trente secondes": "10 h 05 min 30 s").
        const bool clockWithSeconds = answer && answer->ends_with(" s") && answer->find(" h ") != std::string::npos;
        if (answer && !clockWithSeconds && itn::joiner_parts_numbers(itn::fr::cardinal::number_rules(), window)) return std::nullopt;
        return answer;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> try_de_taggers(std::string_view span) {
    return answer_of_chain(deItn, span);
}

std::optional<std::string> try_es_taggers(std::string_view span) {
    return answer_of_chain(esItn, span);
}

std::optional<std::string> try_fr_taggers(std::string_view span) {
    return answer_of_chain(frItn, span);
}

namespace {

using RunStep = void (*)(const std::vector<Pretoken>&, std::vector<WholeRun>&);

// A language's whole runs; `Last` keeps the words of its own sense ("un colón" the organ,
// "ELF" a name, "secondes" the unit) out of the taggers' reach.
template <const itn::SpokenNumberRules& (*Rules)(), const itn::DigitSpeller& (*Speller)(), const itn::DigitGroupWords& Groups,
          RunStep JoinAddresses, bool (*IsNounAfter)(std::string_view, std::string_view),
          std::span<const std::string_view> (*EverydayWords)(), bool (*IsNounBefore)(std::string_view, std::string_view),
          RunStep Last, const itn::SpokenTable& (*Names)(),
          bool (*IsNounAfterAttribute)(std::string_view, std::span<const std::string_view>, std::string_view) = nullptr,
          std::span<const std::string_view> (*SetPhraseJoiners)() = nullptr>
std::vector<WholeRun> languageRuns(const std::vector<Pretoken>& pretokens) {
    std::vector<WholeRun> runs = find_number_runs(pretokens, Rules());
    itn::join_digits_before_scale(pretokens, runs, Speller());
    itn::join_digit_groups(pretokens, runs, Groups);
    JoinAddresses(pretokens, runs);
    keepMarkNouns(pretokens, runs, {IsNounAfter, EverydayWords, Rules, IsNounBefore, Names, IsNounAfterAttribute, SetPhraseJoiners});
    Last(pretokens, runs);
    return runs;
}

void spanishLastRuns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    itn::es::electronic::keep_addressee_preposition(pretokens, runs);
    itn::es::electronic::keep_conjunction_after_address(pretokens, runs);
    itn::es::money::keep_currency_nouns(pretokens, runs);
    itn::es::time::join_bare_clocks(pretokens, runs);
    itn::es::measure::keep_ordinal_second(pretokens, runs);
    itn::es::cardinal::keep_english_once(pretokens, runs);
    itn::es::cardinal::keep_rate_names(pretokens, runs);
    itn::es::punctuation::keep_phrase_nouns(pretokens, runs);
    itn::es::punctuation::keep_counted_points(pretokens, runs, itn::es::cardinal::number_rules().isNumberWord);
    itn::es::fraction::keep_noun_means(pretokens, runs);
    // A decimal is read whole however many digits follow its "coma", as in German and French.
    itn::join_decimal_fractions(pretokens, runs, esGroups, defaultMaxSpanTokens);
}
constexpr NumberRunFinder spanishRuns = &languageRuns<&itn::es::cardinal::number_rules, &itn::es::cardinal::digit_speller, esGroups, &itn::es::electronic::Addresses::join_long_addresses,
                                                      &itn::es::punctuation::is_noun_after, &itn::es::punctuation::everyday_words,
                                                      &itn::es::punctuation::is_noun_before, &spanishLastRuns, &itn::es::punctuation::PUNCTUATION,
                                                      nullptr, &itn::es::punctuation::set_phrase_joiners>;
// German and French read a decimal whole however many digits follow its point word.
void germanLastRuns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    itn::de::punctuation::keep_placed_names(pretokens, runs);
    itn::de::punctuation::keep_titled_names(pretokens, runs);
    itn::keep_names_after_conjunctions(pretokens, runs, itn::de::punctuation::PUNCTUATION(), itn::de::punctuation::conjunctions());
    itn::keep_stop_name_as_word(pretokens, runs, "punkt", true, itn::de::cardinal::number_rules());
    itn::de::time::keep_hour_apart(pretokens, runs);
    itn::de::cardinal::keep_separable_particle(pretokens, runs);
    itn::keep_replacement_fields(pretokens, runs);
    itn::keep_words_in_capitals(pretokens, runs,
                                [](std::string_view lowered) { return itn::de::cardinal::number_rules().isNumberWord(lowered); });
    itn::join_decimal_fractions(pretokens, runs, deGroups, defaultMaxSpanTokens);
}
void frenchLastRuns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // "MIDI" in a sentence in lower case is the music format's name, no noon.
    itn::keep_words_in_capitals(pretokens, runs, [](std::string_view lowered) { return lowered == "midi"; });
    itn::fr::ordinal::keep_words_of_their_own(pretokens, runs);
    itn::fr::fraction::keep_halves_of_words(pretokens, runs);
    itn::fr::fraction::keep_set_quarters(pretokens, runs);
    itn::fr::third_parties::keep_third_parties(pretokens, runs);
    itn::fr::punctuation::keep_named_points(pretokens, runs);
    itn::fr::punctuation::free_ranks_before_names(pretokens, runs);
    itn::fr::punctuation::keep_article_after_and(pretokens, runs);
    itn::keep_names_after_conjunctions(pretokens, runs, itn::fr::punctuation::PUNCTUATION(), itn::fr::punctuation::conjunctions());
    itn::keep_replacement_fields(pretokens, runs);
    itn::keep_stop_name_as_word(pretokens, runs, "point", false, itn::fr::cardinal::number_rules());
    itn::fr::time::keep_hour_with_its_word(pretokens, runs);
    itn::join_decimal_fractions(pretokens, runs, frGroups, defaultMaxSpanTokens, &itn::fr::measure::is_unit_word);
}

constexpr NumberRunFinder germanRuns = &languageRuns<&itn::de::cardinal::number_rules, &itn::de::cardinal::digit_speller, deGroups, &itn::de::electronic::Addresses::join_long_addresses,
                                                     &itn::de::punctuation::is_noun_after, &itn::de::punctuation::everyday_words,
                                                     nullptr, &germanLastRuns, &itn::de::punctuation::PUNCTUATION,
                                                     &itn::de::punctuation::is_noun_after_attribute, &itn::de::punctuation::set_phrase_joiners>;
constexpr NumberRunFinder frenchRuns = &languageRuns<&itn::fr::cardinal::number_rules, &itn::fr::cardinal::digit_speller, frGroups, &itn::fr::electronic::Addresses::join_long_addresses,
                                                     &itn::fr::punctuation::is_noun_after, &itn::fr::punctuation::everyday_words,
                                                     &itn::fr::punctuation::is_noun_before, &frenchLastRuns, &itn::fr::punctuation::PUNCTUATION,
                                                     nullptr, &itn::fr::punctuation::set_phrase_joiners>;

}  // namespace

NumberRunFinder itn_number_runs_for(std::string_view code) {
    const ItnLanguage* language = itn_language(code);
    return language ? language->numberRuns : nullptr;
}

const itn::DigitSpeller* itn_digit_speller_for(std::string_view code) {
    if (code == "en") return &itn::en::spoken_numbers::digit_speller();
    const ItnLanguage* language = itn_language(code);
    return language && language->speller ? &language->speller() : nullptr;
}

std::string normalize_lang_hi_passes(std::string_view text) {
    // The passes join their words by single spaces: the spaces between a piece and an
    // idiom are kept here.
    const char* const end = text.data() + text.size();
    std::string written = itn::hi::cardinal::idioms().rewriteAround(text, &itn::hi::cardinal::continues_word, [&](std::string_view piece) {
        const std::string_view core = trim(piece);
        if (core.empty()) return std::string(piece);
        const std::string_view before = piece.data() == text.data() ? "" : piece.substr(0, core.data() - piece.data());
        const std::string_view after = piece.data() + piece.size() == end ? "" : piece.substr(core.data() + core.size() - piece.data());
        return std::string(before) + runPasses(hiItnPasses, core) + std::string(after);
    });
    // The words the passes copy come back spelled as the text spelled its nukta letters.
    return itn::hi::spell_nukta_as(text, std::move(written));
}

std::string normalize_lang_ja(std::string_view text) {
    std::string written = itn::ja::cardinal::numeral_idioms().rewriteAround(itn::ja::write_romaji_numbers(text), [](std::string_view piece) {
        return itn::ja::cardinal::fixed_words_of_every_pass().rewriteAround(
            piece, &itn::ja::cardinal::is_kanji_numeral, [](std::string_view words) { return runPasses(jaItnPasses, words); });
    });
    // The signs beside the numbers, once over the whole text: the idioms and fixed words
    // copied between the pieces are kanji, so no sign and no digit of a number is cut off.
    if (std::none_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; })) return written;
    return itn::ja::number_signs::process(written);
}

std::string normalize_lang_zh(std::string_view text) {
    return itn::zh::cardinal::numeral_idioms().rewriteAround(itn::zh::write_pinyin_numbers(text), [](std::string_view piece) {
        return itn::zh::cardinal::fixed_words_of_every_pass().rewriteAround(
            piece, &itn::zh::cardinal::is_zh_numeral_char, [](std::string_view words) {
                // Most pieces hold no number: the whitelist's phrases are all there is to write.
                if (!itn::zh::cardinal::holds_number(words)) return itn::zh::whitelist::process(words);
                return runPasses(zhItnPasses, words);
            });
    });
}

namespace {

std::optional<std::string> deWindow(std::string_view window) { return answerOfWindow("de", window); }
// Only a whole run is a bare clock: "catorce treinta", not the first two of "diez veinte treinta".
template <bool AccentedMoney>
std::optional<std::string> esRunWindow(std::string_view run) {
    if (std::optional<std::string> clock = itn::es::time::parse_bare_clock(run)) return clock;
    return spanishWindow<AccentedMoney>(run);
}
std::optional<std::string> frWindow(std::string_view window) { return answerOfWindow("fr", window); }

std::string deAfterSentence(std::string written) {
    written = itn::write_numbered_parts(itn::write_manual_sections(std::move(written), deGroups.digitOf), deGroups.digitOf, "");
    written = itn::write_digits_before_primes(std::move(written), deGroups.digitOf);
    static constexpr std::string_view clockEnds[] = {"Uhr"}, minus[] = {"minus"};
    written = itn::write_zone_offsets(std::move(written), deGroups.digitOf, clockEnds, minus);
    return itn::de::cardinal::write_multipliers(itn::de::cardinal::write_digit_before_hyphened_word(itn::de::write_regnal_numerals(std::move(written))));
}
std::string esAfterSentence(std::string written) { return itn::write_manual_sections(std::move(written), esGroups.digitOf); }
std::string frAfterSentence(std::string written) {
    written = itn::write_numbered_parts(itn::write_manual_sections(std::move(written), frGroups.digitOf), frGroups.digitOf, "point");
    static constexpr std::string_view clockEnds[] = {"h"}, minus[] = {"moins"};
    written = itn::write_zone_offsets(std::move(written), frGroups.digitOf, clockEnds, minus);
    return itn::write_digits_before_primes(std::move(written), frGroups.digitOf);
}

constexpr ItnLanguage german{&try_de_taggers, &deWindow, germanRuns, &itn::de::cardinal::digit_speller, nullptr, nullptr, &deAfterSentence,
                              nullptr, &read_keeping_format_fields};
// Most texts say no "dolares" or "centimos": their windows are read without a search for them.
constexpr ItnLanguage spanishAccentedMoney{&try_es_taggers, &spanishWindow<true>, spanishRuns, &itn::es::cardinal::digit_speller, nullptr, nullptr,
                                           &esAfterSentence, &esRunWindow<true>, &read_keeping_format_fields};
const ItnLanguage* spanishForText(std::string_view text);
constexpr ItnLanguage spanish{&try_es_taggers, &spanishWindow<false>, spanishRuns, &itn::es::cardinal::digit_speller, nullptr, nullptr, &esAfterSentence,
                               &esRunWindow<false>, &read_keeping_format_fields, &spanishForText};
const ItnLanguage* spanishForText(std::string_view text) {
    return itn::es::money::holds_plain_names(text) ? &spanish : &spanishAccentedMoney;
}
constexpr ItnLanguage french{&try_fr_taggers, &frWindow, frenchRuns, &itn::fr::cardinal::digit_speller,
                             &itn::fr::count_before_word, nullptr, &frAfterSentence, nullptr, &read_keeping_format_fields};
constexpr ItnLanguage hindi{nullptr, nullptr, nullptr, nullptr, nullptr, &normalize_lang_hi_passes};
constexpr ItnLanguage japanese{nullptr, nullptr, nullptr, nullptr, nullptr, &normalize_lang_ja};
constexpr ItnLanguage chinese{nullptr, nullptr, nullptr, nullptr, nullptr, &normalize_lang_zh};

}  // namespace

const ItnLanguage* itn_language(std::string_view code) {
    if (code == "de") return &german;
    if (code == "es") return &spanish;
    if (code == "fr") return &french;
    if (code == "hi") return &hindi;
    if (code == "ja") return &japanese;
    if (code == "zh") return &chinese;
    return nullptr;
}

}  // namespace verbalith
