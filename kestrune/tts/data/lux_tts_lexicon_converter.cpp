#include "kestrune/tts/data/lux_tts_lexicon_converter.hpp"

#include <map>

#include "kestrune/tts/data/cmu_lexicon_converter.hpp"
#include "kestrune/tts/shared/english_initialisms.hpp"

namespace kestrune::tts {
namespace {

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

}  // namespace

std::string LuxTtsLexiconConverter::pronunciation(const std::vector<std::string>& tokens) {
    static const std::map<std::string, std::string, std::less<>> notation = {
        {"A", "eɪ"}, {"I", "aɪ"}, {"O", "oʊ"}, {"W", "aʊ"}, {"Y", "ɔɪ"},
        {"ɑ", "ɑː"}, {"i", "iː"}, {"u", "uː"}, {"ɔ", "ɔː"}, {"ɜ", "ɜː"}};
    std::string out;
    bool primaryPlaced = false;
    for (const std::string& token : tokens) {
        if (token == "ˈ") {
            out += primaryPlaced ? "ˌ" : "ˈ";
            primaryPlaced = true;
            continue;
        }
        const auto found = notation.find(token);
        out += found == notation.end() ? token : found->second;
    }
    return out;
}

LuxTtsLexiconConverter::Output LuxTtsLexiconConverter::convert(std::istream& dictionary) {
    std::map<std::string, std::string> lexicon;  // the first entry of a word is its ordinary reading
    const auto entries = CmuLexiconConverter::entries(dictionary);
    for (const auto& entry : entries) lexicon.try_emplace(entry.word, pronunciation(entry.tokens));
    nlohmann::json homographs = nlohmann::json::object();
    for (const auto& reading : CmuLexiconConverter::partOfSpeechReadings(entries)) {
        const std::string key = homographKey(reading.partOfSpeech);
        if (!key.empty()) homographs[reading.word.substr(0, reading.word.find('|'))][key] = pronunciation(reading.tokens);
    }
    for (const auto& form : CmuLexiconConverter::addedForms(entries))
        lexicon.try_emplace(form.word, pronunciation(form.tokens));
    Output output;
    for (const auto& [word, pron] : lexicon) output.lexiconText += word + "\t" + pron + "\n";

    nlohmann::json letters = nlohmann::json::object();
    for (const auto& letter : CmuLexiconConverter::letterNames()) {
        std::string key = letter.word;
        for (char& c : key) c = static_cast<char>(c - 'A' + 'a');
        letters[key] = pronunciation(letter.tokens);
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
