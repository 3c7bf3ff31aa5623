#include "kestrune/tts/kokoro_ane/g2p/french/french_phonology.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

using namespace phoneme_text;
using platform::unicode::Regex;
using StringSet = std::set<std::string, std::less<>>;
using StringMap = std::map<std::string, std::string, std::less<>>;
constexpr char32_t combiningTilde = U'\u0303';

const std::vector<std::pair<std::vector<std::string>, std::string>>& phrases() {
    static const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{"tout", "le", "monde"}, "tulmˈɔ̃d"},
        {{"parce", "que"}, "paʁskˌə"},
        {{"est-ce", "que"}, "ɛs kə"},
        {{"c'est-à-dire"}, "sɛtadˈiʁ"},
        {{"etc"}, "ɛtseteʁˈa"},
    };
    return table;
}

const StringMap& citationOverrides() {
    static const StringMap table = {
        {"est", "ɛ"}, {"plus", "ply"}, {"tous", "tu"}, {"un", "œ̃"}, {"six", "sis"}, {"dix", "dis"},
        {"fils", "fis"}, {"y", "i"}, {"os", "ɔs"}, {"ai", "e"}, {"es", "ɛ"}, {"as", "a"}, {"eu", "y"},
        {"eus", "y"}, {"eut", "y"}, {"août", "ut"}, {"ces", "se"}, {"pays", "pɛi"},
    };
    return table;
}

// The t of -tième is always said t (huitième, centième, quarantième, pénultième), but the
// lexicon, made by eSpeak NG, writes it s as in nation; the t before the last "sjɛm" is put back.
std::string withOrdinalT(std::string_view lowerWord, std::string phonemes) {
    std::string_view stem = lowerWord;
    for (const std::string_view ending : {"ment", "s"})
        if (stem.ends_with(ending)) stem.remove_suffix(ending.size());
    if (!stem.ends_with("tième")) return phonemes;
    for (const std::string_view said : {"sjˈɛm", "sjɛm"})
        if (const std::size_t at = phonemes.rfind(said); at != std::string::npos) {
            phonemes[at] = 't';
            break;
        }
    return phonemes;
}

const StringMap& elisionPrefixes() {
    static const StringMap table = {
        {"jusqu", "ʒysk"}, {"lorsqu", "lɔʁsk"}, {"puisqu", "pɥisk"}, {"quoiqu", "kwak"}, {"qu", "k"},
        {"l", "l"}, {"d", "d"}, {"j", "ʒ"}, {"m", "m"}, {"n", "n"}, {"s", "s"}, {"t", "t"}, {"c", "s"},
    };
    return table;
}

const StringMap& letterNames() {
    static const StringMap table = {
        {"a", "a"}, {"b", "be"}, {"c", "se"}, {"d", "de"}, {"e", "ə"}, {"f", "ɛf"}, {"g", "ʒe"},
        {"h", "aʃ"}, {"i", "i"}, {"j", "ʒi"}, {"k", "ka"}, {"l", "ɛl"}, {"m", "ɛm"}, {"n", "ɛn"},
        {"o", "o"}, {"p", "pe"}, {"q", "ky"}, {"r", "ɛʁ"}, {"s", "ɛs"}, {"t", "te"}, {"u", "y"},
        {"v", "ve"}, {"w", "dubləve"}, {"x", "iks"}, {"y", "iɡʁɛk"}, {"z", "zɛd"},
    };
    return table;
}

const StringMap& reducedClitics() {
    static const StringMap table = {{"je", "ʒ"}, {"ce", "s"}};
    return table;
}

const StringSet& unstressedClitics() {
    static const StringSet table = {"il", "ils", "on", "vous", "nous", "tu", "le", "la", "les", "en", "y", "lui", "leur"};
    return table;
}

const StringSet& unstressedWords() {
    static const StringSet table = {
        "de", "les", "la", "et", "le", "des", "à", "un", "est", "du", "en", "une", "que", "qui", "a", "il",
        "pour", "dans", "plus", "sur", "au", "ce", "ou", "se", "qu", "leur", "aux", "par", "comme", "mais",
        "autres", "vous", "ne", "tout", "y", "ils", "on", "leurs", "peu", "tous", "son", "elle", "cette", "car",
        "ces", "sa", "autre", "elles", "toute", "ses", "chaque", "sans", "sous", "nous", "entre", "très", "nos",
        "dont", "où", "vos", "tel", "quand", "lors", "vers", "eu", "toutes", "tels", "près", "non", "celles",
        "furent", "me", "ceux", "notre", "quel", "cet", "telle", "quelle", "je", "ni", "mes", "chez", "ça",
        "quant", "dès", "votre", "faut", "sommes", "l", "d", "j", "m", "n", "s", "t", "c", "jusqu", "lorsqu",
        "puisqu", "te", "tu", "mon", "ma", "ton", "ta", "pas", "contre",
    };
    return table;
}

