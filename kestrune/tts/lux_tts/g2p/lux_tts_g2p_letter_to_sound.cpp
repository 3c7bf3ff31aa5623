// English letter-to-sound rules for a word neither the lexicon nor its stems cover, most often a
// name (Torvalds, Tolkien, Pratchett): its letters cut into spelling units, each unit's sound
// chosen by its neighbours, the stress placed by the syllables' weight, unstressed short vowels
// reduced. A reading a speaker would try, not a dictionary's.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/shared/stop_request.hpp"

namespace kestrune::tts {
namespace {

bool isVowelLetterOrY(char c) { return std::string_view("aeiouy").find(c) != std::string_view::npos; }

bool isFrontVowel(char c) { return c == 'e' || c == 'i' || c == 'y'; }

// One spelling unit: its letters, its sound and whether it is the nucleus of a syllable.
struct SpellingUnit {
    std::string letters;
    std::string sound;
    bool vowel = false;
    bool longVowel = false;  // keeps its quality unstressed
    bool doubled = false;    // written twice: it makes the syllable before it heavy
};

struct LetterVowelTeam {
    std::string_view letters, sound;
};

// Vowel teams, longest first; a final e and r after a vowel are handled apart.
constexpr std::array<LetterVowelTeam, 25> vowelTeams = {{
    {"eau", "oʊ"}, {"igh", "aɪ"}, {"augh", "ɔː"}, {"ough", "ɔː"}, {"aa", "ɑː"}, {"ai", "eɪ"}, {"ay", "eɪ"},
    {"au", "ɔː"},  {"aw", "ɔː"},  {"ea", "iː"},   {"ee", "iː"},   {"ei", "aɪ"}, {"ey", "eɪ"},
    {"ie", "iː"},  {"oa", "oʊ"},  {"oi", "ɔɪ"},   {"oy", "ɔɪ"},   {"oo", "uː"}, {"ou", "aʊ"},
    {"ow", "aʊ"},  {"ue", "uː"},  {"ui", "uː"},   {"eu", "juː"},  {"ew", "juː"}, {"ae", "iː"},
}};

struct LetterConsonantTeam {
    std::string_view letters, sound;
};

// A ch before r is the Greek k (chroma, chrono).
constexpr std::array<LetterConsonantTeam, 13> consonantTeams = {{
    {"tch", "ʧ"}, {"sch", "sk"}, {"chr", "kɹ"}, {"dge", "ʤ"}, {"ch", "ʧ"}, {"ck", "k"}, {"ph", "f"},
    {"sh", "ʃ"},  {"th", "θ"},   {"wh", "w"},  {"qu", "kw"}, {"ng", "ŋ"}, {"gh", ""},
}};

std::string longSound(char c) {
    switch (c) {
    case 'a': return "eɪ";
    case 'e': return "iː";
    case 'i': case 'y': return "aɪ";
    case 'o': return "oʊ";
    default: return "uː";
    }
}

std::string shortSound(char c) {
    switch (c) {
    case 'a': return "æ";
    case 'e': return "ɛ";
    case 'i': case 'y': return "ɪ";
    case 'o': return "ɑː";
    default: return "ʌ";
    }
}

std::string rColoured(char c) {
    switch (c) {
    case 'a': return "ɑːɹ";
    case 'o': return "ɔːɹ";
    default: return "ɜːɹ";
    }
}

std::vector<SpellingUnit> spellingUnits(const std::string& w, const std::stop_token& stop) {
    std::vector<SpellingUnit> out;
    const std::size_t n = w.size();
    const auto at = [&](std::size_t k) { return k < n ? w[k] : '\0'; };
    for (std::size_t k = 0, looked = 0; k < n; ++looked) {
        if (looked % 4096 == 0) throwIfStopRequested(stop);
        const std::string_view rest = std::string_view(w).substr(k);
        // Endings with sounds of their own.
        if (rest == "tion" || rest == "tions" || rest == "sion" || rest == "sions") {
            out.push_back({"ti", rest[0] == 't' ? "ʃ" : "ʒ", false, false});
            out.push_back({"o", "ə", true, true});
            out.push_back({"n", rest.size() == 5 ? "nz" : "n", false, false});
            break;
        }
        if (rest == "ture" || rest == "tures") {
            out.push_back({"t", "ʧ", false, false});
            out.push_back({"ure", "əɹ", true, false});
            if (rest.size() == 5) out.push_back({"s", "z", false, false});
            break;
        }
        if ((rest == "le" || rest == "les") && !out.empty() && !out.back().vowel) {
            out.push_back({"le", "əl", true, false});
            if (rest.size() == 3) out.push_back({"s", "z", false, false});
            break;
        }
        if ((rest == "es") && !out.empty() && !out.back().vowel) {
            // Hermes, Cervantes, Euripides: a name's final -es is said.
            std::size_t nuclei = 0;
            for (const SpellingUnit& unit : out) nuclei += unit.vowel ? 1 : 0;
            if (nuclei >= 2) {
                out.push_back({"e", "iː", true, true});
                out.push_back({"s", "z", false, false});
                break;
            }
        }
        const char c = w[k];
        if (isVowelLetterOrY(c) && !(c == 'y' && (k == 0 || (k + 1 < n && isVowelLetterOrY(at(k + 1)))))) {
            bool matched = false;
            for (const LetterVowelTeam& team : vowelTeams) {
                if (!rest.starts_with(team.letters)) continue;
                // A w or y before a vowel begins the next syllable (Rincewind, Bayard).
                const char lastLetter = team.letters.back();
                if ((lastLetter == 'w' || lastLetter == 'y') && isVowelLetterOrY(at(k + team.letters.size()))) continue;
                std::string sound(team.sound);
                if (team.letters == "ow" && k + 2 >= n) sound = "oʊ";  // a final ow: Bow, Marlow
                if (team.letters == "ey" && k + 2 >= n && k > 0) sound = "iː";  // Handey, Huxley
                out.push_back({std::string(team.letters), sound, true, true});
                k += team.letters.size();
                matched = true;
                break;
            }
            if (matched) continue;
            // A vowel before r that no vowel follows: ar, or, er.
            if (at(k + 1) == 'r' && !isVowelLetterOrY(at(k + 2))) {
                out.push_back({std::string(1, c) + "r", rColoured(c), true, true});
                k += 2;
                if (at(k) == 'r') ++k;
                continue;
            }
            out.push_back({std::string(1, c), std::string(1, c), true, false});
            ++k;
            continue;
        }
        bool matched = false;
        for (const LetterConsonantTeam& team : consonantTeams) {
            if (!rest.starts_with(team.letters)) continue;
            std::string sound(team.sound);
            if (team.letters == "gh" && k == 0) sound = "ɡ";
            out.push_back({std::string(team.letters), sound, false, false});
            k += team.letters.size();
            matched = true;
            break;
        }
        if (matched) continue;
        // sc before e, i or y is one s (scintillate, science).
        if (c == 's' && at(k + 1) == 'c' && isFrontVowel(at(k + 2))) {
            out.push_back({"sc", "s", false, false});
            k += 2;
            continue;
        }
        // And so is the c of xc before them: exceed, Excellon (not "ks" and "s").
        if (c == 'x' && k > 0 && at(k + 1) == 'c' && isFrontVowel(at(k + 2))) {
            out.push_back({"xc", "ks", false, false});
            k += 2;
            continue;
        }
        // Silent first letters (knight, wrist, gnome, psalm) and a final mb.
        if (k == 0 && ((c == 'k' && at(1) == 'n') || (c == 'w' && at(1) == 'r') || (c == 'g' && at(1) == 'n') ||
                       (c == 'p' && at(1) == 's'))) {
            ++k;
            continue;
        }
        if (c == 'b' && k + 1 == n && k > 0 && w[k - 1] == 'm') break;
        // A doubled consonant is said once.
        if (k > 0 && w[k - 1] == c) {
            if (!out.empty()) out.back().doubled = true;
            ++k;
            continue;
        }
        std::string sound;
        switch (c) {
        case 'c': sound = isFrontVowel(at(k + 1)) ? "s" : "k"; break;
        case 'g': sound = isFrontVowel(at(k + 1)) && at(k + 1) != '\0' ? "ʤ" : "ɡ"; break;
        case 'j': sound = k == 1 && w[0] == 'f' ? "j" : "ʤ"; break;  // an opening fj is Norse: fjell
        case 'q': sound = "k"; break;
        case 'x': sound = k == 0 ? "z" : "ks"; break;
        case 'y': sound = "j"; break;
        case 'r': sound = "ɹ"; break;
        case 'h': sound = k > 0 && !isVowelLetterOrY(at(k + 1)) ? "" : "h"; break;  // Sarah
        // n before a k, and before a final c (of a plural too), is said with the back of the
        // tongue (async, asyncs, bunk), but not the n of un- (unkept).
        case 'n':
            sound = (at(k + 1) == 'k' && !(k == 1 && w[0] == 'u')) ||
                            (at(k + 1) == 'c' && (k + 2 == n || (k + 3 == n && at(k + 2) == 's')))
                        ? "ŋ"
                        : "n";
            break;
        case 's':
            // Between vowels, and at the end after a voiced sound, s is z; not the s of a word
            // that opens with asy- (async, asymptote, asylum).
            sound = (k > 0 && isVowelLetterOrY(w[k - 1]) && isVowelLetterOrY(at(k + 1)) && !(k == 1 && w.starts_with("asy")))
                        ? "z"
                        : "s";
            if (k + 1 == n && k > 0 && std::string_view("aeiouybdglmnrvw").find(w[k - 1]) != std::string_view::npos)
                sound = "z";
            break;
        default: sound = std::string(1, c);
        }
        out.push_back({std::string(1, c), sound, false, false});
        ++k;
    }
    return out;
}

}  // namespace

std::optional<std::string> LuxTtsG2p::letterToSound(std::string_view lowerWord, const std::stop_token& stop) {
    const std::string w(lowerWord);
    if (w.size() < 3 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
        std::none_of(w.begin(), w.end(), [](char c) { return std::string_view("aeiouy").find(c) != std::string_view::npos; }))
        return std::nullopt;
    // -ives and -ively are -ive with its ending (recursively).
    if (w.size() > 7 && (w.ends_with("ives") || w.ends_with("ively"))) {
        const auto bare = letterToSound(std::string_view(w).substr(0, w.size() - (w.ends_with("s") ? 1 : 2)), stop);
        if (bare) return *bare + (w.ends_with("s") ? "z" : "liː");
    }
    std::vector<SpellingUnit> parts = spellingUnits(w, stop);
    throwIfStopRequested(stop);
    const auto endsWithAny = [&](std::initializer_list<std::string_view> endings) {
        return std::any_of(endings.begin(), endings.end(), [&](std::string_view e) { return w.ends_with(e); });
    };
    // The i of -ive stays short (recursive, not -sive as in drive).
    const bool ive = w.size() > 5 && w.ends_with("ive");
    // A final e after a consonant is silent and lengthens the vowel before that consonant (Yoda
    // keeps its a; Blake, Hume).
    if (ive) {
        parts.pop_back();
    } else if (parts.size() >= 3 && parts.back().letters == "e" && !parts[parts.size() - 2].vowel) {
        parts.pop_back();
        SpellingUnit& before = parts[parts.size() - 2];
        if (before.vowel && !before.longVowel && before.letters.size() == 1) {
            before.sound = longSound(before.letters[0]);
            before.longVowel = true;
        }
    }
    std::vector<std::size_t> nuclei;
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (parts[k].vowel) nuclei.push_back(k);
    if (nuclei.empty()) return std::nullopt;

    // Stress: before an ending that draws it (-ic, -tion; -ity, -ical, -ial, -ian, -ious and
    // -ology one syllable further back; -ator as its verb, -ate keeping a lesser stress); in a word
    // of three syllables or more with a classical ending (Herodotus, Euripides) or -ive, on the one
    // before last where that one is heavy (a long vowel or two consonants after it), else on the
    // one before that; otherwise on the first (Heisenberg, Kierkegaard). Before -ic, -ity, -ical,
    // -ology, -ometry and -ator the stressed vowel is short but u (numeric, canonical, topology,
    // astrometry, separator; runic), and so is a first a or e that no ending stresses with two
    // syllables after it (azimuth, melanin); not before an e, which may be silent and end the
    // first word of a compound (makedev, takeaway), nor an i or an o, which open words of code
    // (iterable, homedir).
    std::size_t stressed = 0;
    bool firstByDefault = false;
    std::optional<std::size_t> lesser;
    const bool drawsStress = endsWithAny({"ic", "ics", "tion", "tions", "sion", "sions"});
    const bool drawsStressBack = endsWithAny({"ity", "ities", "ical", "ial", "ials", "ian", "ians", "ious", "ology", "ologies",
                                              "ometry", "ometries", "ometer", "ometers"});
    const bool ator = endsWithAny({"ator", "ators"});
    const bool shortBefore = endsWithAny({"ic", "ics", "ity", "ities", "ical", "ology", "ologies", "ometry", "ometries",
                                          "ometer", "ometers"}) ||
                             (ator && nuclei.size() >= 4);
    const bool classical = ive || endsWithAny({"us", "es", "is", "as", "os", "um", "a", "i", "o"});
    if (drawsStress && nuclei.size() >= 2) {
        stressed = nuclei.size() - 2;
    } else if (drawsStressBack && nuclei.size() >= 3) {
        stressed = nuclei.size() - 3;
    } else if (ator && nuclei.size() >= 3) {
        // A verb of two syllables keeps its stress on -ate (dictator), a longer one further back.
        const std::size_t ate = nuclei.size() - 2;
        parts[nuclei[ate]].sound = "eɪ";
        parts[nuclei[ate]].longVowel = true;
        stressed = ate;
        if (nuclei.size() >= 4) {
            stressed = nuclei.size() - 4;
            lesser = ate;
        }
    } else if (classical && nuclei.size() >= 3) {
        const std::size_t penult = nuclei[nuclei.size() - 2];
        std::size_t consonantsAfter = 0;
        for (std::size_t k = penult + 1; k < parts.size() && !parts[k].vowel; ++k) consonantsAfter += parts[k].doubled ? 2 : 1;
        const bool heavy = parts[penult].longVowel || consonantsAfter >= 2;
        stressed = heavy ? nuclei.size() - 2 : nuclei.size() - 3;
        // A light a after a doubled consonant before a final a or o is an Italian or Spanish penult,
        // stressed and broad (ottava, cassava; not Attica).
        if (!heavy && parts[penult].letters == "a" && penult > 0 && parts[penult - 1].doubled &&
            (w.back() == 'a' || w.back() == 'o')) {
            stressed = nuclei.size() - 2;
            parts[penult].sound = "ɑː";
            parts[penult].longVowel = true;
        }
    } else if (w.size() > 3 && w.starts_with("in") && isVowelLetterOrY(w[2]) && nuclei.size() >= 2) {
        // An opening in- before a vowel is unstressed, as in inert, inept and initial (init, initrd).
        stressed = 1;
    } else {
        firstByDefault = true;
    }
    for (std::size_t s = 0; s < nuclei.size(); ++s) {
        SpellingUnit& unit = parts[nuclei[s]];
        if (unit.longVowel || unit.letters.size() != 1) continue;
        const char c = unit.letters[0];
        const bool last = s + 1 == nuclei.size() && nuclei[s] + 1 == parts.size();
        // The t or s of -tion and -sion is one consonant there: -ation, -etion, -otion and -ution
        // are long (truncation, completion), -ition short (position).
        const std::string& next = nuclei[s] + 1 < parts.size() ? parts[nuclei[s] + 1].letters : std::string();
        // An x is two consonants, ks, and closes the syllable before it (doxygen, taxi).
        const bool oneConsonant = (next.size() == 1 && next != "x") || (c != 'i' && (next == "ti" || next == "si"));
        const bool open = nuclei[s] + 2 < parts.size() && !parts[nuclei[s] + 1].vowel && parts[nuclei[s] + 2].vowel &&
                          oneConsonant && !parts[nuclei[s] + 1].doubled;
        if (last) {
            // A vowel that ends the word: Yoda's a, Sulu's u, Ovid's first o aside.
            unit.sound = c == 'a' ? "ə" : c == 'e' ? "iː" : c == 'i' || c == 'y' ? "iː" : c == 'o' ? "oʊ" : "uː";
            unit.longVowel = c != 'a';
        } else if (s == stressed) {
            const bool laxed = firstByDefault && s == 0 && nuclei.size() >= 3 && (c == 'a' || c == 'e') &&
                               parts[nuclei[1]].letters != "e";
            const bool lengthens = open && nuclei.size() > 1 && !(shortBefore && c != 'u') &&
                                   !(drawsStressBack && c == 'i') && !laxed;
            unit.sound = lengthens ? longSound(c) : shortSound(c);
        } else {
            unit.sound = c == 'i' || c == 'y' ? "ɪ" : "ə";
        }
    }
    // An unstressed r-coloured vowel is ər.
    for (std::size_t s = 0; s < nuclei.size(); ++s) {
        SpellingUnit& unit = parts[nuclei[s]];
        if (s != stressed && unit.letters.size() == 2 && unit.letters[1] == 'r' && unit.sound.ends_with("ɹ"))
            unit.sound = "əɹ";
    }
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k == nuclei[stressed]) out += "ˈ";
        if (lesser && k == nuclei[*lesser]) out += "ˌ";
        out += parts[k].sound;
    }
    return out;
}

}  // namespace kestrune::tts
