#include "kestrune/tts/shared/english_compound_reading.hpp"

#include <algorithm>
#include <set>

#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

bool EnglishCompoundReading::readsAsAbbreviation(std::string_view spelling, std::string_view pronunciation) {
    if (spelling.size() > 5) return false;
    const auto groups = [](std::string_view text, std::u32string_view vowels) {
        std::size_t count = 0;
        bool inVowel = false;
        for (std::size_t position = 0; position < text.size();) {
            const char32_t c = platform::unicode::decodeNext(text, position);
            if (c == U'ː' || c == U'ˈ' || c == U'ˌ') continue;
            const bool vowel = vowels.find(c) != std::u32string_view::npos;
            if (vowel && !inVowel) ++count;
            inVowel = vowel;
        }
        return count;
    };
    // Capitals stand for diphthongs in the Kokoro lexicon's phonemes (A for the vowel of "day").
    return groups(pronunciation, U"aeiouæɑɐɔəɛɜɪʊʌʉɒɚᵻAIOWY") > groups(spelling, U"aeiouy") + 1;
}

bool EnglishCompoundReading::prefixTakesStress(std::string_view rest) {
    for (const std::string_view ending :
         {"ic", "ical", "al", "ed", "ive", "ous", "able", "ible", "ary", "ent", "ant", "ation", "ations"})
        if (rest.ends_with(ending)) return false;
    return true;
}

std::string EnglishCompoundReading::withSecondaryStress(std::string pronunciation) {
    for (auto at = pronunciation.find("ˈ"); at != std::string::npos; at = pronunciation.find("ˈ", at))
        pronunciation.replace(at, std::string_view("ˈ").size(), "ˌ");
    return pronunciation;
}

std::optional<std::string_view> EnglishCompoundReading::stressDrawingEnding(std::string_view word) {
    for (const std::string_view ending : {"ologies", "itions", "ations", "ities", "ition", "ation", "ology", "ators",
                                          "ator", "ical", "ious", "ians", "ials", "ity", "ics", "ian", "ial", "ic"})
        if (word.ends_with(ending)) return ending;
    return std::nullopt;
}

std::optional<std::string> EnglishCompoundReading::read(std::string_view w, std::size_t shortestPart,
                                                        const std::vector<Prefix>& prefixes, const PartReading& part) {
    if (w.size() < 4 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    // Endings a lexicon may hold as words of their own, which make no second word (unpack-ing).
    static const std::set<std::string_view> endings = {"able", "ers", "est", "ing", "ings", "ism", "isms", "ist",
                                                       "ists", "ity", "less", "ment", "ments", "ness", "ous", "tion",
                                                       "tor", "ture"};
    const auto known = [&](std::string_view piece, bool second) -> std::optional<std::string> {
        if (second && endings.contains(piece)) return std::nullopt;
        auto reading = part(piece, second);
        if (!reading || reading->empty() || readsAsAbbreviation(piece, *reading)) return std::nullopt;
        return reading;
    };
    const auto isVowel = [](char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; };
    // An ending on a word the lexicon holds is no compound (modifier-s, dialog-s, transpos-ing,
    // random-ize), nor one after a doubled consonant, which would make the ending a word of its
    // own (skim-mer, output-ting: not skim mer, output ting).
    const auto inflected = [&] {
        for (const std::string_view ending : {"s", "es", "ed", "ing", "er", "ers", "ize", "izes", "ized", "izing"}) {
            if (!w.ends_with(ending) || w.size() < ending.size() + 3) continue;
            const std::string_view stem = w.substr(0, w.size() - ending.size());
            // ...but -size is the word size (fontsize, resize).
            if (ending.starts_with("iz") && stem.back() == 's') continue;
            if (part(stem, false)) return true;
            if (ending.size() == 1) continue;
            const std::size_t n = stem.size();
            if (stem[n - 1] == stem[n - 2] && !isVowel(stem[n - 1]) && part(stem.substr(0, n - 1), false)) return true;
            if (part(std::string(stem) + "e", false)) return true;
        }
        return w.ends_with("ies") && w.size() > 5 && part(std::string(w.substr(0, w.size() - 3)) + "y", false);
    };
    // The second word begins with a consonant but for the few that end compounds (login, plugins,
    // backend, workaround): bin-aries and deno-ise are no words; nor does either word end in a or i, as loans
    // do (dia-logs, metro-nomi).
    static const std::set<std::string_view> vowelSecond = {"in",  "ins",  "on",   "ons", "up",     "ups",
                                                           "out", "outs", "end",  "ends", "all", "around"};
    const auto compound = [&](std::size_t split) -> std::optional<std::string> {
        const std::string_view rest = w.substr(split);
        if ((isVowel(rest.front()) && !vowelSecond.contains(rest)) || w[split - 1] == 'a' || w[split - 1] == 'i' ||
            rest.back() == 'a' || rest.back() == 'i')
            return std::nullopt;
        static const std::set<std::string_view> shortSecond = {"in", "on", "up", "me"};
        if (split < shortestPart || (rest.size() < shortestPart && !(shortestPart == 3 && shortSecond.contains(rest))))
            return std::nullopt;
        const auto first = known(w.substr(0, split), false);
        if (!first) return std::nullopt;
        const auto second = known(rest, true);
        if (!second) return std::nullopt;
        // An ending that draws the stress (-ic, -ity, -ation) makes the second word the one said
        // loudest (cryptographic, deallocation), and it must hold the ending whole and a stem
        // before it: symmetric as sym metric, not factorial as facto rial or validator as valida tor.
        if (const auto ending = stressDrawingEnding(w)) {
            if (rest.size() < ending->size() + 3) return std::nullopt;
            return withSecondaryStress(*first) + *second;
        }
        // A first word that is a prefix too leaves the main stress to the second (prebuilt,
        // oversampling), but sub-, super- and auto- keep it in nouns (submenu, superuser, not
        // superdominant).
        static const std::set<std::string_view> prefixWords = {"pre", "over", "under", "inter"},
                                                stressedPrefixWords = {"sub", "super", "auto", "counter", "hyper"};
        const std::string_view head = w.substr(0, split);
        if (prefixWords.contains(head) || (stressedPrefixWords.contains(head) && !prefixTakesStress(rest)))
            return withSecondaryStress(*first) + *second;
        return *first + withSecondaryStress(*second);
    };
    for (std::size_t split = w.size() - 2; split >= 3; --split) {
        auto reading = compound(split);
        if (!reading) continue;
        if (inflected()) return std::nullopt;
        if (w[split - 1] == 's' && split - 1 >= 3)
            if (auto shorter = compound(split - 1)) return shorter;
        return reading;
    }
    // A prefix before a word of four letters or more that the lexicon holds (reboot, unmount).
    for (const Prefix& prefix : prefixes) {
        if (!w.starts_with(prefix.spelling) || w.size() < prefix.spelling.size() + 4) continue;
        if (const auto rest = known(w.substr(prefix.spelling.size()), true))
            return inflected() ? std::nullopt : std::optional(std::string(prefix.sound) + *rest);
    }
    return std::nullopt;
}

std::optional<std::string> EnglishCompoundReading::readWord(std::string_view word, const PartReading& part) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        }))
        return std::nullopt;
    const bool capitals = std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool named = word.front() >= 'A' && word.front() <= 'Z' && !capitals;
    static const std::vector<Prefix> prefixes = {{"re", "ɹˌi"}, {"un", "ˌʌn"}};
    return read(platform::unicode::asciiLowercased(word), named ? 4 : 3, prefixes, part);
}

}  // namespace kestrune::tts
