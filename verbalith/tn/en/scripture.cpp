#include "verbalith/tn/en/scripture.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace verbalith::tn::en::scripture {

namespace {

constexpr std::string_view books[] = {
    "Genesis",   "Exodus",    "Leviticus",  "Numbers",      "Deuteronomy", "Joshua",        "Judges",    "Ruth",
    "Samuel",    "Kings",     "Chronicles", "Ezra",         "Nehemiah",    "Esther",        "Job",       "Psalm",
    "Psalms",    "Proverbs",  "Ecclesiastes", "Solomon",    "Isaiah",      "Jeremiah",      "Lamentations", "Ezekiel",
    "Daniel",    "Hosea",     "Joel",       "Amos",         "Obadiah",     "Jonah",         "Micah",     "Nahum",
    "Habakkuk",  "Zephaniah", "Haggai",     "Zechariah",    "Malachi",     "Matthew",       "Mark",      "Luke",
    "John",      "Acts",      "Romans",     "Corinthians",  "Galatians",   "Ephesians",     "Philippians", "Colossians",
    "Thessalonians", "Timothy", "Titus",    "Philemon",     "Hebrews",     "James",         "Peter",     "Jude",
    "Revelation", "Revelations"};

// A chapter's or a verse's number: digits without a leading zero, at most three.
std::optional<int> verseNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 3 || !isAsciiDigits(digits) || digits[0] == '0') return std::nullopt;
    return std::stoi(std::string(digits));
}

}  // namespace

bool is_book(std::string_view word) {
    if (word.size() < 3 || word[0] < 'A' || word[0] > 'Z') return false;
    return std::find(std::begin(books), std::end(books), word) != std::end(books);
}

std::optional<std::string> read_reference(std::string_view chapterAndVerse) {
    const std::size_t colon = chapterAndVerse.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view verses = chapterAndVerse.substr(colon + 1);
    const std::size_t dash = verses.find('-');
    const std::optional<int> chapter = verseNumber(chapterAndVerse.substr(0, colon));
    const std::optional<int> first = verseNumber(verses.substr(0, dash));
    if (!chapter || !first) return std::nullopt;
    std::string out = number_to_words(*chapter) + " " + number_to_words(*first);
    if (dash != std::string_view::npos) {
        const std::optional<int> last = verseNumber(verses.substr(dash + 1));
        if (!last || *last <= *first) return std::nullopt;
        out += " to " + number_to_words(*last);
    }
    return out;
}

}  // namespace verbalith::tn::en::scripture
