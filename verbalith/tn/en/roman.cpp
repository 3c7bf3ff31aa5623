#include "verbalith/tn/en/roman.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/ordinal.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace verbalith::tn::en::roman {

namespace {

// Words that number what follows them; compared in lower case.
constexpr std::string_view keywords[] = {
    "act",   "appendix", "article", "book",  "bowl",    "canto",   "chapter", "class", "division", "episode",
    "game",  "grade",    "level",   "mark",  "paragraph", "part",  "phase",   "psalm", "round",    "scene",
    "section", "series", "stage",   "tier",  "title",   "type",    "unit",    "volume", "war"};

// Names that kings, queens and popes carry with a numeral.
constexpr std::string_view regnalNames[] = {
    "Alexander", "Alfonso",  "Anne",      "Benedict", "Boniface", "Carlos",   "Catherine", "Charles",
    "Christian", "Clement",  "Constantine", "David",  "Edmund",   "Edward",   "Elizabeth", "Ferdinand",
    "Francis",   "Frederick", "George",   "Gregory",  "Gustav",   "Haakon",   "Harald",    "Henry",
    "Innocent",  "Ivan",     "James",     "John",     "Joseph",   "Juan",     "Leo",       "Leopold",
    "Louis",     "Ludwig",   "Mary",      "Napoleon", "Nicholas", "Olaf",     "Otto",      "Paul",
    "Peter",     "Philip",   "Pius",      "Ptolemy",  "Ramses",   "Richard",  "Robert",    "Rudolf",
    "Stephen",   "Urban",    "Victoria",  "Wilhelm",  "William"};

// Given names that are no king's: a numeral after one is a family's too ("Sam II").
constexpr std::string_view givenNames[] = {
    "Adam",    "Alan",    "Albert",  "Alice",   "Andrew",  "Arthur",   "Barbara", "Ben",     "Benjamin", "Bill",
    "Bob",     "Brian",   "Carl",    "Daniel",  "Dennis",  "Donald",   "Douglas", "Emily",   "Emma",     "Eric",
    "Frank",   "Fred",    "Gary",    "Grace",   "Harold",  "Harry",    "Helen",   "Howard",  "Hugh",     "Jack",
    "Jane",    "Jason",   "Jim",     "Joe",     "Jonathan", "Karen",   "Kenneth", "Kevin",   "Larry",    "Linda",
    "Margaret", "Martha", "Martin",  "Matthew", "Michael", "Mike",     "Nancy",   "Nathan",  "Patrick",  "Ralph",
    "Raymond", "Roger",   "Ronald",  "Roy",     "Ruth",    "Ryan",     "Sam",     "Samuel",  "Sarah",    "Scott",
    "Steve",   "Steven",  "Susan",   "Thomas",  "Tom",     "Tony",     "Walter"};

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isCapitalisedWord(std::string_view word) {
    if (word.size() < 2 || word[0] < 'A' || word[0] > 'Z') return false;
    return std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

template <std::size_t N>
bool isOneOf(std::string_view word, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

}  // namespace

std::optional<std::string> read_after(std::string_view word, std::string_view numeral, bool open) {
    const bool keyword = is_numbering_word(word);
    // A keyword takes its numeral in either case ("Section ix"); anything else in capitals.
    std::string upperKeyword;
    std::string_view upper = numeral;
    if (keyword) {
        upperKeyword = numeral;
        for (char& c : upperKeyword) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        upper = upperKeyword;
    }
    // After a keyword any run of the letters counts ("Chapter IIII").
    const std::optional<int> value = roman_value(upper, !keyword);
    if (!value) return std::nullopt;
    const bool regnal = is_regnal_name(word);
    const bool hundreds = upper.find_first_of("LCDM") != std::string_view::npos;
    const bool single = upper.size() == 1;
    // "Class C", "Medicare Part D", "the Beatles CD": letters, not numerals.
    if (hundreds && (!keyword || single)) return std::nullopt;
    // "Mark I think", "Henry I know": the pronoun.
    if (upper == "I" && ((!open && !keyword) || equalsIgnoringAsciiCase(word, "mark"))) return std::nullopt;
    if (keyword) return number_to_words(*value);
    if (regnal) return "the " + number_to_ordinal_words(*value);
    // "Malcolm X", "Plan B": a letter.
    if (single || !isCapitalisedWord(word)) return std::nullopt;
    return number_to_words(*value);
}

bool is_numbering_word(std::string_view word) {
    if (word.empty()) return false;
    const std::string lowered = asciiLowercase(word);
    return isOneOf(lowered, keywords) && (isUpper(word[0]) || lowered == "chapter" || lowered == "volume");
}

bool is_regnal_name(std::string_view word) {
    return isOneOf(word, regnalNames) || isOneOf(word, givenNames);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view word = trimmed.substr(0, space);
    const std::string_view numeral = trim(trimmed.substr(space + 1));
    if (numeral.empty()) return std::nullopt;
    const std::optional<std::string> spoken = read_after(word, numeral);
    if (!spoken) return std::nullopt;
    return std::string(word) + " " + *spoken;
}

}  // namespace verbalith::tn::en::roman
