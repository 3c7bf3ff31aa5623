#include "kestrune/tts/shared/english_compound_reading.hpp"

#include <algorithm>
#include <set>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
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

namespace {

// A short lexicon row whose last letter is not said, a final e after a consonant (the che of
// croche) or a consonant (the French des), is a loan or a fragment of one, no part of an English
// compound; but for the few short words that say their e, and the letters that end a vowel (h, r,
// w, y: bah, her, row, day).
bool loan(std::string_view spelling, std::string_view pronunciation) {
    static const std::set<std::string_view> sayTheirE = {"be", "he", "me", "we", "ye", "the", "she", "pre"};
    const auto consonant = [](char c) { return std::string_view("aeiouy").find(c) == std::string_view::npos; };
    const std::size_t n = spelling.size();
    if (n < 2 || n > 3 || sayTheirE.contains(spelling)) return false;
    const char last = spelling.back();
    const bool silentE = last == 'e' && consonant(spelling[n - 2]);
    if (!silentE && (!consonant(last) || std::string_view("hrwy").find(last) != std::string_view::npos)) return false;
    char32_t sound = 0;
    for (std::size_t position = 0; position < pronunciation.size();)
        if (const char32_t c = platform::unicode::decodeNext(pronunciation, position); c != U'ː' && c != U'ˈ' && c != U'ˌ')
            sound = c;
    return std::u32string_view(U"aeiouæɑɐɔəɛɜɪʊʌʉɒɚᵻAIOWY").find(sound) != std::u32string_view::npos;
}

}  // namespace

