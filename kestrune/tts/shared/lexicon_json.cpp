#include "kestrune/tts/shared/lexicon_json.hpp"

#include "platform/base/json_tree.hpp"

namespace kestrune::tts {

nlohmann::json parseLexiconDocument(const std::string& text) {
    nlohmann::json document = platform::parseJsonTree(text);
    if (!document.is_object()) throw LexiconDecodingError("Expected the lexicon file to hold one object");
    return document;
}

bool readWordTokens(const nlohmann::json& document, const char* member, bool required,
                    const std::function<void(const std::string& word, std::vector<std::string> tokens)>& add) {
    const auto found = document.find(member);
    if (found == document.end()) {
        if (required) throw LexiconDecodingError(std::string("No value associated with key \"") + member + "\"");
        return false;
    }
    if (!found->is_object()) {
        throw LexiconDecodingError(std::string("Expected an object of word entries at \"") + member + "\"");
    }
    for (const auto& [word, tokens] : found->items()) {
        if (!tokens.is_array()) {
            throw LexiconDecodingError(std::string("Expected an array of strings at \"") + member + "\".\"" + word + "\"");
        }
        std::vector<std::string> texts;
        texts.reserve(tokens.size());
        for (const auto& token : tokens) {
            if (!token.is_string()) {
                throw LexiconDecodingError(std::string("Expected a string in \"") + member + "\".\"" + word + "\"");
            }
            texts.push_back(token.get<std::string>());
        }
        add(word, std::move(texts));
    }
    return true;
}

std::string lexiconErrorText(const std::exception& error) {
    std::string text = error.what();
    if (text.starts_with("[json.exception.")) {
        if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

}  // namespace kestrune::tts