const StringSet& secondaryWords() {
    static const StringSet table = {
        "avec", "aussi", "plusieurs", "cela", "ainsi", "beaucoup", "après", "plupart", "quelques", "encore",
        "soit", "assez", "parmi", "toujours", "afin", "presque", "alors", "avant", "mieux", "durant", "tandis",
        "rien", "depuis", "comment", "quelque", "néanmoins", "jamais", "loin", "autour", "toutefois", "lorsque",
        "puisque", "lui",
    };
    return table;
}

const StringSet& pauseMarks() {
    static const StringSet table = {",", ".", "!", "?", ";", ":", "—", "…", "(", ")", "«", "»", "\"", "“", "”"};
    return table;
}

const StringSet& sLiaisonWords() {
    static const StringSet table = {"plus", "nous", "vous", "sous", "dans", "pas", "mais", "très", "jamais", "trois",
                                    "moins", "puis", "depuis", "alors", "toujours", "après", "dès", "chez", "assez"};
    return table;
}

const StringSet& tLiaisonWords() {
    static const StringSet table = {"tout", "sont", "ont", "fait", "peut", "doit", "vont", "font",
                                    "dont", "quand", "grand", "petit", "avant", "pendant", "devant", "était",
                                    "est", "soit", "furent", "sept", "huit", "vingt", "fort", "trop", "saint"};
    return table;
}

const StringSet& nasalLiaisonWords() {
    static const StringSet table = {"en", "on", "un", "bien", "son", "mon", "ton", "aucun", "rien", "bon", "certain",
                                    "plein", "lun"};
    return table;
}

bool contains(const StringSet& set, std::string_view key) { return set.find(key) != set.end(); }

// Words that begin with a vowel sound but take no liaison, as an h aspiré: onze and its ordinal,
// oui, and words whose w or y is a consonant (les week-ends, les yaourts; not les yeux).
bool takesNoLiaison(std::string_view word) {
    if (word == "onze" || word.starts_with("onzième") || word == "oui" || word == "ouistiti") return true;
    if (word.starts_with("w")) return true;
    static const std::u32string_view vowelLetters = U"aeiouéèêàâîôû";
    const std::u32string letters = scalars(word);
    return letters.size() >= 2 && letters[0] == U'y' && vowelLetters.find(letters[1]) != std::u32string_view::npos &&
           !word.starts_with("yeu");
}

bool matches(const Regex& regex, std::string_view text) { return regex.firstMatch(text, 0, text.size()).has_value(); }

bool isLetter(std::string_view character) { return platform::unicode::isAlphabetic(firstScalar(character)); }

bool inScalars(char32_t scalar, std::u32string_view set) { return set.find(scalar) != std::u32string_view::npos; }

bool isOnsetSecond(char32_t scalar) { return inScalars(scalar, U"ʁlj"); }

// Removes one character (grapheme cluster) from the end.
std::string droppingLastCharacter(std::string_view text) {
    const auto boundaries = platform::unicode::graphemeBoundaries(text);
    return boundaries.size() < 2 ? std::string() : std::string(text.substr(0, boundaries[boundaries.size() - 2]));
}

std::vector<std::string> splitDroppingEmpty(std::string_view text, std::u32string_view separators) {
    std::vector<std::string> parts;
    std::u32string current;
    for (const char32_t scalar : scalars(text)) {
        if (inScalars(scalar, separators)) {
            if (!current.empty()) parts.push_back(utf8(current));
            current.clear();
        } else {
            current.push_back(scalar);
        }
    }
    if (!current.empty()) parts.push_back(utf8(current));
    return parts;
}

FrenchPhonology::Stress stressClass(const std::string& word) {
    if (contains(unstressedWords(), word)) return FrenchPhonology::Stress::none;
    if (contains(secondaryWords(), word)) return FrenchPhonology::Stress::secondary;
    return FrenchPhonology::Stress::primary;
}

// Whether a word (in lower case) ends in two or more consonants that end no French word (ratp,
// adsl, urss); otan, unef and fnac end as French words may.
bool endsAsNoFrenchWordDoes(std::string_view lower) {
    const std::size_t lastVowel = lower.find_last_of("aeiouy");
    if (lastVowel == std::string_view::npos || lower.size() - lastVowel - 1 < 2) return false;
    static const StringSet sayableEndings = {"st", "rs", "rt", "rd", "rc", "rf", "rg", "rl", "rm", "rn", "lt", "lf",
                                             "lm", "ld", "lk", "ct", "pt", "ft", "sk", "sm", "ps", "ts", "ks", "nt",
                                             "nd", "nk", "ng", "ns", "mp", "ch", "ck", "sh", "th", "ph", "ll", "ss", "sc"};
    return !contains(sayableEndings, lower.substr(lastVowel + 1));
}

