#include "kestrune/tts/data/lux_tts_lexicon_converter.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "kestrune/tts/data/cmu_lexicon_converter.hpp"
#include "kestrune/tts/shared/english_heteronyms.hpp"
#include "kestrune/tts/shared/english_initialisms.hpp"

namespace kestrune::tts {
namespace {

const std::map<std::string, std::string, std::less<>>& notation() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"A", "eɪ"}, {"I", "aɪ"}, {"O", "oʊ"}, {"W", "aʊ"}, {"Y", "ɔɪ"},
        {"ɑ", "ɑː"}, {"i", "iː"}, {"u", "uː"}, {"ɔ", "ɔː"}, {"ɜ", "ɜː"}};
    return table;
}

std::string homographKey(const std::string& partOfSpeech) {
    if (partOfSpeech == "n") return "noun";
    if (partOfSpeech == "v") return "verb";
    if (partOfSpeech == "v_p") return "past";
    if (partOfSpeech == "j") return "adj";
    return {};
}

// The capitals said as words, in lower case as the lexicon keys them.
std::vector<std::string> saidAsWords() {
    std::vector<std::string> words;
    for (std::string word : EnglishInitialisms::saidAsWords()) {
        for (char& c : word) c = static_cast<char>(c - 'A' + 'a');
        words.push_back(std::move(word));
    }
    return words;
}

nlohmann::json flagSets() {
    return {
        {"verbf", {"can", "could", "did", "do", "does", "may", "might", "must", "shall", "should", "to", "will", "would"}},
        {"verbsf", {"he", "it", "she"}},
        {"nounf", {"a", "an", "her", "his", "its", "my", "our", "the", "their", "this", "your"}},
        {"pastf", {"had", "has", "have"}},
        {"verbextend", {"also", "always", "just", "never", "not", "really"}},
        {"pause", {"and", "but", "or"}},
        {"brk", {"because", "however"}},
        {"allcaps", saidAsWords()},
        {"abbrev", {"cia", "fbi", "usa"}},
    };
}

const std::vector<std::string>& phraseKeys() {
    static const std::vector<std::string> keys = {"a lot", "at least", "kind of", "of course", "sort of"};
    return keys;
}

// Where the stressed vowels stand: how many vowels come before the first, between the last two
// and after the last.
struct StressShape {
    std::size_t before = 0, between = 0, after = 0;
};

bool isVowel(std::string_view token) {
    static const std::set<std::string_view> vowels = {"ɑ", "æ", "ə", "ʌ", "ɔ", "W", "I", "ɛ",
                                                      "ɜ", "A", "ɪ", "i", "O", "Y", "ʊ", "u"};
    return vowels.contains(token);
}

StressShape stressShape(const std::vector<std::string>& tokens) {
    StressShape shape;
    std::size_t sinceStress = 0;  // vowels after the last stressed one so far
    bool stressSeen = false, stressed = false;
    for (const std::string& token : tokens) {
        if (token == "ˈ") {
            if (stressSeen) shape.between = sinceStress;
            stressSeen = stressed = true;
            sinceStress = 0;
        } else if (isVowel(token)) {
            if (!stressSeen) ++shape.before;
            else if (stressed) stressed = false;  // the stressed vowel itself
            else ++sinceStress;
        }
    }
    shape.after = sinceStress;
    return shape;
}

// Where no ending or beginning takes the main stress, the word's shape gives it to the last
// stressed syllable: two unstressed syllables or more after it when the first syllable is
// stressed (documentary, rudimentary), or one after it in a word ending in a, i, o or u, as
// names borrowed from other languages end (Yokohama, Nicaragua, cappuccino). Of the
// dictionary's 19,585 words stressed alike twice or more that eSpeak NG reads with one of those
// stresses as its main, the first is that main stress in 13,766; the endings with this shape
// pick it in 17,337.
bool shapeMakesLastMain(std::string_view word, const StressShape& shape) {
    if (shape.after >= 2 && shape.before == 0) return true;
    return shape.after == 1 && !word.empty() && std::string_view("aiou").find(word.back()) != std::string_view::npos;
}

