#include "kestrune/tts/data/cmu_lexicon_converter.hpp"

#include "kestrune/tts/data/british_spelling_forms.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace kestrune::tts {
namespace {

constexpr const char* stress = "\u02c8";

struct Phone {
    const char* unstressed;  // tokens separated by spaces
    const char* stressed;    // the same when the vowel has no stressed form of its own
    bool isVowel;
};

const std::map<std::string, Phone, std::less<>>& phones() {
    static const std::map<std::string, Phone, std::less<>> table = {
        {"aa", {"ɑ", "ɑ", true}},   {"ae", {"æ", "æ", true}},     {"ah", {"ə", "ʌ", true}},
        {"ao", {"ɔ", "ɔ", true}},   {"aw", {"W", "W", true}},     {"ax", {"ə", "ə", true}},
        {"ay", {"I", "I", true}},   {"eh", {"ɛ", "ɛ", true}},     {"er", {"ə ɹ", "ɜ ɹ", true}},
        {"ey", {"A", "A", true}},   {"ih", {"ɪ", "ɪ", true}},     {"iy", {"i", "i", true}},
        {"ow", {"O", "O", true}},   {"oy", {"Y", "Y", true}},     {"uh", {"ʊ", "ʊ", true}},
        {"uw", {"u", "u", true}},   {"b", {"b", "b", false}},     {"ch", {"ʧ", "ʧ", false}},
        {"d", {"d", "d", false}},   {"dh", {"ð", "ð", false}},    {"f", {"f", "f", false}},
        {"g", {"ɡ", "ɡ", false}},   {"hh", {"h", "h", false}},    {"jh", {"ʤ", "ʤ", false}},
        {"k", {"k", "k", false}},   {"l", {"l", "l", false}},     {"m", {"m", "m", false}},
        {"n", {"n", "n", false}},   {"ng", {"ŋ", "ŋ", false}},    {"p", {"p", "p", false}},
        {"r", {"ɹ", "ɹ", false}},   {"s", {"s", "s", false}},     {"sh", {"ʃ", "ʃ", false}},
        {"t", {"t", "t", false}},   {"th", {"θ", "θ", false}},    {"v", {"v", "v", false}},
        {"w", {"w", "w", false}},   {"y", {"j", "j", false}},     {"z", {"z", "z", false}},
        {"zh", {"ʒ", "ʒ", false}},
    };
    return table;
}

void appendTokens(std::vector<std::string>& tokens, std::string_view spaced) {
    while (!spaced.empty()) {
        const auto end = spaced.find(' ');
        tokens.emplace_back(spaced.substr(0, end));
        if (end == std::string_view::npos) break;
        spaced.remove_prefix(end + 1);
    }
}

void skipSpaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

bool consume(std::string_view& text, char c) {
    skipSpaces(text);
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// "((ph ph) 1)" -> tokens, stress mark before the vowel of a stressed syllable.
bool parseSyllable(std::string_view& text, std::vector<std::string>& tokens) {
    if (!consume(text, '(') || !consume(text, '(')) return false;
    const auto close = text.find(')');
    if (close == std::string_view::npos) return false;
    std::string_view phoneList = text.substr(0, close);
    text.remove_prefix(close + 1);
    skipSpaces(text);
    if (text.empty() || (text.front() != '0' && text.front() != '1')) return false;
    const bool stressed = text.front() == '1';
    text.remove_prefix(1);
    if (!consume(text, ')')) return false;
    bool marked = false;
    while (!phoneList.empty()) {
        skipSpaces(phoneList);
        const auto end = std::min(phoneList.find(' '), phoneList.size());
        if (end == 0) break;
        const auto found = phones().find(phoneList.substr(0, end));
        if (found == phones().end()) return false;
        phoneList.remove_prefix(end);
        const Phone& phone = found->second;
        if (phone.isVowel && stressed && !marked) {
            tokens.emplace_back(stress);
            marked = true;
        }
        appendTokens(tokens, stressed ? phone.stressed : phone.unstressed);
    }
    return true;
}

}  // namespace

std::optional<CmuLexiconConverter::Entry> CmuLexiconConverter::parseLine(std::string_view line) {
    if (!consume(line, '(') || !consume(line, '"')) return std::nullopt;
    const auto quote = line.find('"');
    if (quote == std::string_view::npos || quote == 0) return std::nullopt;
    Entry entry{std::string(line.substr(0, quote)), {}, {}};
    line.remove_prefix(quote + 1);
    skipSpaces(line);
    const auto partEnd = line.find(' ');
    if (partEnd == std::string_view::npos) return std::nullopt;
    entry.partOfSpeech = std::string(line.substr(0, partEnd));
    line.remove_prefix(partEnd);
    if (!consume(line, '(')) return std::nullopt;
    while (true) {
        skipSpaces(line);
        if (!line.empty() && line.front() == ')') break;
        if (!parseSyllable(line, entry.tokens)) return std::nullopt;
    }
    if (entry.tokens.empty()) return std::nullopt;
    return entry;
}

const std::vector<CmuLexiconConverter::Entry>& CmuLexiconConverter::letterNames() {
    static const std::vector<Entry> names = {
        {"A", {"ˈ", "A"}},           {"B", {"b", "ˈ", "i"}},      {"C", {"s", "ˈ", "i"}},
        {"D", {"d", "ˈ", "i"}},      {"E", {"ˈ", "i"}},           {"F", {"ˈ", "ɛ", "f"}},
        {"G", {"ʤ", "ˈ", "i"}},      {"H", {"ˈ", "A", "ʧ"}},      {"I", {"ˈ", "I"}},
        {"J", {"ʤ", "ˈ", "A"}},      {"K", {"k", "ˈ", "A"}},      {"L", {"ˈ", "ɛ", "l"}},
        {"M", {"ˈ", "ɛ", "m"}},      {"N", {"ˈ", "ɛ", "n"}},      {"O", {"ˈ", "O"}},
        {"P", {"p", "ˈ", "i"}},      {"Q", {"k", "j", "ˈ", "u"}}, {"R", {"ˈ", "ɑ", "ɹ"}},
        {"S", {"ˈ", "ɛ", "s"}},      {"T", {"t", "ˈ", "i"}},      {"U", {"j", "ˈ", "u"}},
        {"V", {"v", "ˈ", "i"}},      {"W", {"d", "ˈ", "ʌ", "b", "ə", "l", "j", "u"}},
        {"X", {"ˈ", "ɛ", "k", "s"}}, {"Y", {"w", "ˈ", "I"}},      {"Z", {"z", "ˈ", "i"}},
    };
    return names;
}

std::vector<CmuLexiconConverter::Entry> CmuLexiconConverter::entries(std::istream& dictionary) {
    // Entries the dictionary stresses wrongly: sometimes and forbidden on the wrong syllable,
    // email as "emale", certificate with two stresses; or reads with another vowel: putting
    // first as the golfer's, mic as "mick", proverb as "pro-verb"; or as words, not letters.
    static const std::map<std::pair<std::string_view, std::string_view>, std::vector<std::string>> misread = {
        {{"sometimes", "nil"}, {"s", "ˈ", "ʌ", "m", "t", "I", "m", "z"}},
        {{"forbidden", "nil"}, {"f", "ə", "ɹ", "b", "ˈ", "ɪ", "d", "ə", "n"}},
        {{"email", "nil"}, {"ˈ", "i", "m", "A", "l"}},
        {{"emails", "nil"}, {"ˈ", "i", "m", "A", "l", "z"}},
        {{"emailed", "nil"}, {"ˈ", "i", "m", "A", "l", "d"}},
        {{"emailing", "nil"}, {"ˈ", "i", "m", "A", "l", "ɪ", "ŋ"}},
        {{"certificate", "n"}, {"s", "ə", "ɹ", "t", "ˈ", "ɪ", "f", "ɪ", "k", "ə", "t"}},
        {{"certificate", "v"}, {"s", "ə", "ɹ", "t", "ˈ", "ɪ", "f", "ɪ", "k", "A", "t"}},
        {{"putting", "nil"}, {"p", "ˈ", "ʊ", "t", "ɪ", "ŋ"}},
        {{"mic", "nil"}, {"m", "ˈ", "I", "k"}},
        {{"proverb", "nil"}, {"p", "ɹ", "ˈ", "ɑ", "v", "ə", "ɹ", "b"}},
        // Concrete is stressed first, the adjective (concrete terms) as the material.
        {{"concrete", "nil"}, {"k", "ˈ", "ɑ", "n", "k", "ɹ", "i", "t"}},
        // Thereof with the th of thin, stressed twice, where its there- is that of therein.
        {{"thereof", "nil"}, {"ð", "ɛ", "ɹ", "ˈ", "ʌ", "v"}},
        // In the text these voices read, a lower-case id is an identifier (user id, device id),
        // not the psyche's, and ip the protocol: both said by their letters.
        {{"id", "nil"}, {"ˌ", "I", "d", "ˈ", "i"}},
        {{"ip", "nil"}, {"ˌ", "I", "p", "ˈ", "i"}},
        // MIDI with the vowel of "mid".
        {{"midi", "nil"}, {"m", "ˈ", "ɪ", "d", "i"}},
        // Into stressed on its first syllable, as onto and unto are: the dictionary's second
        // syllable is the stress of "in to" said apart (log in to the site).
        {{"into", "nil"}, {"ˈ", "ɪ", "n", "t", "u"}},
        // Insecure and inconsistencies stressed as secure and consistent are.
        {{"insecure", "nil"}, {"ˌ", "ɪ", "n", "s", "ə", "k", "j", "ˈ", "ʊ", "ɹ"}},
        {{"inconsistencies", "nil"}, {"ˌ", "ɪ", "n", "k", "ə", "n", "s", "ˈ", "ɪ", "s", "t", "ə", "n", "s", "i", "z"}},
    };
    std::vector<Entry> out;
    std::string line;
    while (std::getline(dictionary, line)) {
        auto entry = parseLine(line);
        // The dictionary's noun "reading" is the town (r eh d ih ng), first in the file: the noun
        // of reading a book is said as the verb.
        if (!entry || (entry->word == "reading" && entry->partOfSpeech == "n")) continue;
        if (const auto found = misread.find({entry->word, entry->partOfSpeech}); found != misread.end())
            entry->tokens = found->second;
        out.push_back(std::move(*entry));
    }
    return out;
}

std::vector<CmuLexiconConverter::Entry> CmuLexiconConverter::addedForms(const std::vector<Entry>& entries) {
    std::map<std::string, const Entry*, std::less<>> first;
    std::map<std::string, const Entry*, std::less<>> verb;  // "does" is first the plural of "doe"
    for (const Entry& entry : entries) {
        first.try_emplace(entry.word, &entry);
        if (entry.partOfSpeech == "v") verb.try_emplace(entry.word, &entry);
    }
    const auto tokensOf = [&](std::string_view word) -> const std::vector<std::string>* {
        if (const auto found = verb.find(word); found != verb.end()) return &found->second->tokens;
        if (const auto found = first.find(word); found != first.end()) return &found->second->tokens;
        return nullptr;
    };

    std::map<std::string, std::vector<std::string>> forms;
    // Spelt without the apostrophe, these are other words: well is not we'll, id not I'd.
    static const std::set<std::string, std::less<>> wordsOfTheirOwn = {"hell", "id",   "ill",  "im",   "shed",
                                                                       "shell", "wed", "well", "were", "whore"};
    const auto fromSource = [&](const std::string& spelling) -> const std::vector<std::string>* {
        std::string plain;
        for (char c : spelling)
            if (c != '\'') plain += c;
        if (wordsOfTheirOwn.contains(plain)) return nullptr;
        const auto found = first.find(plain);
        if (found == first.end()) return nullptr;
        // An unstressed reading ("whats", "thatll") is the weak form; the parts give a stressed one.
        const auto& tokens = found->second->tokens;
        return std::find(tokens.begin(), tokens.end(), stress) == tokens.end() ? nullptr : &tokens;
    };

    static const std::set<std::string, std::less<>> vowels = {"ɑ", "æ", "ə", "ʌ", "ɔ", "W", "I", "ɛ",
                                                              "ɜ", "A", "ɪ", "i", "O", "Y", "ʊ", "u"};
    struct Clitic {
        std::string_view spelling;
        std::vector<std::string> sound;  // after a vowel; "ə" goes before it after a consonant
        std::vector<std::string_view> bases;
    };
    static const Clitic clitics[] = {
        {"n't", {"n", "t"}, {"is", "are", "was", "were", "has", "have", "had", "does", "did", "could", "would",
                             "should", "must", "need", "might"}},
        {"'ll", {"l"}, {"i", "you", "he", "she", "it", "we", "they", "that", "there", "who", "what"}},
        {"'re", {"ɹ"}, {"you", "we", "they", "who", "what"}},
        {"'ve", {"v"}, {"i", "you", "we", "they", "who", "could", "would", "should", "might", "must"}},
        {"'d", {"d"}, {"i", "you", "he", "she", "it", "we", "they", "who", "that", "there"}},
        {"'m", {"m"}, {"i"}},
        {"'s", {"z"}, {"he", "she", "who", "how", "where", "there", "here"}},
        {"'s", {"s"}, {"it", "that", "what", "let"}},  // after a voiceless consonant, no vowel between
    };
    for (const Clitic& clitic : clitics) {
        for (const std::string_view base : clitic.bases) {
            const std::string spelling = std::string(base) + std::string(clitic.spelling);
            if (const auto* source = fromSource(spelling)) {
                forms.try_emplace(spelling, *source);
                continue;
            }
            const auto* tokens = tokensOf(base);
            if (tokens == nullptr || tokens->empty()) continue;
            std::vector<std::string> built = *tokens;
            if (clitic.spelling == "n't" && base == "must") built.pop_back();  // mustn't has no t before n
            // A final r runs into the clitic as a vowel does: aren't, there'd.
            const bool open = vowels.contains(built.back()) || built.back() == "ɹ";
            if (!open && clitic.spelling != "'s") built.emplace_back("ə");
            built.insert(built.end(), clitic.sound.begin(), clitic.sound.end());
            forms.try_emplace(spelling, std::move(built));
        }
    }
    // Negatives that are not their verb with n't.
    static const std::pair<const char*, std::vector<std::string>> irregular[] = {
        {"don't", {"d", "ˈ", "O", "n", "t"}}, {"won't", {"w", "ˈ", "O", "n", "t"}},
        {"can't", {"k", "ˈ", "æ", "n", "t"}}, {"shan't", {"ʃ", "ˈ", "æ", "n", "t"}}, {"ain't", {"ˈ", "A", "n", "t"}},
    };
    for (const auto& [spelling, tokens] : irregular) {
        const auto* source = fromSource(spelling);
        forms.try_emplace(spelling, source != nullptr ? *source : tokens);
    }
    // Names and o'clock, said as the dictionary says them without the apostrophe.
    static const char* const names[] = {
        "o'clock",     "o'boyle",    "o'brian",     "o'brien",   "o'bryan",    "o'callaghan", "o'carroll",
        "o'connell",   "o'connor",   "o'day",       "o'dell",    "o'donnell",  "o'donoghue",  "o'donohue",
        "o'dowd",      "o'driscoll", "o'dwyer",     "o'flaherty", "o'gara",    "o'grady",     "o'hagan",
        "o'halloran",  "o'hara",     "o'hare",      "o'hern",    "o'kane",     "o'keefe",     "o'keeffe",
        "o'leary",     "o'malley",   "o'mara",      "o'meara",   "o'neal",     "o'neil",      "o'neill",
        "o'reilly",    "o'riley",    "o'rourke",    "o'shaughnessy", "o'shea", "o'sullivan",  "o'toole",
        "christie's",  "harrod's",   "kohl's",      "lloyd's",   "mcdonald's",
    };
    for (const char* name : names)
        if (const auto* source = fromSource(name)) forms.try_emplace(name, *source);
    // The normalizers write Mrs as "missus", which the dictionary spells "misses".
    if (const auto found = first.find("misses"); found != first.end() && !first.contains("missus"))
        forms.try_emplace("missus", found->second->tokens);
    // Words written with a leading or inner apostrophe, which the phonemizers keep whole.
    static const std::pair<const char*, std::vector<std::string>> elided[] = {
        {"'em", {"ə", "m"}},           {"'cause", {"k", "ˈ", "ʌ", "z"}},   {"'tis", {"t", "ˈ", "ɪ", "z"}},
        {"'til", {"t", "ˈ", "ɪ", "l"}}, {"'twas", {"t", "w", "ˈ", "ʌ", "z"}}, {"'twere", {"t", "w", "ˈ", "ɜ", "ɹ"}},
        {"ma'am", {"m", "ˈ", "æ", "m"}}, {"o'er", {"ˈ", "ɔ", "ɹ"}},          {"ne'er", {"n", "ˈ", "ɛ", "ɹ"}},
        {"e'er", {"ˈ", "ɛ", "ɹ"}},       {"y'all", {"j", "ˈ", "ɔ", "l"}},        {"th'", {"ð", "ə"}},
        {"an'", {"ə", "n"}},             {"o'", {"ə"}},                        {"ol'", {"ˈ", "O", "l"}},
        {"'n'", {"ə", "n"}},             {"n'", {"ə", "n"}},                   {"'bout", {"b", "ˈ", "W", "t"}},
        {"'round", {"ɹ", "ˈ", "W", "n", "d"}},
    };
    for (const auto& [spelling, tokens] : elided)
        if (!first.contains(spelling)) forms.try_emplace(spelling, tokens);
    // The there-, where- and here- words of legal and formal text the dictionary lacks (whereof,
    // thereto, hereunder): the first part unstressed, the main stress on the particle, as the
    // dictionary says therein and whereby.
    static const std::pair<const char*, std::vector<std::string>> pointingParts[] = {
        {"there", {"ð", "ɛ", "ɹ"}}, {"where", {"w", "ɛ", "ɹ"}}, {"here", {"h", "ɪ", "ɹ"}}};
    static const std::pair<const char*, std::vector<std::string>> particles[] = {
        {"of", {"ˈ", "ʌ", "v"}},
        {"to", {"t", "ˈ", "u"}},
        {"from", {"f", "ɹ", "ˈ", "ʌ", "m"}},
        {"with", {"w", "ˈ", "ɪ", "ð"}},
        {"under", {"ˈ", "ʌ", "n", "d", "ə", "ɹ"}},
        {"at", {"ˈ", "æ", "t"}},
        {"in", {"ˈ", "ɪ", "n"}},
        {"on", {"ˈ", "ɑ", "n"}},
        {"by", {"b", "ˈ", "I"}},
        {"upon", {"ə", "p", "ˈ", "ɑ", "n"}},
        {"after", {"ˈ", "æ", "f", "t", "ə", "ɹ"}},
        {"unto", {"ˈ", "ʌ", "n", "t", "u"}},
    };
    for (const auto& [part, partTokens] : pointingParts)
        for (const auto& [particle, particleTokens] : particles) {
            const std::string word = std::string(part) + particle;
            if (first.contains(word)) continue;
            std::vector<std::string> tokens = partTokens;
            tokens.insert(tokens.end(), particleTokens.begin(), particleTokens.end());
            forms.try_emplace(word, std::move(tokens));
        }
    // The dropped g: goin', nothin', said with n for the final ng.
    for (const auto& [word, entry] : first) {
        const auto& tokens = entry->tokens;
        if (word.size() < 5 || !word.ends_with("ing") || tokens.empty() || tokens.back() != "ŋ") continue;
        std::vector<std::string> dropped = tokens;
        dropped.back() = "n";
        forms.try_emplace(word.substr(0, word.size() - 1) + "'", std::move(dropped));
    }
    // Common words the dictionary lacks, which it holds only in other forms (configured, fjords):
    // said as those forms say them.
    static const std::pair<const char*, std::vector<std::string>> missing[] = {
        {"configure", {"k", "ə", "n", "f", "ˈ", "ɪ", "ɡ", "j", "ə", "ɹ"}},
        {"configures", {"k", "ə", "n", "f", "ˈ", "ɪ", "ɡ", "j", "ə", "ɹ", "z"}},
        {"configuring", {"k", "ə", "n", "f", "ˈ", "ɪ", "ɡ", "j", "ə", "ɹ", "ɪ", "ŋ"}},
        {"config", {"k", "ə", "n", "f", "ˈ", "ɪ", "ɡ"}},
        {"configs", {"k", "ə", "n", "f", "ˈ", "ɪ", "ɡ", "z"}},
        {"fjord", {"f", "j", "ˈ", "ɔ", "ɹ", "d"}},
        {"ids", {"ˌ", "I", "d", "ˈ", "i", "z"}},
        // Words of system manuals and help pages it lacks (a wiki, the Postfix server, Debian's
        // bullseye, LibreOffice), and the key names written short, said in full (Ctrl, Esc).
        {"wiki", {"w", "ˈ", "ɪ", "k", "i"}},
        {"wikis", {"w", "ˈ", "ɪ", "k", "i", "z"}},
        {"postfix", {"p", "ˈ", "O", "s", "t", "f", "ɪ", "k", "s"}},
        {"bullseye", {"b", "ˈ", "ʊ", "l", "z", "I"}},
        {"libre", {"l", "ˈ", "i", "b", "ɹ", "ə"}},  // LibreOffice's, said as in French
        {"ctrl", {"k", "ə", "n", "t", "ɹ", "ˈ", "O", "l"}},
        {"esc", {"ɪ", "s", "k", "ˈ", "A", "p"}},
    };
    for (const auto& [spelling, tokens] : missing)
        if (!first.contains(spelling)) forms.try_emplace(spelling, tokens);
    // Words of manual pages and change logs that the dictionary lacks (daemon, filesystem,
    // executable, initialize), with the plural of those that count things.
    struct ComputingWord {
        const char* spelling;
        std::vector<std::string> tokens;
        bool countable;
    };
    static const ComputingWord computing[] = {
        {"integer", {"ˈ", "ɪ", "n", "t", "ə", "ʤ", "ə", "ɹ"}, false},
        {"compiler", {"k", "ə", "m", "p", "ˈ", "I", "l", "ə", "ɹ"}, false},
        {"daemon", {"d", "ˈ", "i", "m", "ə", "n"}, true},
        {"firmware", {"f", "ˈ", "ɜ", "ɹ", "m", "w", "ˌ", "ɛ", "ɹ"}, false},
        {"filesystem", {"f", "ˈ", "I", "l", "s", "ˌ", "ɪ", "s", "t", "ə", "m"}, true},
        {"filename", {"f", "ˈ", "I", "l", "n", "ˌ", "A", "m"}, true},
        {"timestamp", {"t", "ˈ", "I", "m", "s", "t", "ˌ", "æ", "m", "p"}, true},
        {"timeout", {"t", "ˈ", "I", "m", "ˌ", "W", "t"}, true},
        {"namespace", {"n", "ˈ", "A", "m", "s", "p", "ˌ", "A", "s"}, true},
        {"hostname", {"h", "ˈ", "O", "s", "t", "n", "ˌ", "A", "m"}, true},
        {"backend", {"b", "ˈ", "æ", "k", "ˌ", "ɛ", "n", "d"}, true},
        {"callback", {"k", "ˈ", "ɔ", "l", "b", "ˌ", "æ", "k"}, true},
        {"lookup", {"l", "ˈ", "ʊ", "k", "ˌ", "ʌ", "p"}, true},
        {"whitespace", {"w", "ˈ", "I", "t", "s", "p", "ˌ", "A", "s"}, false},
        {"newline", {"n", "ˈ", "u", "l", "ˌ", "I", "n"}, true},
        {"boolean", {"b", "ˈ", "u", "l", "i", "ə", "n"}, true},
        {"executable", {"ɪ", "ɡ", "z", "ˈ", "ɛ", "k", "j", "ə", "t", "ə", "b", "ə", "l"}, true},
        {"metadata", {"m", "ˈ", "ɛ", "t", "ə", "d", "ˌ", "A", "t", "ə"}, false},
        {"runtime", {"ɹ", "ˈ", "ʌ", "n", "t", "ˌ", "I", "m"}, false},
        {"syntax", {"s", "ˈ", "ɪ", "n", "t", "ˌ", "æ", "k", "s"}, false},
        {"changelog", {"ʧ", "ˈ", "A", "n", "ʤ", "l", "ˌ", "ɔ", "ɡ"}, true},
        {"admin", {"ˈ", "æ", "d", "m", "ɪ", "n"}, true},
        {"initialize", {"ɪ", "n", "ˈ", "ɪ", "ʃ", "ə", "l", "ˌ", "I", "z"}, false},
        {"initialized", {"ɪ", "n", "ˈ", "ɪ", "ʃ", "ə", "l", "ˌ", "I", "z", "d"}, false},
        {"initializes", {"ɪ", "n", "ˈ", "ɪ", "ʃ", "ə", "l", "ˌ", "I", "z", "ə", "z"}, false},
        {"workflow", {"w", "ˈ", "ɜ", "ɹ", "k", "f", "l", "ˌ", "O"}, true},
        {"inode", {"ˈ", "I", "n", "ˌ", "O", "d"}, true},
        {"descriptor", {"d", "ɪ", "s", "k", "ɹ", "ˈ", "ɪ", "p", "t", "ə", "ɹ"}, true},
        {"debug", {"d", "i", "b", "ˈ", "ʌ", "ɡ"}, false},
        {"login", {"l", "ˈ", "ɔ", "ɡ", "ˌ", "ɪ", "n"}, true},
        {"upload", {"ˈ", "ʌ", "p", "l", "ˌ", "O", "d"}, true},
        {"multicast", {"m", "ˈ", "ʌ", "l", "t", "i", "k", "ˌ", "æ", "s", "t"}, false},
        {"identifier", {"I", "d", "ˈ", "ɛ", "n", "t", "ə", "f", "ˌ", "I", "ə", "ɹ"}, true},
        {"schema", {"s", "k", "ˈ", "i", "m", "ə"}, true},
        {"firewall", {"f", "ˈ", "I", "ə", "ɹ", "w", "ˌ", "ɔ", "l"}, true},
        {"inline", {"ˈ", "ɪ", "n", "l", "ˌ", "I", "n"}, false},
        {"syscall", {"s", "ˈ", "ɪ", "s", "k", "ˌ", "ɔ", "l"}, true},
        {"webcam", {"w", "ˈ", "ɛ", "b", "k", "ˌ", "æ", "m"}, true},
        // Names of formats and interfaces said as words, in capitals too (YAML, POSIX, SCSI).
        {"yaml", {"j", "ˈ", "æ", "m", "ə", "l"}, false},
        {"toml", {"t", "ˈ", "ɑ", "m", "ə", "l"}, false},
        {"json", {"ʤ", "ˈ", "A", "s", "ə", "n"}, false},
        {"posix", {"p", "ˈ", "ɑ", "z", "ɪ", "k", "s"}, false},
        {"scsi", {"s", "k", "ˈ", "ʌ", "z", "i"}, false},
        {"cuda", {"k", "ˈ", "u", "d", "ə"}, false},
        {"sata", {"s", "ˈ", "ɑ", "t", "ə"}, false},
        {"cmake", {"s", "ˈ", "i", "m", "ˌ", "A", "k"}, false},
        {"conf", {"k", "ˈ", "ɑ", "n", "f"}, false},
        {"sudo", {"s", "ˈ", "u", "d", "O"}, false},
        {"imap", {"ˈ", "I", "m", "ˌ", "æ", "p"}, false},
    };
    // Words the normalizers write that the dictionary lacks: plurals of its words, the units
    // with a metric prefix, and the Korean and Indian subunits.
    const auto plural = [](std::vector<std::string> tokens) {
        const std::string& last = tokens.back();
        if (last == "s" || last == "z" || last == "ʃ" || last == "ʒ" || last == "ʧ" || last == "ʤ") {
            tokens.insert(tokens.end(), {"ə", "z"});
        } else {
            const bool voiceless = last == "p" || last == "t" || last == "k" || last == "f" || last == "θ";
            tokens.emplace_back(voiceless ? "s" : "z");
        }
        return tokens;
    };
    for (const auto& [spelling, tokens, countable] : computing) {
        if (!first.contains(spelling)) forms.try_emplace(spelling, tokens);
        const std::string plurals = std::string(spelling) + "s";
        if (countable && !first.contains(plurals)) forms.try_emplace(plurals, plural(tokens));
    }
    // The denominators of fractions (five twelfths) are ordinals in the plural; headers, macros,
    // endpoints and bindings are plurals of manual pages that the dictionary lacks too.
    for (const char* singular : {"header", "macro", "endpoint", "binding", "euro", "atmosphere", "rupee", "peso",
                                 "franc", "yuan", "eleventh", "twelfth",
                                 "thirteenth", "fourteenth", "fifteenth", "sixteenth", "seventeenth", "eighteenth",
                                 "nineteenth", "twentieth", "thirtieth", "fortieth", "fiftieth", "sixtieth",
                                 "seventieth", "eightieth", "ninetieth"}) {
        const auto found = first.find(singular);
        const std::string plurals = std::string(singular) + "s";
        if (found != first.end() && !first.contains(plurals)) forms.try_emplace(plurals, plural(found->second->tokens));
    }
    static const std::pair<const char*, std::vector<std::string>> prefixes[] = {
        {"kilo", {"k", "ˈ", "ɪ", "l", "ə"}}, {"mega", {"m", "ˈ", "ɛ", "ɡ", "ə"}},  {"giga", {"ɡ", "ˈ", "ɪ", "ɡ", "ə"}},
        {"tera", {"t", "ˈ", "ɛ", "ɹ", "ə"}}, {"milli", {"m", "ˈ", "ɪ", "l", "ə"}}, {"centi", {"s", "ˈ", "ɛ", "n", "t", "ə"}},
        {"micro", {"m", "ˈ", "I", "k", "ɹ", "O"}}, {"nano", {"n", "ˈ", "æ", "n", "O"}},
        {"pico", {"p", "ˈ", "i", "k", "O"}},   {"hecto", {"h", "ˈ", "ɛ", "k", "t", "O"}},
    };
    // Electrical units the dictionary lacks (its edition predates "amp" and "farad").
    const std::map<std::string, std::vector<std::string>, std::less<>> electrical = {
        {"amp", {"ˈ", "æ", "m", "p"}}, {"farad", {"f", "ˈ", "æ", "ɹ", "ə", "d"}}};
    for (const auto& [unit, tokens] : electrical) {
        if (!first.contains(unit)) forms.try_emplace(unit, tokens);
        if (!first.contains(unit + "s")) forms.try_emplace(unit + "s", plural(tokens));
    }
    // "henry" makes "henries"; the others add an s.
    const auto pluralSpelling = [](const std::string& word) {
        return word.back() == 'y' ? word.substr(0, word.size() - 1) + "ies" : word + "s";
    };
    if (const auto found = first.find("henry"); found != first.end() && !first.contains("henries"))
        forms.try_emplace("henries", plural(found->second->tokens));
    for (const auto& [prefix, prefixTokens] : prefixes) {
        for (const char* unit : {"bit", "byte", "hertz", "liter", "litre", "meter", "metre", "gram", "watt", "second",
                                 "volt", "amp", "farad", "henry", "pascal", "bar", "ohm"}) {
            const std::vector<std::string>* unitTokens = nullptr;
            if (const auto found = first.find(unit); found != first.end()) unitTokens = &found->second->tokens;
            if (const auto found = electrical.find(unit); !unitTokens && found != electrical.end()) unitTokens = &found->second;
            if (!unitTokens) continue;
            // A prefix's last vowel goes before "ohm": kilohm, megohm (the ones the normalizer writes).
            const bool elided = std::string_view(unit) == "ohm";
            if (elided && std::string_view(prefix) != "kilo" && std::string_view(prefix) != "mega") continue;
            const std::string word = std::string(prefix).substr(0, std::strlen(prefix) - (elided ? 1 : 0)) + unit;
            std::vector<std::string> tokens = prefixTokens;
            if (elided) tokens.pop_back();
            tokens.insert(tokens.end(), unitTokens->begin(), unitTokens->end());
            const std::string plurals = pluralSpelling(word);
            if (!first.contains(word)) forms.try_emplace(word, tokens);
            if (std::string_view(unit) != "hertz" && !first.contains(plurals)) forms.try_emplace(plurals, plural(tokens));
        }
    }
    // Names of the system the programs run on that the dictionary lacks (it has gnomes, not gnome).
    for (const auto& [name, tokens] : {std::pair<const char*, std::vector<std::string>>{"debian", {"d", "ˈ", "ɛ", "b", "i", "ə", "n"}},
                                       {"ubuntu", {"ʊ", "b", "ˈ", "ʊ", "n", "t", "u"}},
                                       {"gnome", {"n", "ˈ", "O", "m"}}})
        if (!first.contains(name)) forms.try_emplace(name, tokens);
    // A word of programs the dictionary lacks, which letter-to-sound rules stress first.
    for (const auto& [word, tokens] : {std::pair<const char*, std::vector<std::string>>{
                                           "dereference", {"d", "i", "ɹ", "ˈ", "ɛ", "f", "ə", "ɹ", "ə", "n", "s"}},
                                       {"dereferences", {"d", "i", "ɹ", "ˈ", "ɛ", "f", "ə", "ɹ", "ə", "n", "s", "ə", "z"}},
                                       {"dereferenced", {"d", "i", "ɹ", "ˈ", "ɛ", "f", "ə", "ɹ", "ə", "n", "s", "t"}},
                                       {"dereferencing", {"d", "i", "ɹ", "ˈ", "ɛ", "f", "ə", "ɹ", "ə", "n", "s", "ɪ", "ŋ"}}})
        if (!first.contains(word)) forms.try_emplace(word, tokens);
    // The equations' reader writes "x cubed"; the dictionary has only cube and cubes.
    if (const auto found = first.find("cube"); found != first.end() && !first.contains("cubed")) {
        std::vector<std::string> tokens = found->second->tokens;
        tokens.emplace_back("d");
        forms.try_emplace("cubed", std::move(tokens));
    }
    // Presets, which the dictionary lacks, as the plural of the noun; JPEG and GUI, which it
    // lacks too, as their users say them (jay-peg, gooey), not by their letters.
    forms.try_emplace("presets", std::vector<std::string>{"p", "ɹ", "ˈ", "i", "s", "ɛ", "t", "s"});
    forms.try_emplace("jpeg", std::vector<std::string>{"ʤ", "ˈ", "A", "p", "ɛ", "ɡ"});
    forms.try_emplace("jpegs", std::vector<std::string>{"ʤ", "ˈ", "A", "p", "ɛ", "ɡ", "z"});
    forms.try_emplace("gui", std::vector<std::string>{"ɡ", "ˈ", "u", "i"});
    forms.try_emplace("guis", std::vector<std::string>{"ɡ", "ˈ", "u", "i", "z"});
    forms.try_emplace("jeon", std::vector<std::string>{"ʤ", "ˈ", "ʌ", "n"});
    forms.try_emplace("paisa", std::vector<std::string>{"p", "ˈ", "I", "s", "ɑ"});
    forms.try_emplace("paise", std::vector<std::string>{"p", "ˈ", "I", "s", "A"});
    std::map<std::string, std::vector<std::string>, std::less<>> lowerWords;
    for (const auto& [word, entry] : first) lowerWords.try_emplace(word, entry->tokens);
    for (auto& [word, tokens] : BritishSpellingForms::forms(lowerWords)) forms.try_emplace(word, std::move(tokens));

    std::vector<Entry> out;
    for (auto& [word, tokens] : forms) out.push_back({word, std::move(tokens), "nil"});
    return out;
}

std::vector<CmuLexiconConverter::Entry> CmuLexiconConverter::partOfSpeechReadings(const std::vector<Entry>& entries) {
    std::map<std::string, std::map<std::string, std::vector<std::string>>, std::less<>> readings;
    // A single letter's noun is its name ("a" as the letter), never what the words beside the
    // article ask for.
    for (const Entry& entry : entries)
        if (entry.partOfSpeech != "nil" && entry.word.size() > 1)
            readings[entry.word].try_emplace(entry.partOfSpeech, entry.tokens);
    // The dictionary gives read only its past; the present is the one of reads.
    readings["read"].try_emplace("v", std::vector<std::string>{"ɹ", "ˈ", "i", "d"});
    readings["read"].try_emplace("v_p", std::vector<std::string>{"ɹ", "ˈ", "ɛ", "d"});
    // Readings it gets wrong or lacks: minute the adjective (tiny) stresses its end, use the noun
    // is stressed, and wound is the injury as a noun and the past of wind as a verb.
    const auto correct = [&](const char* word, const char* part, std::vector<std::string> tokens) {
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.word == word; });
        if (known) readings[word].insert_or_assign(part, std::move(tokens));
    };
    correct("minute", "j", {"m", "I", "n", "ˈ", "u", "t"});
    correct("use", "n", {"j", "ˈ", "u", "s"});
    correct("wound", "n", {"w", "ˈ", "u", "n", "d"});
    correct("wound", "v", {"w", "ˈ", "W", "n", "d"});
    correct("wound", "v_p", {"w", "ˈ", "W", "n", "d"});
    // Update the noun stresses its first syllable; dove as a verb is only the past of dive; invalid
    // the adjective stresses its second (the dictionary has it as the noun twice).
    correct("update", "n", {"ˈ", "ʌ", "p", "d", "A", "t"});
    correct("update", "v", {"ə", "p", "d", "ˈ", "A", "t"});
    correct("dove", "n", {"d", "ˈ", "ʌ", "v"});
    correct("dove", "v", {"d", "ˈ", "O", "v"});
    correct("dove", "v_p", {"d", "ˈ", "O", "v"});
    correct("invalid", "j", {"ɪ", "n", "v", "ˈ", "æ", "l", "ɪ", "d"});
    // Offset, updates, upgrade and upgrades, which the dictionary has only as verbs, are nouns
    // stressed first (remove the offset, on upgrades).
    correct("offset", "n", {"ˈ", "ɔ", "f", "s", "ɛ", "t"});
    correct("offset", "v", {"ɔ", "f", "s", "ˈ", "ɛ", "t"});
    correct("updates", "n", {"ˈ", "ʌ", "p", "d", "A", "t", "s"});
    correct("updates", "v", {"ə", "p", "d", "ˈ", "A", "t", "s"});
    correct("upgrade", "n", {"ˈ", "ʌ", "p", "ɡ", "ɹ", "A", "d"});
    correct("upgrade", "v", {"ə", "p", "ɡ", "ɹ", "ˈ", "A", "d"});
    correct("upgrades", "n", {"ˈ", "ʌ", "p", "ɡ", "ɹ", "A", "d", "z"});
    correct("upgrades", "v", {"ə", "p", "ɡ", "ɹ", "ˈ", "A", "d", "z"});
    // Polish the nationality (the capital tells it, EnglishHeteronyms), which the dictionary lacks.
    correct("polish", "j", {"p", "ˈ", "O", "l", "ɪ", "ʃ"});
    correct("polish", "v", {"p", "ˈ", "ɑ", "l", "ɪ", "ʃ"});
    // Construct the noun (a language construct), which the dictionary has only as the verb.
    correct("construct", "n", {"k", "ˈ", "ɑ", "n", "s", "t", "ɹ", "ə", "k", "t"});
    correct("construct", "v", {"k", "ə", "n", "s", "t", "ɹ", "ˈ", "ʌ", "k", "t"});
    correct("constructs", "n", {"k", "ˈ", "ɑ", "n", "s", "t", "ɹ", "ə", "k", "t", "s"});
    correct("constructs", "v", {"k", "ə", "n", "s", "t", "ɹ", "ˈ", "ʌ", "k", "t", "s"});
    // Bass the voice and the instrument, which the dictionary gives only as the fish.
    correct("bass", "n", {"b", "ˈ", "æ", "s"});
    correct("bass", "j", {"b", "ˈ", "A", "s"});
    // Preset the noun (load a preset), which the dictionary has only as the verb; extract the
    // noun stresses its first syllable alone.
    correct("preset", "n", {"p", "ɹ", "ˈ", "i", "s", "ɛ", "t"});
    correct("preset", "v", {"p", "ɹ", "i", "s", "ˈ", "ɛ", "t"});
    correct("extract", "n", {"ˈ", "ɛ", "k", "s", "t", "ɹ", "æ", "k", "t"});
    correct("extracts", "n", {"ˈ", "ɛ", "k", "s", "t", "ɹ", "æ", "k", "t", "s"});
    std::vector<Entry> out;
    for (const auto& [word, byPart] : readings) {
        const bool differ = std::any_of(byPart.begin(), byPart.end(),
                                        [&](const auto& part) { return part.second != byPart.begin()->second; });
        if (!differ && word != "read") continue;
        for (const auto& [part, tokens] : byPart) out.push_back({word + "|" + part, tokens, part});
    }
    return out;
}