// Two or three capitals among lower-case words that the lexicon does not hold are an initialism
// read by its letters (le port USB, le codage UTF-8, HP-UX), though a vowel would let them be
// said; only those French says as words (ISO, ONU, la touche ALT, une carte SIM) are not. Two
// capitals are letters even where they also write a word (un OS libre, le clavier US: no bone,
// no custom), but for the small words written in capitals for emphasis or as operators (ET, OU,
// NE, SI). Four or five capitals are letters where they end as no French word does (la RATP).
bool isInitialismAmongLowerCase(std::string_view word, const FrenchPhonology::LexiconPredicate& isLexiconEntry) {
    static const StringSet saidAsWords = {"iso", "onu", "alt", "sim", "ram", "rom", "gif", "tag", "bug"};
    static const StringSet shortWords = {"si", "ah", "eh", "oh", "ha"};
    if (word.size() < 2 || word.size() > 5 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return false;
    const std::string lower = platform::unicode::lowercased(word);
    if (word.size() > 3) return endsAsNoFrenchWordDoes(lower) && !isLexiconEntry(lower);
    if (word.size() == 2)
        return !contains(shortWords, lower) && !contains(unstressedWords(), lower) &&
               !contains(secondaryWords(), lower) && !contains(unstressedClitics(), lower);
    return !contains(saidAsWords, lower) && !isLexiconEntry(lower);
}

// Whether the word at `index` begins its sentence: a capital Y there is the pronoun (Y a-t-il),
// anywhere else the letter (les axes X et Y).
bool startsSentence(const std::vector<FrenchPhonology::Token>& tokens, std::size_t index) {
    static const StringSet openers = {".", "!", "?", "…", "“", "\"", "—"};
    return index == 0 || (!tokens[index - 1].isWord && contains(openers, tokens[index - 1].text));
}

// Whether the words before `index` are a plural subject: a plural determiner and one to three
// words in -s or -x after it (les processus, ces disques durs, plusieurs fenêtres).
bool afterPluralSubject(const std::vector<FrenchPhonology::Token>& tokens, std::size_t index) {
    static const StringSet determiners = {"les", "des", "ces", "mes", "tes", "ses", "nos", "vos", "leurs",
                                          "plusieurs", "certains", "certaines", "quelques"};
    for (std::size_t words = 0; words < 4 && index > 0; ++words) {
        const FrenchPhonology::Token& before = tokens[--index];
        if (!before.isWord) return false;
        const std::string word = platform::unicode::lowercased(before.text);
        if (words > 0 && determiners.contains(word)) return true;
        if (!word.ends_with('s') && !word.ends_with('x')) return false;
    }
    return false;
}

// A word in -ent after a subject pronoun, "se", "ne" or a plural subject is a verb whose ending is
// silent (ils excellent, se déroulent, ne ferment, s'affichent, les processus consomment), though
// the lexicon holds the adjective or noun it is spelled like or nothing: said as its form in -e,
// when the lexicon knows that (survie is no form of survient). A word the lexicon says with its
// ending silent already is its verb (disposent, ignorent) and keeps that reading.
std::optional<std::string> silentEntVerb(const std::vector<FrenchPhonology::Token>& tokens, std::size_t index,
                                         std::string_view elidedWord, const std::string& rest,
                                         const FrenchPhonology::LexiconPredicate& isLexiconEntry,
                                         const FrenchPhonology::Lookup& lookup) {
    // Venir and tenir end their singular so (ne survient, se souvient, ne contient); comment is
    // no form of comme (des instructions comment obtenir).
    if (rest.size() < 5 || !rest.ends_with("ent") || rest.ends_with("vient") || rest.ends_with("tient") || rest == "comment")
        return std::nullopt;
    static const StringSet clitics = {"ils", "elles", "se", "ne"};
    const bool afterClitic = elidedWord.empty()
                                 ? index > 0 && tokens[index - 1].isWord &&
                                       clitics.contains(platform::unicode::lowercased(tokens[index - 1].text))
                                 : elidedWord.starts_with("s'") || elidedWord.starts_with("n'");
    if (!afterClitic && (!elidedWord.empty() || !afterPluralSubject(tokens, index))) return std::nullopt;
    std::string form = rest.substr(0, rest.size() - 2);
    if (!isLexiconEntry(form)) return std::nullopt;
    if (const auto held = lookup(rest); held && held->kind == FrenchPhonology::Pronunciation::Kind::entry &&
                                        !held->phonemes.ends_with("\u0251\u0303"))
        return std::nullopt;
    return form;
}

// Abbreviations said as the word they stand for (Ctrl, CTRL-X: contrôle).
std::optional<std::string> abbreviatedWord(std::string_view lowerWord) {
    if (lowerWord == "ctrl") return "contrôle";
    return std::nullopt;
}

// `written` is the compound as the text writes it, for the capitals of its parts (UTF-huit).
FrenchPhonology::WordPhonemes compoundPhonemes(const std::string& rest, std::string_view written, bool mostlyLowerCase,
                                               const FrenchPhonology::LexiconPredicate& isLexiconEntry,
                                               const FrenchPhonology::Lookup& lookup) {
    using Stress = FrenchPhonology::Stress;
    const auto parts = splitDroppingEmpty(rest, U"-");
    const auto writtenParts = splitDroppingEmpty(written, U"-");
    std::vector<FrenchPhonology::WordPhonemes> pronounced;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        std::string writtenPart =
            writtenParts.size() >= parts.size() ? writtenParts[writtenParts.size() - parts.size() + k] : part;
        if (const auto apostrophe = writtenPart.rfind('\''); apostrophe != std::string::npos)
            writtenPart.erase(0, apostrophe + 1);  // l'UTF-huit
        if (const auto word = abbreviatedWord(part)) {
            pronounced.push_back(FrenchPhonology::wordPhonemes(*word, Stress::primary, lookup));
        } else if (FrenchPhonology::isSpelledAcronym(writtenPart) ||
            (mostlyLowerCase && isInitialismAmongLowerCase(writtenPart, isLexiconEntry))) {
            pronounced.push_back({FrenchPhonology::spell(part), false});
        } else if (k == 0) {
            pronounced.push_back(FrenchPhonology::wordPhonemes(
                part, contains(unstressedWords(), part) ? Stress::none : Stress::primary, lookup));
        } else if (part == "t") {
            pronounced.push_back({"t", false});  // the euphonic t of a-t-il
        } else if (const auto reduced = reducedClitics().find(part); reduced != reducedClitics().end()) {
            pronounced.push_back({reduced->second, false});
        } else if (contains(unstressedClitics(), part)) {
            pronounced.push_back(FrenchPhonology::wordPhonemes(part, Stress::none, lookup));
        } else if (part == "moi" || part == "toi") {
            pronounced.push_back(FrenchPhonology::wordPhonemes(part, Stress::secondary, lookup));
        } else {
            pronounced.push_back(FrenchPhonology::wordPhonemes(part, Stress::primary, lookup));
        }
    }
    FrenchPhonology::WordPhonemes result{"", pronounced.empty() ? false : pronounced.front().hAspire};
    for (std::size_t k = 0; k < pronounced.size(); ++k) {
        std::string phonemes = pronounced[k].phonemes;
        // A place's name joined by "en" makes no liaison into it (Châlons-en-Champagne).
        const bool placeEn = parts.size() >= 3 && k + 1 < parts.size() && parts[k + 1] == "en";
        // Nor does vingt after quatre (quatre-vingt-un, quatre-vingt-huit: no t is heard).
        const bool afterQuatre = parts[k] == "vingt" && k > 0 && parts[k - 1] == "quatre";
        if (k + 1 < pronounced.size() && !pronounced[k + 1].hAspire && !placeEn && !afterQuatre &&
            FrenchPhonology::startsWithVowel(pronounced[k + 1].phonemes))
            phonemes = FrenchPhonology::applyLiaison(parts[k], phonemes);
        // Vingt sounds its t before the units (vingt-deux), not in quatre-vingt-deux.
        else if (parts[k] == "vingt" && k + 1 < pronounced.size() && (k == 0 || parts[k - 1] != "quatre") &&
                 !phonemes.ends_with("t"))
            phonemes += "t";
        result.phonemes += phonemes;
    }
    return result;
}