// The dictionary marks every stressed syllable alike. The first is the word's main stress, but
// the last where an ending or a beginning takes it (informAtion, pUblic, engineEr,
// understAnd, introdUce, howEver, fundamEntal, horizOntal, manufActure, necessArily, CalifOrnia,
// guaranteE): so English stresses them, and so espeak-ng reads nineteen in twenty of such words.
bool mainStressIsLast(std::string_view word, const std::vector<std::string>& tokens) {
    if (word.empty()) return false;
    static constexpr std::string_view endings[] = {"tion", "tions", "sion", "sions", "ic",     "ics",  "ical",
                                                   "ity",  "ities", "ial",  "ian",   "ians",   "ette", "ettes",
                                                   "eer",  "eers",  "ous",  "ever",  "though", "ental", "entals",
                                                   "arily", "ersal", "ersals", "ual", "uals", "ia",  "ias",    "ean",
                                                   "eans", "ee",    "ees",  "eed",   "ient",   "ients", "self", "selves",
                                                   "ontal", "facture", "factured", "factures", "theless"};
    // With one unstressed syllable between the last two stresses, endings that are stressed
    // themselves (Japanese, questionnaire, adolescent, hepatitis) and the roots of verbs made
    // with prefixes (represent, recommend, comprehend, correspond, contradict, entertain) take
    // the main stress, as against telephone and celebrate. Of the dictionary's 9,035 words of
    // this shape that eSpeak NG reads with one of their stresses as its main, the rules here pick
    // that one in 8,222, and 8,099 without these endings and the compound nouns.
    static constexpr std::string_view oneBetweenEndings[] = {
        "ese",  "esque", "aire", "aires", "scent",  "scents", "scence", "itis", "osis",     "present", "mend",
        "hend", "scend", "spond", "spondent", "spondents", "spondence", "dict", "tain", "tainment", "pose"};
    static constexpr std::string_view beginnings[] = {"under", "over", "inter", "intro", "non"};
    // Compound nouns of those beginnings keep the first (interface, Internet, overview, overtime).
    static constexpr std::string_view compoundNouns[] = {"face", "net",  "view", "lude", "coat",  "dose", "draft",
                                                         "lord", "sight", "time", "tone", "ture", "world"};
    // Television and the other -vision words keep the first, as compounds of bean do (soybean),
    // and an introvert is stressed as the noun it is.
    // And a few words no ending tells (July, anymore, nevertheless by -theless).
    if (word == "july" || word == "anymore") return true;
    if (word.starts_with("introvert") || word.ends_with("vision") || word.ends_with("visions") || word.ends_with("bean") || word.ends_with("beans"))
        return false;
    // A short word said as its letters, each a stressed syllable, is an initialism, stressed on
    // its last letter (cd, ls, OK, sh, FBI), as English says them and eSpeak NG reads them.
    const auto marks = static_cast<std::size_t>(std::count(tokens.begin(), tokens.end(), "ˈ"));
    if (word.size() >= 2 && word.size() <= 4 && marks == word.size() &&
        std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
        return true;
    const StressShape shape = stressShape(tokens);
    // The ending as well under an inflection: engineering, economically, famously.
    std::vector<std::string_view> stems = {word};
    for (const std::string_view inflection : {"ing", "ed", "s", "ly", "ally"})
        if (word.size() > inflection.size() + 3 && word.ends_with(inflection))
            stems.push_back(word.substr(0, word.size() - inflection.size()));
    for (const std::string_view beginning : {"under", "over", "inter"})
        for (const std::string_view stem : stems)
            for (const std::string_view noun : compoundNouns)
                if (stem.size() == beginning.size() + noun.size() && stem.starts_with(beginning) && stem.ends_with(noun))
                    return false;
    for (const std::string_view stem : stems) {
        for (const std::string_view ending : endings) {
            // Not a short word in -ic whose first syllable keeps it (picnic), nor one whose -ic
            // is stressed itself, which gives the stress to a syllable before it (politics, lunatic).
            if (ending.starts_with("ic") && shape.after == 0) continue;
            const std::size_t before = ending.starts_with("ic") ? 5 : 2;
            if (stem.size() >= ending.size() + before && stem.ends_with(ending)) return true;
        }
        // Plurals in -eses keep the stress of their -esis (hypotheses, parentheses).
        if (shape.between == 1 && !word.ends_with("heses"))
            for (const std::string_view ending : oneBetweenEndings)
                if (stem.size() >= ending.size() + 2 && stem.ends_with(ending)) return true;
    }
    for (const std::string_view beginning : beginnings)
        if (word.size() > beginning.size() + 2 && word.starts_with(beginning)) return true;
    return shapeMakesLastMain(word, shape);
}

std::string withMainStress(const std::vector<std::string>& tokens, bool lastIsMain) {
    const auto marks = static_cast<std::size_t>(std::count(tokens.begin(), tokens.end(), "ˈ"));
    const std::size_t main = marks > 1 && lastIsMain ? marks - 1 : 0;
    std::string out;
    std::size_t mark = 0;
    for (const std::string& token : tokens) {
        if (token == "ˈ") {
            out += mark++ == main ? "ˈ" : "ˌ";
            continue;
        }
        const auto found = notation().find(token);
        out += found == notation().end() ? token : found->second;
    }
    return out;
}

}  // namespace

std::string LuxTtsLexiconConverter::pronunciation(std::string_view word, const std::vector<std::string>& tokens) {
    return withMainStress(tokens, mainStressIsLast(word, tokens));
}

