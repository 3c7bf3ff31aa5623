#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"

#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/lexicon_json.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {
namespace {

std::string joined(const std::vector<std::string>& tokens) {
    std::string text;
    for (const auto& token : tokens) text += token;
    return text;
}

}  // namespace

KokoroAneLexicon KokoroAneLexicon::load(const std::filesystem::path& file) {
    KokoroAneLexicon lexicon;
    try {
        const nlohmann::json document = parseLexiconDocument(platform::readTextFile(file));
        readWordTokens(document, "lower", true, [&](const std::string& word, std::vector<std::string> tokens) {
            lexicon.lower.emplace(word, joined(tokens));
        });
        readWordTokens(document, "caseSensitive", false, [&](const std::string& word, std::vector<std::string> tokens) {
            lexicon.caseSensitive.emplace(word, joined(tokens));
        });
        if (const auto found = document.find("hAspire"); found != document.end()) {
            if (!found->is_array()) throw LexiconDecodingError("Expected an array of strings at \"hAspire\"");
            for (const auto& word : *found) {
                if (!word.is_string()) throw LexiconDecodingError("Expected a string in \"hAspire\"");
                lexicon.hAspireWords.insert(word.get<std::string>());
            }
        }
    } catch (const std::exception& error) {
        throw KokoroAneError::inputProcessingFailed("Failed to load lexicon cache " + file.filename().string() + ": " +
                                                    lexiconErrorText(error));
    }
    return lexicon;
}

const KokoroAneLexicon& KokoroAneLexicon::empty() {
    static const KokoroAneLexicon instance;
    return instance;
}

}  // namespace kestrune::tts