// A number written as a hyphenated compound links into the next word as its last part does
// (vingt-trois ans, quatre-vingt-un ans: vingt-troiz, quatre-vingt-un-n), whatever its first
// letter's case; any other word is its own.
std::string_view numeralLiaisonWord(std::string_view word) {
    static const StringSet numerals = {"un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
                                       "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "vingt",
                                       "vingts", "trente", "quarante", "cinquante", "soixante", "cent", "cents", "et"};
    const std::size_t hyphen = word.rfind('-');
    if (hyphen == std::string_view::npos || !contains(numerals, word.substr(0, word.find('-')))) return word;
    const std::string_view last = word.substr(hyphen + 1);
    return contains(numerals, last) ? last : word;
}

struct Item {
    bool isWord = false;
    std::string phonemes;
    std::string word;
    bool hAspire = false;
    bool spaceBefore = false;
    // A hyphenated name (Pierre-Yves): its last letter makes no liaison into the next word.
    bool compoundName = false;
};

}  // namespace

bool FrenchPhonology::isVowel(char32_t scalar) { return inScalars(scalar, U"aeiouyøœɛɔɑəɜ"); }

bool FrenchPhonology::isConsonant(char32_t scalar) { return inScalars(scalar, U"bdfɡklmnpstvzʃʒʁjwɲŋ"); }

std::optional<FrenchPhonology::Pronunciation> FrenchPhonology::lookup(const std::string& word,
                                                                      const KokoroAneLexicon& lexicon) {
    const std::string lower = platform::unicode::lowercased(word);
    const bool hAspire = lexicon.hAspireWords.contains(lower);
    if (const auto found = citationOverrides().find(word); found != citationOverrides().end())
        return Pronunciation::raw(found->second);
    if (const auto found = lexicon.caseSensitive.find(word); found != lexicon.caseSensitive.end())
        return Pronunciation::entry(withOrdinalT(lower, found->second), hAspire);
    if (const auto found = lexicon.lower.find(lower); found != lexicon.lower.end())
        return Pronunciation::entry(withOrdinalT(lower, found->second), hAspire);
    return std::nullopt;
}

