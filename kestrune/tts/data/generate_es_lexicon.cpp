// Build step: generate_es_lexicon <es_lexicon_cache.json>
// The Spanish letter-to-sound rules need no lexicon; this small file holds the loanwords they
// misread, in the rules' notation (stress marks before the vowel, allophones left to the front end).
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "kestrune/tts/data/generated_file.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

std::vector<std::string> scalarTokens(std::string_view phonemes) {
    std::vector<std::string> tokens;
    for (std::size_t position = 0; position < phonemes.size();) {
        const std::size_t start = position;
        platform::unicode::decodeNext(phonemes, position);
        tokens.emplace_back(phonemes.substr(start, position - start));
    }
    return tokens;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_es_lexicon <es_lexicon_cache.json>\n";
        return 2;
    }
    const std::map<std::string, std::string> exceptions = {
        {"hobby", "xˈobi"},     {"hockey", "xˈokei"},   {"iceberg", "ˈIsbeɾɡ"}, {"jazz", "ʝˈas"},
        {"jeans", "ʝˈins"},     {"pizza", "pˈitsa"},    {"sándwich", "sˈanwiʧ"}, {"show", "ʧˈow"},
        {"software", "sˈofweɾ"}, {"whisky", "ɡwˈiski"}, {"wifi", "wˈifi"},
        // The English words of computing as Spanish says them, not by its spelling rules.
        {"hardware", "xˈaɾweɾ"},  {"firmware", "fˈiɾmweɾ"}, {"microsoft", "mˈikɾosof"}, {"linux", "lˈinuks"},
        {"upstream", "ˈapstɾim"}, {"stream", "estɾˈim"},    {"snapshot", "esnˈapʧot"},  {"snapshots", "esnˈapʧots"},
        {"script", "eskɾˈipt"},   {"scripts", "eskɾˈipts"}, {"shell", "ʧˈel"},          {"checkout", "ʧekˈWt"},
        {"merge", "mˈeɾʧ"},       {"push", "pˈuʧ"},         {"pull", "pˈul"},           {"widget", "wˈiʝet"},
        {"widgets", "wˈiʝets"},   {"default", "defˈolt"},   {"update", "apdˈAt"},       {"email", "ˈimAl"},
        {"password", "pˈaswoɾd"}, {"backup", "bakˈap"},     {"rebase", "ribˈAs"},       {"debug", "dˈibaɡ"},
        {"plugin", "plˈaɡin"},    {"host", "xˈost"},        {"login", "lˈoɡin"},        {"online", "onlˈIn"},
        {"copyright", "kˈopiɾIt"}, {"william", "wˈiljam"},  {"google", "ɡˈuɡel"},       {"cluster", "klˈasteɾ"},
    };
    nlohmann::json lower = nlohmann::json::object();
    for (const auto& [word, phonemes] : exceptions) lower[word] = scalarTokens(phonemes);
    const nlohmann::json document = {{"lower", lower}, {"caseSensitive", nlohmann::json::object()}};
    return kestrune::tts::writeGeneratedFile(argv[1], document.dump(), "generate_es_lexicon") ? 0 : 1;
}