std::optional<std::string> EnglishCompoundReading::read(std::string_view w, std::size_t shortestPart,
                                                        const std::vector<Prefix>& prefixes, const PartReading& part) {
    if (w.size() < 4 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    // Endings a lexicon may hold as words of their own, which make no second word (unpack-ing).
    static const std::set<std::string_view> endings = {"able", "ers", "est", "ing", "ings", "ism", "isms", "ist",
                                                       "ists", "ity", "less", "ment", "ments", "ness", "ous", "tion",
                                                       "tor", "ture"};
    const auto isVowel = [](char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; };
    const auto known = [&](std::string_view piece, bool second) -> std::optional<std::string> {
        if (second && endings.contains(piece)) return std::nullopt;
        auto reading = part(piece, second);
        if (!reading || reading->empty() || readsAsAbbreviation(piece, *reading) || loan(piece, *reading))
            return std::nullopt;
        return reading;
    };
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
    // do (dia-logs, metro-nomi), but data, which begins many words of code (datasheet, datatype).
    static const std::set<std::string_view> vowelSecond = {"in",  "ins",  "on",   "ons", "up",     "ups",
                                                           "out", "outs", "end",  "ends", "all", "around"};
    static const std::set<std::string_view> prefixWords = {"pre", "over", "under", "inter"},
                                            stressedPrefixWords = {"sub", "super", "auto", "counter", "hyper"};
    const auto compound = [&](std::size_t split) -> std::optional<std::string> {
        const std::string_view rest = w.substr(split);
        const std::string_view head = w.substr(0, split);
        if ((isVowel(rest.front()) && !vowelSecond.contains(rest)) || (w[split - 1] == 'a' && head != "data") || w[split - 1] == 'i' ||
            rest.back() == 'a' || rest.back() == 'i')
            return std::nullopt;
        // A Latin prefix that took the consonant after it is no word (sym-metric, com-ment, sum-mable).
        static const std::set<std::string_view> assimilated = {"col", "com", "con", "cor", "dif", "suc",
                                                               "suf", "sug", "sum", "sup", "syl", "sym"};
        if (rest.front() == w[split - 1] && assimilated.contains(head)) return std::nullopt;
        static const std::set<std::string_view> shortSecond = {"in", "on", "up", "me"};
        // A capitalised word, which asks for longer parts, still ends in the particles of
        // compounds (Plugin, Builtins, Signup at the start of a label), but not in me or on, as
        // names do (Walloon, Absheron).
        static const std::set<std::string_view> particles = {"in", "ins", "up", "ups"};
        // Before up or on, a capitalised word's first part may be three letters (Popup, Addons):
        // the names that end so are lexicon rows of their own (Nixon, Simon).
        static const std::set<std::string_view> afterThreeLetters = {"up", "ups", "on", "ons"};
        const bool threeLetterHead = shortestPart == 4 && split == 3 && afterThreeLetters.contains(rest);
        // A capitalised word of a longer part and bar or box is a window's part (Toolbar, Sidebar,
        // Checkbox); no name ends so after a word (Zanzibar).
        static const std::set<std::string_view> controls = {"bar", "box"};
        const bool control = shortestPart == 4 && split >= 4 && controls.contains(rest);
        if ((split < shortestPart && !threeLetterHead) ||
            (rest.size() < shortestPart && !threeLetterHead && !control &&
             !(shortestPart == 3 ? shortSecond : particles).contains(rest)))
            return std::nullopt;
        // After o or u, me is a silent e's ending (neume, not neu me; readme, changeme).
        if (rest == "me" && (w[split - 1] == 'o' || w[split - 1] == 'u')) return std::nullopt;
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
        if (prefixWords.contains(head) || (stressedPrefixWords.contains(head) && !prefixTakesStress(rest)))
            return withSecondaryStress(*first) + *second;
        return *first + withSecondaryStress(*second);
    };
    // A prefix before a word of four letters or more that the lexicon holds (reboot, unmount).
    const auto prefixed = [&](const Prefix& prefix, std::size_t shortestRest) -> std::optional<std::string> {
        if (!w.starts_with(prefix.spelling) || w.size() < prefix.spelling.size() + shortestRest) return std::nullopt;
        // What a bound prefix or re- (again) makes is a verb where the rest is one (decompress,
        // rewind, reinsert; not de- and the noun, nor the wind that blows).
        const std::string_view rest = w.substr(prefix.spelling.size());
        if (prefix.bound || prefix.makesVerb) {
            if (const auto verb = part(std::string(rest) + "|v", true)) return std::string(prefix.sound) + *verb;
            // And its -s form (rewinds), whose verb the lexicon holds under the bare form.
            if (rest.size() > 4 && rest.back() == 's')
                if (const auto verb = part(std::string(rest.substr(0, rest.size() - 1)) + "|v", true))
                    return std::string(prefix.sound) + *verb + std::string(sEnding(*verb));
        }
        if (const auto reading = known(rest, true)) return std::string(prefix.sound) + *reading;
        return std::nullopt;
    };
    for (std::size_t split = w.size() - 2; split >= 3; --split) {
        auto reading = compound(split);
        if (!reading) continue;
        if (inflected()) return std::nullopt;
        // A prefix before a known word of five letters or more wins over a first word that begins
        // with it (re install, not rein stalled; re adjust, not read just).
        for (const Prefix& prefix : prefixes)
            if (w.substr(0, split).starts_with(prefix.spelling))
                if (auto before = prefixed(prefix, 5)) return before;
        if (w[split - 1] == 's' && split - 1 >= 3)
            if (auto shorter = compound(split - 1)) return shorter;
        return reading;
    }
    for (const Prefix& prefix : prefixes) {
        if (prefix.bound && shortestPart > 3) continue;
        if (auto reading = prefixed(prefix, prefix.shortestRest)) return inflected() ? std::nullopt : reading;
    }
    return std::nullopt;
}

std::vector<std::string> EnglishCompoundReading::camelCaseParts(std::string_view word) {
    const auto characters = platform::unicode::graphemes(word);
    const auto first = [&](std::size_t k) {
        std::size_t position = 0;
        return platform::unicode::decodeNext(characters[k], position);
    };
    const auto upperAt = [&](std::size_t k) { return platform::unicode::isUppercaseLetter(first(k)); };
    const auto lowerOrApostropheAt = [&](std::size_t k) {
        return characters[k] == "'" ||
               platform::unicode::generalCategory(first(k)) == platform::unicode::GeneralCategory::Ll;
    };
    std::vector<std::string> parts;
    std::string pending;
    const auto flush = [&parts](std::string part) {
        if (!part.empty()) parts.push_back(std::move(part));
    };
    for (std::size_t i = 0; i < characters.size();) {
        if (upperAt(i)) {
            std::size_t runEnd = i;
            while (runEnd < characters.size() && upperAt(runEnd)) ++runEnd;
            std::string run;
            for (std::size_t k = i; k < runEnd; ++k) run += characters[k];
            // A lone small letter after capitals closes them (IPv6 as IP and v).
            const bool loneLetter = runEnd - i >= 2 && runEnd < characters.size() && characters[runEnd] != "'" &&
                                    lowerOrApostropheAt(runEnd) &&
                                    (runEnd + 1 == characters.size() || !lowerOrApostropheAt(runEnd + 1));
            if (!loneLetter && runEnd < characters.size() && lowerOrApostropheAt(runEnd)) {
                // The run's last capital begins the next word ("HTMLParser").
                flush(std::move(pending));
                if (runEnd - i >= 2) flush(run.substr(0, run.size() - characters[runEnd - 1].size()));
                pending = std::string(characters[runEnd - 1]);
            } else {
                flush(std::move(pending));
                flush(std::move(run));
                pending.clear();
            }
            i = runEnd;
        } else {
            pending += characters[i++];
            while (i < characters.size() && lowerOrApostropheAt(i)) pending += characters[i++];
            flush(std::move(pending));
            pending.clear();
        }
    }
    flush(std::move(pending));
    return parts;
}

std::string_view EnglishCompoundReading::sEnding(std::string_view pronunciation) {
    char32_t last = 0;
    for (std::size_t position = 0; position < pronunciation.size();) last = platform::unicode::decodeNext(pronunciation, position);
    if (std::u32string_view(U"ptkfθ").find(last) != std::u32string_view::npos) return "s";
    if (std::u32string_view(U"szʃʒʧʤ").find(last) != std::u32string_view::npos) return "ᵻz";
    return "z";
}

std::optional<std::string> EnglishCompoundReading::readMixedCase(std::string_view word, const PartReading& part,
                                                                 const PartReading& guess) {
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (word.size() < 3 || std::none_of(word.begin() + 1, word.end(), capital) ||
        !std::all_of(word.begin(), word.end(), [&](char c) { return capital(c) || (c >= 'a' && c <= 'z'); }))
        return std::nullopt;
    if (word.back() == 's' && std::all_of(word.begin(), word.end() - 1, capital)) {
        const auto letters = part(word.substr(0, word.size() - 1), false);
        return letters ? std::optional(*letters + std::string(sEnding(*letters))) : std::nullopt;
    }
    const std::vector<std::string> parts = camelCaseParts(word);
    if (parts.size() < 2) return std::nullopt;
    std::string out;
    for (const std::string& piece : parts) {
        const bool capitals = std::all_of(piece.begin(), piece.end(), capital);
        auto reading = part(piece.size() == 1 ? platform::unicode::asciiUppercased(piece) : piece, false);
        if (reading && !capitals && readsAsAbbreviation(platform::unicode::asciiLowercased(piece), *reading))
            reading.reset();
        if (!reading || reading->empty()) reading = guess(piece, false);
        if (!reading || reading->empty()) return std::nullopt;
        out += (out.empty() ? "" : " ") + *reading;
    }
    return out;
}

std::optional<std::string> EnglishCompoundReading::readWord(std::string_view word, const PartReading& part) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        }))
        return std::nullopt;
    const bool capitals = std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool named = word.front() >= 'A' && word.front() <= 'Z' && !capitals;
    static const std::vector<Prefix> prefixes = {
        {"re", "ɹˌi", false, 4, true}, {"un", "ˌʌn"}, {"de", "dˌi", true}, {"con", "kən", true, 5}};
    return read(platform::unicode::asciiLowercased(word), named ? 4 : 3, prefixes, part);
}

}  // namespace kestrune::tts