std::vector<FrenchPhonology::Token> FrenchPhonology::tokenize(std::string_view text) {
    const auto chars = characters(text);
    std::vector<Token> tokens;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t first = firstScalar(chars[i]);
        if (platform::unicode::isWhiteSpace(first)) {
            pendingSpace = true;
            ++i;
        } else if (isLetter(chars[i])) {
            std::string word;
            while (i < chars.size() && isLetter(chars[i])) word += chars[i++];
            while (i + 1 < chars.size() && (chars[i] == "'" || chars[i] == "-") && isLetter(chars[i + 1])) {
                word += chars[i++];
                while (i < chars.size() && isLetter(chars[i])) word += chars[i++];
            }
            if (i < chars.size() && chars[i] == "'") word += chars[i++];  // jusqu' or l' before a space
            tokens.push_back({word, true, pendingSpace});
            pendingSpace = false;
        } else if (platform::unicode::hasNumericType(first) || chars[i] == "_") {
            ++i;
        } else {
            tokens.push_back({chars[i++], false, pendingSpace});
            pendingSpace = false;
        }
    }
    return tokens;
}

std::optional<std::pair<std::size_t, std::string>> FrenchPhonology::matchPhrase(const std::vector<Token>& tokens,
                                                                                std::size_t index) {
    for (const auto& [words, phonemes] : phrases()) {
        if (index + words.size() > tokens.size()) continue;
        bool matched = true;
        for (std::size_t k = 0; k < words.size() && matched; ++k)
            matched = tokens[index + k].isWord && platform::unicode::lowercased(tokens[index + k].text) == words[k];
        if (matched) return std::make_pair(words.size(), phonemes);
    }
    return std::nullopt;
}

bool FrenchPhonology::isSpelledAcronym(std::string_view text) {
    if (hasAsciiLowerCase(text) || text != platform::unicode::uppercased(text) ||
        text == platform::unicode::lowercased(text))
        return false;
    const auto chars = characters(text);
    if (chars.size() == 1) return letterNames().contains(platform::unicode::lowercased(chars[0])) && text != "A" && text != "Y";
    if (chars.size() < 2 || chars.size() > 5) return false;
    static const StringSet vowelLetters = {"A", "E", "I", "O", "U", "Y", "À", "Â", "É", "È",
                                           "Ê", "Ë", "Î", "Ï", "Ô", "Û", "Ù", "Ü"};
    return std::none_of(chars.begin(), chars.end(), [](const std::string& c) { return contains(vowelLetters, c); });
}

std::string FrenchPhonology::spell(std::string_view lowerWord) {
    std::vector<std::string> names;
    for (const auto& character : characters(lowerWord))
        if (const auto found = letterNames().find(character); found != letterNames().end()) names.push_back(found->second);
    std::string out;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k + 1 == names.size()) {
            out += addStress(names[k], Stress::primary);
            continue;
        }
        std::u32string name = scalars(names[k]);
        if (const int vowel = lastVowelIndex(name); vowel >= 0) name.insert(name.begin() + vowel, secondaryStress);
        out += utf8(name);
    }
    return out;
}

FrenchPhonology::WordPhonemes FrenchPhonology::wordPhonemes(const std::string& word, Stress stress,
                                                            const Lookup& lookup) {
    if (const auto found = lookup(word)) {
        if (found->kind == Pronunciation::Kind::entry) {
            if (stress == Stress::primary && found->phonemes.find("ˈ") != std::string::npos)
                return {found->phonemes, found->hAspire};
            return {addStress(stripStress(found->phonemes), stress), found->hAspire};
        }
        const bool hAspire = firstScalar(found->phonemes) == U'\u02BC';
        return {addStress(mapToEspeak(found->phonemes, word), stress), hAspire};
    }
    if (word.find('-') == std::string::npos && word.find('\'') == std::string::npos) return {"", false};
    std::string phonemes;
    for (const auto& part : splitDroppingEmpty(word, U"-'")) phonemes += wordPhonemes(part, Stress::none, lookup).phonemes;
    return {addStress(phonemes, stress), false};
}

std::string FrenchPhonology::addStress(std::string_view phonemes, Stress stress) {
    if (stress == Stress::none) return std::string(phonemes);
    std::u32string out = scalars(phonemes);
    const int vowel = lastVowelIndex(out);
    if (vowel < 0) return std::string(phonemes);
    out.insert(out.begin() + vowel, stress == Stress::primary ? primaryStress : secondaryStress);
    return utf8(out);
}

std::string FrenchPhonology::stripStress(std::string_view phonemes) { return withoutStress(phonemes); }

bool FrenchPhonology::startsWithVowel(std::string_view phonemes) {
    for (const char32_t scalar : scalars(phonemes)) {
        if (isStressMark(scalar)) continue;
        return isVowel(scalar) || scalar == U'j' || scalar == U'w';
    }
    return false;
}

