// Build step: generate_fr_lexicon <word list>... <fr_lexicon_cache.json>
// Reads Debian's French word list and our list of the words the French number and unit readers
// write that it lacks (one word a line), and asks eSpeak NG's French voice for each word's IPA,
// one word at a time.
#include <espeak-ng/speak_lib.h>

#include <fstream>
#include <iostream>

#include "kestrune/tts/data/french_lexicon_converter.hpp"
#include "kestrune/tts/data/generated_file.hpp"
#include "platform/unicode/whitespace.hpp"

namespace {

std::string pronunciation(const std::string& word) {
    std::string out;
    const void* text = word.c_str();
    while (text != nullptr) {
        const char* phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        if (phonemes == nullptr) break;
        out += phonemes;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: generate_fr_lexicon <word list>... <fr_lexicon_cache.json>\n";
        return 2;
    }
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0 ||
        espeak_SetVoiceByName("fr") != EE_OK) {
        std::cerr << "generate_fr_lexicon: eSpeak NG has no French voice\n";
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> pronunciations;
    for (int file = 1; file + 1 < argc; ++file) {
        std::ifstream list(argv[file]);
        if (!list) {
            std::cerr << "generate_fr_lexicon: cannot read " << argv[file] << "\n";
            espeak_Terminate();
            return 1;
        }
        for (std::string word; std::getline(list, word);) {
            word.resize(platform::unicode::trimmingTrailingAscii(word, "\r ").size());
            if (word.empty() || word.find(' ') != std::string::npos) continue;
            pronunciations.emplace_back(word, pronunciation(word));
        }
    }
    espeak_Terminate();

    const nlohmann::json document = kestrune::tts::FrenchLexiconConverter::lexiconDocument(pronunciations);
    return kestrune::tts::writeGeneratedFile(argv[argc - 1], document.dump(), "generate_fr_lexicon") ? 0 : 1;
}
