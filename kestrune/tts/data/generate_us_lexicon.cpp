// Build step: generate_us_lexicon <cmudict-0.4.out> <us_lexicon_cache.json>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "kestrune/tts/data/cmu_lexicon_converter.hpp"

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
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output.parent_path());
    const std::filesystem::path temporary = output.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << document.dump();
        if (!out.flush()) {
            std::cerr << "generate_us_lexicon: cannot write " << temporary << "\n";
            return 1;
        }
    }
    std::filesystem::rename(temporary, output);
    return 0;
}