std::string FrenchPhonology::join(const std::vector<Segment>& segments) {
    std::string out;
    bool pendingSpace = false;
    bool previousWasWord = false;
    for (const auto& segment : segments) {
        pendingSpace = pendingSpace || segment.spaceBefore;
        if (segment.text.empty()) continue;
        if (!out.empty() && (pendingSpace || (segment.isWord && previousWasWord))) out += ' ';
        out += segment.text;
        previousWasWord = segment.isWord;
        pendingSpace = false;
    }
    return out;
}

std::string FrenchPhonology::phonemize(std::string_view text, const LexiconPredicate& isLexiconEntry,
                                       const Lookup& lookup) {
    using platform::unicode::replacingBytes;
    std::string normalized = platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfc);
    normalized = replacingBytes(normalized, "’", "'");
    normalized = replacingBytes(normalized, "«", "“");
    normalized = replacingBytes(normalized, "»", "”");
    const auto tokens = tokenize(normalized);
    // Only a text with two capitals in a row can hold an initialism to spell.
    const bool capitalPair = std::adjacent_find(normalized.begin(), normalized.end(), [](char a, char b) {
                                 return a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z';
                             }) != normalized.end();
    const bool mostlyLowerCase = capitalPair && phoneme_text::mostlyLowerCase(tokens);

    std::vector<Item> items;
    std::size_t skip = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (skip > 0) {
            --skip;
            continue;
        }
        const Token& token = tokens[i];
        if (!token.isWord) {
            items.push_back({false, token.text, "", false, token.spaceBefore});
            continue;
        }
        if (const auto phrase = matchPhrase(tokens, i)) {
            items.push_back({true, phrase->second, platform::unicode::lowercased(tokens[i + phrase->first - 1].text), false, token.spaceBefore});
            skip = phrase->first - 1;
            continue;
        }
        const std::string lower = platform::unicode::lowercased(token.text);
        const std::string w(platform::unicode::trimmingTrailingAscii(lower, "'"));
        const bool endedWithApostrophe = w.size() != lower.size();
        if (const auto word = abbreviatedWord(w)) {
            items.push_back({true, wordPhonemes(*word, Stress::primary, lookup).phonemes, *word, false, token.spaceBefore});
            continue;
        }
        // A lone letter the lexicon has no word for (the e of a spelled address: j e a n) is its name.
        const bool letterWithoutWord = token.text.size() == 1 && letterNames().contains(w) && !isLexiconEntry(w) &&
                                       !citationOverrides().contains(w);
        if (isSpelledAcronym(token.text) || (mostlyLowerCase && isInitialismAmongLowerCase(token.text, isLexiconEntry)) ||
            (token.text.size() == 1 && token.text[0] == 'Y' && !startsSentence(tokens, i)) || letterWithoutWord) {
            items.push_back({true, spell(w), w, false, token.spaceBefore});
            continue;
        }

        std::string elided;
        std::string rest = w;
        const auto splitElision = [&](const std::string& word) {
            const auto apostrophe = word.find('\'');
            if (apostrophe == std::string::npos) return false;
            const auto prefix = elisionPrefixes().find(word.substr(0, apostrophe));
            if (prefix == elisionPrefixes().end()) return false;
            elided += prefix->second;
            rest = word.substr(apostrophe + 1);
            return true;
        };
        if (endedWithApostrophe && elisionPrefixes().contains(w)) {
            elided = elisionPrefixes().find(w)->second;
            rest.clear();
        } else if (!isLexiconEntry(w)) {
            splitElision(w);
        }
        // A rest still of the form l'tail (a lexicon entry, or a second elision) keeps the head's
        // sound before the tail's rather than losing it.
        splitElision(std::string(rest));

        Stress stress = stressClass(rest);
        if (stress != Stress::primary && (i + 1 == tokens.size() || (contains(pauseMarks(), tokens[i + 1].text) &&
                                                                     !opensQuotationOrBracket(tokens[i + 1].text))))
            stress = Stress::primary;

        WordPhonemes pronounced;
        // A compound the lexicon knows whole (dix-huit, with its liaison) is read as it says.
        if (rest.find('-') != std::string::npos && stress == Stress::primary && !isLexiconEntry(rest))
            pronounced = compoundPhonemes(rest, token.text, mostlyLowerCase, isLexiconEntry, lookup);
        else if (const auto apostrophe = token.text.rfind('\'');
                 !elided.empty() && apostrophe != std::string::npos && mostlyLowerCase &&
                 isInitialismAmongLowerCase(std::string_view(token.text).substr(apostrophe + 1), isLexiconEntry))
            pronounced = {spell(rest), false};  // l'USB
        else if (const auto verb = silentEntVerb(tokens, i, elided.empty() ? std::string_view() : std::string_view(w), rest, isLexiconEntry, lookup))
            pronounced = wordPhonemes(*verb, stress, lookup);
        else if (!rest.empty())
            pronounced = wordPhonemes(rest, stress, lookup);
        if (!elided.empty()) pronounced.phonemes = mapToEspeak(elided, "") + pronounced.phonemes;
        const bool compoundName = rest.find('-') != std::string::npos &&
                                  platform::unicode::isUppercaseLetter(firstScalar(token.text));
        items.push_back({true, pronounced.phonemes, rest, pronounced.hAspire, token.spaceBefore, compoundName});
    }

    std::vector<Segment> segments;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        std::string phonemes = item.phonemes;
        if (item.isWord && i + 1 < items.size() && items[i + 1].isWord && !items[i + 1].phonemes.empty()) {
            // No liaison is heard before et or ou (des fleurs et des arbres, un et deux, petit et
            // grand), where French forbids it, but vingt et un says its t.
            const bool zBeforeConjunction =
                (items[i + 1].word == "et" || items[i + 1].word == "ou") && item.word != "vingt";
            // Premier, dernier and léger say their r before their noun only: le premier est
            // arrivé, le dernier à partir keep it silent.
            static const std::set<std::string, std::less<>> notNouns = {
                "est", "était", "a", "avait", "aura", "ont", "avaient", "ira", "eut", "étaient",
                "à", "au", "aux", "en", "avec", "il", "elle", "on", "y", "ici", "encore", "aussi", "étant",
            };
            const bool adjectiveWithoutNoun = (item.word == "premier" || item.word == "dernier" || item.word == "léger") &&
                                              notNouns.contains(items[i + 1].word);
            if (!items[i + 1].hAspire && !takesNoLiaison(items[i + 1].word) && startsWithVowel(items[i + 1].phonemes)) {
                const std::string_view linking = numeralLiaisonWord(item.word);
                const std::string& next = items[i + 1].word;
                // Neuf says its v before ans and heures only (neuf euros, neuf enfants keep their
                // f); cent says its t before all but un and une (cent ans, cent euros; cent un),
                // but in pour cent, the sign's words (%s: pour cent ès).
                const bool neufKeepsF = linking == "neuf" && next != "ans" && next != "heures";
                if ((!item.compoundName || linking != item.word) && !zBeforeConjunction && !adjectiveWithoutNoun && !neufKeepsF)
                    phonemes = applyLiaison(linking, phonemes);
                const bool percent = i > 0 && items[i - 1].isWord && items[i - 1].word == "pour";
                if (linking == "cent" && next != "un" && next != "une" && !zBeforeConjunction && !percent &&
                    phonemes.ends_with("\u0303"))
                    phonemes += "t";
            }
            else
                phonemes = numeralBeforeConsonant(item.word, phonemes);
        }
        segments.push_back({item.isWord, phonemes, item.spaceBefore});
    }
    return join(segments);
}

