#include "kestrune/tts/data/cmu_lexicon_converter.hpp"

#include <algorithm>
#include <cctype>
#include <map>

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
    Entry entry{std::string(line.substr(0, quote)), {}};
    line.remove_prefix(quote + 1);
    skipSpaces(line);
    const auto partEnd = line.find(' ');
    if (partEnd == std::string_view::npos) return std::nullopt;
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

nlohmann::json CmuLexiconConverter::lexiconDocument(std::istream& dictionary) {
    nlohmann::json lower = nlohmann::json::object();
    nlohmann::json caseSensitive = nlohmann::json::object();
    std::string line;
    while (std::getline(dictionary, line)) {
        auto entry = parseLine(line);
        if (!entry) continue;
        const bool hasCapital = std::any_of(entry->word.begin(), entry->word.end(),
                                            [](unsigned char c) { return std::isupper(c) != 0; });
        nlohmann::json& target = hasCapital ? caseSensitive : lower;
        if (!target.contains(entry->word)) target[entry->word] = entry->tokens;
    }
    for (const Entry& letter : letterNames()) caseSensitive[letter.word] = letter.tokens;
    return {{"caseSensitive", std::move(caseSensitive)}, {"lower", std::move(lower)}};
}

}  // namespace kestrune::tts