LuxTtsLexiconConverter::Output LuxTtsLexiconConverter::convert(std::istream& dictionary) {
    std::map<std::string, std::string> lexicon;  // the first entry of a word is its ordinary reading
    const auto entries = CmuLexiconConverter::entries(dictionary);
    for (const auto& entry : entries) lexicon.try_emplace(entry.word, pronunciation(entry.word, entry.tokens));
    // Re before a word of one stressed syllable is again, and the word keeps the main stress
    // (replace, refill, rerun), where the dictionary stresses both.
    for (const auto& entry : entries) {
        if (entry.partOfSpeech != "nil" || !entry.word.starts_with("re") || entry.word.size() < 5) continue;
        const auto rest = lexicon.find(entry.word.substr(2));
        if (rest == lexicon.end() || std::count(entry.tokens.begin(), entry.tokens.end(), "ˈ") != 2 ||
            entry.tokens.size() < 3 || entry.tokens[0] != "ɹ" || entry.tokens[1] != "ˈ" || entry.tokens[2] != "i" ||
            rest->second.find("ˌ") != std::string::npos)
            continue;
        if (auto& reading = lexicon[entry.word]; reading == pronunciation(entry.word, entry.tokens))
            reading = withMainStress(entry.tokens, true);
    }
    // Un-, dis- and mis- before a word of the dictionary, stressed alike with it, leave the main
    // stress to that word (unexpected, disappear, misunderstand): so eSpeak NG reads 267 of 273
    // such words of the dictionary. In- and im- do so before a word whose first syllable is
    // unstressed (independent, inexpensive, immature), as eSpeak NG reads 51 of 52 such words,
    // not before one stressed first (input, inland), which the prefix compounds.
    struct NegatingPrefix {
        std::string_view letters;
        std::vector<std::string> sound;
        bool beforeUnstressedOnly;
    };
    static const NegatingPrefix negatingPrefixes[] = {{"un", {"ˈ", "ʌ", "n"}, false},
                                                      {"dis", {"d", "ˈ", "ɪ", "s"}, false},
                                                      {"mis", {"m", "ˈ", "ɪ", "s"}, false},
                                                      {"in", {"ˈ", "ɪ", "n"}, true},
                                                      {"im", {"ˈ", "ɪ", "m"}, true}};
    std::set<std::string_view> startingUnstressed;
    for (const auto& entry : entries) {
        const auto first = std::find_if(entry.tokens.begin(), entry.tokens.end(),
                                        [](const std::string& token) { return token == "ˈ" || isVowel(token); });
        if (first != entry.tokens.end() && *first != "ˈ") startingUnstressed.insert(entry.word);
    }
    for (const auto& entry : entries) {
        if (entry.partOfSpeech != "nil" || std::count(entry.tokens.begin(), entry.tokens.end(), "ˈ") < 2) continue;
        for (const auto& [prefix, sound, beforeUnstressedOnly] : negatingPrefixes) {
            const bool saidAsPrefix = entry.tokens.size() > sound.size() &&
                                      std::equal(sound.begin(), sound.end(), entry.tokens.begin());
            if (!entry.word.starts_with(prefix) || entry.word.size() < prefix.size() + 3 || !saidAsPrefix ||
                !lexicon.contains(entry.word.substr(prefix.size())))
                continue;
            if (beforeUnstressedOnly && !startingUnstressed.contains(std::string_view(entry.word).substr(prefix.size())))
                continue;
            if (auto& reading = lexicon[entry.word]; reading == pronunciation(entry.word, entry.tokens))
                reading = withMainStress(entry.tokens, true);
        }
    }
    nlohmann::json homographs = nlohmann::json::object();
    for (const auto& reading : CmuLexiconConverter::partOfSpeechReadings(entries)) {
        const std::string key = homographKey(reading.partOfSpeech);
        const std::string word = reading.word.substr(0, reading.word.find('|'));
        if (!key.empty()) homographs[word][key] = pronunciation(word, reading.tokens);
        // The ordinary reading is the likelier one where the dictionary's first is not (live the
        // verb, not the adjective; a minute of time), as the other front ends choose it.
        if (EnglishHeteronyms::defaultPart(word) == std::string_view(reading.partOfSpeech))
            lexicon[word] = pronunciation(word, reading.tokens);
    }
    for (const auto& form : CmuLexiconConverter::addedForms(entries))
        lexicon.try_emplace(form.word, pronunciation(form.word, form.tokens));
    Output output;
    for (const auto& [word, pron] : lexicon) output.lexiconText += word + "\t" + pron + "\n";

    nlohmann::json letters = nlohmann::json::object();
    for (const auto& letter : CmuLexiconConverter::letterNames()) {
        std::string key = letter.word;
        for (char& c : key) c = static_cast<char>(c - 'A' + 'a');
        letters[key] = pronunciation({}, letter.tokens);
    }
    nlohmann::json phrases = nlohmann::json::object();
    for (const std::string& key : phraseKeys()) {
        std::string mid;
        bool known = true;
        for (std::size_t from = 0; from <= key.size() && known;) {
            const auto space = std::min(key.find(' ', from), key.size());
            const auto found = lexicon.find(key.substr(from, space - from));
            known = found != lexicon.end();
            if (known) mid += (mid.empty() ? "" : " ") + found->second;
            from = space + 1;
        }
        if (known) phrases[key] = {{"mid", mid}};
    }
    output.aux = {{"flag_sets", flagSets()}, {"homographs", homographs}, {"letters", letters}, {"phrases", phrases}};
    return output;
}

}  // namespace kestrune::tts