int FrenchPhonology::lastVowelIndex(std::u32string_view scalars) {
    int last = -1;
    for (int k = static_cast<int>(scalars.size()) - 1; k >= 0 && last < 0; --k)
        if (isVowel(scalars[k])) last = k;
    if (last < 0 || scalars[last] != U'ə') return last;
    for (int k = last - 1; k >= 0; --k)
        if (isVowel(scalars[k])) return k;
    return last;
}

std::string FrenchPhonology::mapToEspeak(std::string_view phonemes, std::string_view word) {
    using platform::unicode::replacingBytes;
    static const Regex wordBeforeVoicedB("b[tsc]");
    static const Regex pBeforeVoiceless("p(?=[tsk])");
    static const Regex doubledConsonant("e(ll|ss|tt|nn|mm|rr)");
    static const Regex doubledAfterO("o(mm|nn|pp|ll|tt|rr|ff|cc)");
    static const Regex innerPalatalNasal("ɲ(?!$)");
    static const Regex finalPalatalNasal("(?<=[aeɛ])ɲ$");
    static const Regex glideAfterCluster("(?<=[bdfɡkpstv][lʁ])ij(?=[aeiouyøœɛɔɑə])");
    static const Regex longVowelWord("[ôû][^aeiouyéèêàâîôû]*e?s?$");

    // 1. Symbols.
    std::string text = replacingBytes(phonemes, "g", "ɡ");
    text = replacingBytes(text, "ɥ", "y");
    text = replacingBytes(text, "ʼ", "");
    text = replacingBytes(text, "‿", "");

    // 2. A written b before t, s or c is voiced.
    if (matches(wordBeforeVoicedB, word))
        if (const auto match = pBeforeVoiceless.firstMatch(text, 0, text.size()))
            text.replace(match->range().lower, 1, "b");

    // 3. Schwa of a first syllable spelled consonant + e + consonant.
    std::u32string s = scalars(text);
    const auto letters = characters(word);
    const auto isOneOf = [](const std::string& character, std::u32string_view set) {
        const auto c = scalars(character);
        return c.size() == 1 && inScalars(c[0], set);
    };
    if (s.size() >= 2 && letters.size() >= 3 && letters[1] == "e" && !isOneOf(letters[0], U"aeiouy") &&
        !isOneOf(letters[2], U"aeiouysxz") && (letters.size() == 3 || letters[2] != letters[3]) &&
        isConsonant(s[0]) && isConsonant(s[1]) && !isOnsetSecond(s[1]))
        s.insert(s.begin() + 1, U'ə');
    text = utf8(s);

    // 4. Open e before a doubled consonant.
    for (const auto& match : doubledConsonant.matches(word)) {
        if (!match.groups[1]) continue;
        const std::string_view capture = word.substr(match.groups[1]->lower, match.groups[1]->upper - match.groups[1]->lower);
        const std::string consonant = capture == "rr" ? "ʁ" : std::string(capture.substr(0, 1));
        if (const auto at = text.find("e" + consonant); at != std::string::npos) text.replace(at, 1, "ɛ");
    }

    // 5. Closed vowels before the last vowel.
    s = scalars(text);
    const int last = lastVowelIndex(s);
    const bool closeO = !matches(doubledAfterO, word);
    const bool wordHasOe = word.find("œ") != std::string_view::npos;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const bool nasal = k + 1 < s.size() && s[k + 1] == combiningTilde;
        const auto before = static_cast<int>(k) < last;
        if (s[k] == U'œ' && !nasal) {
            if (before || (k + 1 < s.size() && inScalars(s[k + 1], U"vptb") && !wordHasOe)) s[k] = U'ø';
        } else if (s[k] == U'ɔ' && !nasal && before && closeO) {
            const bool open = k + 1 >= s.size() || !isConsonant(s[k + 1]) || k + 2 >= s.size() ||
                              !isConsonant(s[k + 2]) || isOnsetSecond(s[k + 2]);
            if (open) s[k] = U'o';
        }
    }

    // 6. Schwa between vowel-consonant and consonant-vowel.
    if (s.size() >= 5) {
        for (std::size_t k = 2; k + 2 < s.size(); ++k) {
            if (s[k] == U'ə' && isConsonant(s[k - 1]) && isConsonant(s[k + 1]) && isVowel(s[k - 2]) && isVowel(s[k + 2]))
                s.erase(s.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }

    // 7. Palatal nasal, 8. glide after an obstruent-liquid cluster.
    text = utf8(s);
    text = innerPalatalNasal.replacingMatches(text, "nj");
    text = finalPalatalNasal.replacingMatches(text, "nj");
    text = glideAfterCluster.replacingMatches(text, "i");

    // 9. Long o and u spelled ô and û.
    if (matches(longVowelWord, word)) {
        s = scalars(text);
        if (const int v = lastVowelIndex(s); v >= 0 && (s[v] == U'o' || s[v] == U'y')) {
            s.insert(s.begin() + v + 1, U'ː');
            text = utf8(s);
        }
    }
    return text;
}

std::string FrenchPhonology::numeralBeforeConsonant(std::string_view word, std::string_view phonemes) {
    const auto hyphen = word.rfind('-');
    const std::string_view last = hyphen == std::string_view::npos ? word : word.substr(hyphen + 1);
    if (last != "six" && last != "dix" && last != "huit") return std::string(phonemes);
    const std::u32string sounds = scalars(phonemes);
    if (sounds.empty() || (sounds.back() != U's' && sounds.back() != U't')) return std::string(phonemes);
    return droppingLastCharacter(phonemes);
}

std::string FrenchPhonology::applyLiaison(std::string_view word, std::string_view phonemes) {
    static const Regex silentS("(is|us|és)$");
    static const Regex verbEnding("(ait|aient|eut|ont)$");
    std::string w;
    for (const char c : word)
        if (c != '\'') w += c;
    char32_t p = 0;
    for (const char32_t scalar : scalars(phonemes))
        if (!isStressMark(scalar)) p = scalar;
    if (w.empty() || p == 0) return std::string(phonemes);
    const auto wordCharacters = characters(w);
    const std::string& c = wordCharacters.back();
    const std::string same(phonemes);

    if (c == "s" || c == "x" || c == "z") {
        if (p == U's' || p == U'z') {
            if (w == "six" || w == "dix" || w.ends_with("-six") || w.ends_with("-dix"))
                return droppingLastCharacter(phonemes) + "z";
            if (endsWith(w, "es")) return same + "z";
            return same;
        }
        if (contains(sLiaisonWords(), w)) return same + "z";
        if (matches(silentS, w)) return same;
        return same + "z";
    }
    if (c == "n") return contains(nasalLiaisonWords(), w) && p == combiningTilde ? same + "n" : same;
    if (c == "t" || c == "d") {
        if (endsWith(w, "ent") && isConsonant(p)) return same + "t";
        if (p == U't' || p == U'd') return same;
        if (contains(tLiaisonWords(), w) || matches(verbEnding, w)) return same + "t";
        return same;
    }
    // An adjective in -er before its noun says its r, the vowel opened (premier étage).
    if (c == "r" && p == U'e' && (w == "premier" || w == "dernier" || w == "léger")) {
        const std::size_t vowel = same.rfind('e');
        return same.substr(0, vowel) + "ɛʁ" + same.substr(vowel + 1);
    }
    if (c == "f") return w == "neuf" && p == U'f' ? droppingLastCharacter(phonemes) + "v" : same;
    if (c == "p") return (w == "trop" || w == "beaucoup") && p != U'p' ? same + "p" : same;
    return same;
}

}  // namespace kestrune::tts
