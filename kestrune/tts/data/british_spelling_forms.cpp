#include "kestrune/tts/data/british_spelling_forms.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace kestrune::tts {
namespace {

using Tokens = BritishSpellingForms::Tokens;
using Words = std::map<std::string, Tokens, std::less<>>;

bool isVowelLetter(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

bool isVowelToken(std::string_view token) {
    static const std::set<std::string, std::less<>> vowels = {"ɑ", "æ", "ə", "ʌ", "ɔ", "W", "I", "ɛ",
                                                              "ɜ", "A", "ɪ", "i", "O", "Y", "ʊ", "u"};
    return vowels.contains(token);
}

// Whether the last vowel of a pronunciation carries no stress.
bool endsUnstressed(const Tokens& tokens) {
    for (std::size_t k = tokens.size(); k-- > 0;)
        if (isVowelToken(tokens[k])) return k == 0 || tokens[k - 1] != "ˈ";
    return false;
}

std::size_t vowelGroups(std::string_view word) {
    std::size_t groups = 0;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (isVowelLetter(word[k]) && (k == 0 || !isVowelLetter(word[k - 1]))) ++groups;
    return groups;
}

class Collector {
public:
    explicit Collector(const Words& words) : words_(words) {}

    const Tokens* find(std::string_view word) const {
        const auto found = words_.find(word);
        return found == words_.end() ? nullptr : &found->second;
    }
    void add(const std::string& british, const Tokens& tokens) {
        if (!words_.contains(british)) forms_.try_emplace(british, tokens);
    }
    // The British spelling of each American form that the dictionary holds.
    void addPair(std::string_view american, std::string_view british) {
        if (const Tokens* tokens = find(american)) add(std::string(british), *tokens);
    }
    std::map<std::string, Tokens> take() { return std::move(forms_); }

private:
    const Words& words_;
    std::map<std::string, Tokens> forms_;
};

// organize -> organise, analyze -> analyse, with their endings.
void addSibilantEndings(Collector& out, const std::string& word, const Tokens& tokens) {
    static const std::string_view izeEndings[] = {"ize",   "izes",    "ized",     "izing",      "izer",
                                                  "izers", "ization", "izations", "izational", "izable"};
    static const std::string_view yzeEndings[] = {"yze", "yzes", "yzed", "yzing", "yzer", "yzers"};
    for (const std::string_view ending : izeEndings) {
        // Three letters before it at least: size, prize and seize are no -ize verbs.
        if (word.size() < ending.size() + 3 || !word.ends_with(ending)) continue;
        std::string british = word;
        british[word.size() - ending.size() + 1] = 's';
        out.add(british, tokens);
    }
    for (const std::string_view ending : yzeEndings) {
        if (word.size() < ending.size() + 2 || !word.ends_with(ending)) continue;
        std::string british = word;
        british[word.size() - ending.size() + 1] = 's';
        out.add(british, tokens);
    }
}

// color -> colour, in the words built on the stems that take -our, with the endings that keep it
// (humorous and vigorous keep the o alone).
void addOurEndings(Collector& out, const std::string& word, const Tokens& tokens) {
    static const std::string_view stems[] = {
        "arbor", "ardor",  "armor",  "behavior", "candor", "clamor",   "color",   "demeanor", "endeavor",
        "favor", "fervor", "flavor", "glamor",   "harbor", "honor",    "humor",   "labor",    "neighbor",
        "odor",  "parlor", "rancor", "rigor",    "rumor",  "savior",   "savor",   "splendor", "tumor",
        "valor", "vapor",  "vigor"};
    static const std::set<std::string, std::less<>> endings = {
        "",     "s",     "ed",    "ing",  "ings", "er",  "ers",   "ful",    "fully", "less", "able", "ably", "ite",
        "ites", "itism", "hood",  "hoods", "ly",  "liness", "y",  "ies",    "al",    "ally", "ism",  "ist",  "ists"};
    for (const std::string_view stem : stems) {
        for (std::size_t at = word.find(stem); at != std::string::npos; at = word.find(stem, at + 1)) {
            const std::size_t end = at + stem.size();
            if (!endings.contains(std::string_view(word).substr(end))) continue;
            out.add(word.substr(0, end - 1) + "ur" + word.substr(end), tokens);
        }
    }
}

// traveled -> travelled: British doubles the l of an unstressed last syllable before an ending.
void addDoubledL(Collector& out, const std::string& word) {
    static const std::string_view endings[] = {"ed", "ing", "er", "ers"};
    for (const std::string_view ending : endings) {
        if (word.size() < ending.size() + 4 || !word.ends_with(ending)) continue;
        const std::string stem = word.substr(0, word.size() - ending.size());
        const std::size_t n = stem.size();
        // A consonant, one vowel and the l: travel, model, signal; not fuel, feel or install.
        if (stem[n - 1] != 'l' || !isVowelLetter(stem[n - 2]) || isVowelLetter(stem[n - 3]) || stem[n - 3] == 'l')
            continue;
        if (vowelGroups(stem) < 2) continue;
        const Tokens* stemTokens = out.find(stem);
        const Tokens* tokens = out.find(word);
        if (stemTokens == nullptr || tokens == nullptr || !endsUnstressed(*stemTokens)) continue;
        out.add(stem + "l" + std::string(ending), *tokens);
    }
}

// Pairs that no rule gives, each with its plural where the dictionary has one.
void addListed(Collector& out) {
    // -er -> -re, -og -> -ogue, -ense -> -ence, ae and oe: base words.
    static const std::pair<std::string_view, std::string_view> bases[] = {
        {"center", "centre"},         {"centerpiece", "centrepiece"},   {"epicenter", "epicentre"},
        {"meter", "metre"},           {"kilometer", "kilometre"},       {"centimeter", "centimetre"},
        {"millimeter", "millimetre"}, {"liter", "litre"},               {"milliliter", "millilitre"},
        {"theater", "theatre"},       {"theatergoer", "theatregoer"},   {"fiber", "fibre"},
        {"fiberglass", "fibreglass"}, {"caliber", "calibre"},           {"saber", "sabre"},
        {"somber", "sombre"},         {"luster", "lustre"},             {"meager", "meagre"},
        {"specter", "spectre"},       {"scepter", "sceptre"},           {"sepulcher", "sepulchre"},
        {"ocher", "ochre"},           {"miter", "mitre"},               {"goiter", "goitre"},
        {"louver", "louvre"},         {"maneuver", "manoeuvre"},        {"catalog", "catalogue"},
        {"dialog", "dialogue"},       {"analog", "analogue"},           {"monolog", "monologue"},
        {"prolog", "prologue"},       {"epilog", "epilogue"},           {"travelog", "travelogue"},
        {"defense", "defence"},       {"offense", "offence"},           {"pretense", "pretence"},
        {"defenseless", "defenceless"}, {"anemia", "anaemia"},          {"anemic", "anaemic"},
        {"anesthesia", "anaesthesia"}, {"anesthetic", "anaesthetic"},   {"anesthetist", "anaesthetist"},
        {"archeology", "archaeology"}, {"archeologist", "archaeologist"}, {"archeological", "archaeological"},
        {"pediatric", "paediatric"},  {"pediatrics", "paediatrics"},    {"pediatrician", "paediatrician"},
        {"encyclopedia", "encyclopaedia"}, {"encyclopedic", "encyclopaedic"}, {"hemorrhage", "haemorrhage"},
        {"hemoglobin", "haemoglobin"}, {"hemophilia", "haemophilia"},   {"hemophiliac", "haemophiliac"},
        {"leukemia", "leukaemia"},    {"estrogen", "oestrogen"},        {"esophagus", "oesophagus"},
        {"fetus", "foetus"},          {"fetal", "foetal"},              {"diarrhea", "diarrhoea"},
        {"orthopedic", "orthopaedic"}, {"gynecology", "gynaecology"},   {"gynecologist", "gynaecologist"},
        {"medieval", "mediaeval"},    {"eon", "aeon"},                  {"curb", "kerb"},
        {"pajamas", "pyjamas"},       {"skeptic", "sceptic"},           {"skeptical", "sceptical"},
        {"skepticism", "scepticism"}, {"aging", "ageing"},              {"jewelry", "jewellery"},
        {"program", "programme"},     {"graying", "greying"},           {"grayish", "greyish"},
        {"tire", "tyre"},             {"plow", "plough"},               {"plowed", "ploughed"},
        {"moldy", "mouldy"},          {"mold", "mould"},                {"molded", "moulded"},
        {"smolder", "smoulder"},      {"smoldering", "smouldering"},    {"molt", "moult"},
        {"draft", "draught"},         {"check", "cheque"},              {"jail", "gaol"},
        {"story", "storey"},          {"stories", "storeys"},           {"practice", "practise"},
        {"practiced", "practised"},   {"practicing", "practising"},     {"cozy", "cosy"},
        {"ton", "tonne"},             {"counselor", "counsellor"},      {"marvelous", "marvellous"},
        {"woolen", "woollen"},        {"skillful", "skilful"},          {"willful", "wilful"},
        {"fulfill", "fulfil"},        {"enroll", "enrol"},              {"installment", "instalment"},
        {"sulfur", "sulphur"},        {"sulfate", "sulphate"},          {"mom", "mum"},
    };
    for (const auto& [american, british] : bases) {
        out.addPair(american, british);
        std::string plural(british);
        plural += british.ends_with('s') ? "es" : "s";
        std::string americanPlural(american);
        americanPlural += american.ends_with('s') ? "es" : "s";
        out.addPair(americanPlural, plural);
        // centered -> centred, manoeuvring: an ending after the British -re.
        if (british.ends_with("re") && !american.ends_with("re")) {
            const std::string stem(british.substr(0, british.size() - 1));
            out.addPair(std::string(american) + "ed", stem + "ed");
            out.addPair(std::string(american) + "ing", stem + "ing");
        } else if (british.ends_with("ogue")) {
            out.addPair(std::string(american) + "ed", std::string(british) + "d");
            out.addPair(std::string(american) + "ing", std::string(british.substr(0, british.size() - 1)) + "ing");
        }
    }
}

// Words of their own, said from the word they come from.
void addWordsOfTheirOwn(Collector& out) {
    struct Derived {
        std::string_view word, from;
        Tokens ending;
    };
    static const Derived derived[] = {
        {"whilst", "while", {"s", "t"}}, {"learnt", "learn", {"t"}},   {"spelt", "spell", {"t"}},
        {"spoilt", "spoil", {"t"}},      {"leapt", "leap", {"t"}},     {"maths", "math", {"s"}},
        {"smelt", "smell", {"t"}},       {"dwelt", "dwell", {"t"}},    {"spilt", "spill", {"t"}},
    };
    for (const auto& [word, from, ending] : derived) {
        const Tokens* tokens = out.find(from);
        if (tokens == nullptr) continue;
        Tokens built = *tokens;
        // The vowel shortens: leap has i, leapt ɛ.
        if (word == "leapt") std::replace(built.begin(), built.end(), std::string("i"), std::string("ɛ"));
        built.insert(built.end(), ending.begin(), ending.end());
        out.add(std::string(word), built);
    }
}

}  // namespace

std::map<std::string, BritishSpellingForms::Tokens> BritishSpellingForms::forms(const Words& words) {
    Collector out(words);
    for (const auto& [word, tokens] : words) {
        if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
        addSibilantEndings(out, word, tokens);
        addOurEndings(out, word, tokens);
        addDoubledL(out, word);
    }
    addListed(out);
    addWordsOfTheirOwn(out);
    return out.take();
}

}  // namespace kestrune::tts
