// Build step: generate_us_lexicon <cmudict-0.4.out> <us_lexicon_cache.json>
#include <fstream>
#include <iostream>

#include "kestrune/tts/data/cmu_lexicon_converter.hpp"
#include "kestrune/tts/data/generated_file.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_us_lexicon <cmudict-0.4.out> <us_lexicon_cache.json>\n";
        return 2;
    }
    std::ifstream dictionary(argv[1]);
    if (!dictionary) {
        std::cerr << "generate_us_lexicon: cannot read " << argv[1] << "\n";
        return 1;
    }
    const nlohmann::json document = kestrune::tts::CmuLexiconConverter::lexiconDocument(dictionary);
    return kestrune::tts::writeGeneratedFile(argv[2], document.dump(), "generate_us_lexicon") ? 0 : 1;
}
