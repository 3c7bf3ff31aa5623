#include "verbalith/tn/de/one_before_noun.hpp"

#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith::tn::de {

namespace {

// The first two characters of a word.
std::pair<char32_t, char32_t> firstTwo(std::string_view word) {
    char32_t first = 0;
    char32_t second = 0;
    int seen = 0;
    forEachCharacter(word, [&](std::size_t, std::size_t, char32_t c) {
        if (seen == 0) first = c;
        if (seen == 1) second = c;
        ++seen;
    });
    return {first, second};
}

bool startsWithCapital(std::string_view word) { return platform::unicode::isUppercaseLetter(firstTwo(word).first); }

// A noun: a capital, then a small letter ("Zwiebel", not "MB"); short forms of scale
// words ("Mio.") are no noun to count.
bool isNoun(std::string_view word) {
    if (word.starts_with("Uhr") || word == "Mio." || word == "Mrd." || word == "Tsd.") return false;
    const auto [first, second] = firstTwo(word);
    return platform::unicode::isUppercaseLetter(first) && platform::unicode::isAlphabetic(second) &&
           !platform::unicode::isUppercaseLetter(second);
}

// A feminine noun by its ending, as German forms them: "-ung", "-heit", "-keit", "-schaft",
// "-ion", "-tät", and most nouns in "-e" ("Stunde", "Minute", "Datei" too), but not those
// made with "Ge-" ("Gebäude") nor the few masculine or neuter ones in common use.
bool isFeminine(std::string_view word) {
    while (!word.empty() && std::string_view(".,;:!?)\"'").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    for (const std::string_view ending : {"ung", "heit", "keit", "schaft", "ion", "t\xC3\xA4t", "ei"})
        if (word.size() > ending.size() + 1 && word.ends_with(ending)) return true;
    if (!word.ends_with('e') || word.starts_with("Ge")) return false;
    static constexpr std::string_view notFeminine[] = {"Ende", "Auge", "Erbe", "Interesse", "Image", "Finale", "K\xC3\xA4se",
                                                       "Junge", "Kunde", "L\xC3\xB6we", "Affe", "Experte", "Kollege", "Zeuge",
                                                       "Bote", "Neffe", "Hase", "Rabe", "Buchstabe", "Friede", "Glaube", "Wille",
                                                       "Name", "Same", "Funke"};
    for (const std::string_view other : notFeminine)
        if (word == other) return false;
    return true;
}

// The prepositions that put the noun they govern in the dative ("mit einer Datei", "vor
// einem Jahr"); "in", "an" and "vor" mostly so before a count of time or things.
bool takesDative(std::string_view word) {
    static constexpr std::string_view dative[] = {"aus", "bei", "mit", "nach", "seit", "von", "zu", "vor", "in", "an",
                                                  "Aus", "Bei", "Mit", "Nach", "Seit", "Von", "Zu", "Vor", "In", "An"};
    for (const std::string_view p : dative)
        if (word == p) return true;
    return false;
}

// The opening brackets and quotes before a word ("(1 Sekunde"), in bytes.
std::size_t openingMarks(std::string_view word) {
    std::size_t n = 0;
    while (n < word.size()) {
        if (word[n] == '(' || word[n] == '[' || word[n] == '"' || word[n] == '\'') ++n;
        else if (word.substr(n).starts_with("\xE2\x80\x9E") || word.substr(n).starts_with("\xE2\x80\x9C")) n += 3;  // „ “
        else if (word.substr(n).starts_with("\xC2\xBB") || word.substr(n).starts_with("\xC2\xAB")) n += 2;        // » «
        else break;
    }
    return n;
}

bool endsSentence(std::string_view word) {
    return !word.empty() && (word.back() == '.' || word.back() == '!' || word.back() == '?' || word.back() == ':');
}

}  // namespace

std::string one_before_noun(std::string_view text) {
    // Most texts hold no digit 1: no words to split for them.
    if (text.find('1') == std::string_view::npos) return std::string(text);
    std::vector<std::string_view> words = splitWords(text);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
        const std::size_t marks = openingMarks(words[k]);
        if (words[k].substr(marks) != "1" || !isNoun(words[k + 1])) continue;
        // The polite "Sie" is no noun that the number could follow ("Warten Sie 1 Minute").
        if (marks == 0 && k > 0 && startsWithCapital(words[k - 1]) && words[k - 1] != "Sie" && !takesDative(words[k - 1])) {
            // "Nr. 1", "Platz 1": the number is the noun's; a sentence's first word is no noun.
            const bool abbreviation = words[k - 1].back() == '.';
            const bool sentenceStart = k == 1 || endsSentence(words[k - 2]);
            if (abbreviation || !sentenceStart) continue;
        }
        const std::size_t at = static_cast<std::size_t>(words[k].data() - text.data()) + marks;
        out.append(text.substr(copied, at - copied));
        // A scale word is feminine: "eine Million", as the number reader says a million;
        // so is "Stunde".
        const std::string_view next = words[k + 1];
        const bool scale = next.starts_with("Million") || next.starts_with("Milliard") || next.starts_with("Billion");
        const bool feminine = scale || isFeminine(next);
        if (marks == 0 && k > 0 && takesDative(words[k - 1])) out.append(feminine ? "einer" : "einem");
        else out.append(feminine ? "eine" : "ein");
        copied = at + 1;
    }
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

}  // namespace verbalith::tn::de