nlohmann::json CmuLexiconConverter::lexiconDocument(std::istream& dictionary) {
    nlohmann::json lower = nlohmann::json::object();
    nlohmann::json caseSensitive = nlohmann::json::object();
    const std::vector<Entry> all = entries(dictionary);
    for (const Entry& entry : all) {
        const bool hasCapital = std::any_of(entry.word.begin(), entry.word.end(),
                                            [](unsigned char c) { return std::isupper(c) != 0; });
        nlohmann::json& target = hasCapital ? caseSensitive : lower;
        if (!target.contains(entry.word)) target[entry.word] = entry.tokens;
    }
    for (const Entry& form : addedForms(all))
        if (!lower.contains(form.word)) lower[form.word] = form.tokens;
    for (const Entry& reading : partOfSpeechReadings(all)) lower[reading.word] = reading.tokens;
    // Words the dictionary lacks that a system's names are said with (EPERM as E perm, chmod as
    // CH mod, ENOTDIR as E not dir): without them those names went to the model whole.
    static const std::vector<Entry> lacking = {
        {"dev", {"d", "ˈ", "ɛ", "v"}}, {"dir", {"d", "ˈ", "ɜ", "ɹ"}},      {"mem", {"m", "ˈ", "ɛ", "m"}},
        {"mod", {"m", "ˈ", "ɑ", "d"}}, {"perm", {"p", "ˈ", "ɜ", "ɹ", "m"}},
    };
    for (const Entry& word : lacking)
        if (!lower.contains(word.word)) lower[word.word] = word.tokens;
    for (const Entry& letter : letterNames()) caseSensitive[letter.word] = letter.tokens;
    // Capitals said as a word whose lower-case spelling is another word: GNU is no gnu.
    caseSensitive["GNU"] = std::vector<std::string>{"ɡ", "n", "ˈ", "u"};
    return {{"caseSensitive", std::move(caseSensitive)}, {"lower", std::move(lower)}};
}

}  // namespace kestrune::tts
