// Build step: generate_lux_tts_lexicon <cmudict-0.4.out> <output folder>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "kestrune/tts/data/lux_tts_lexicon_converter.hpp"
#include "kestrune/tts/lux_tts/g2p/raw_deflate.hpp"

namespace {

bool writeAtomically(const std::filesystem::path& path, const std::string& content) {
    const std::filesystem::path temporary = path.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, path);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_lux_tts_lexicon <cmudict-0.4.out> <output folder>\n";
        return 2;
    }
    std::ifstream dictionary(argv[1]);
    if (!dictionary) {
        std::cerr << "generate_lux_tts_lexicon: cannot read " << argv[1] << "\n";
        return 1;
    }
    using kestrune::tts::LuxTtsLexiconConverter;
    const auto output = LuxTtsLexiconConverter::convert(dictionary);
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    if (!writeAtomically(folder / "luxtts_en_us_lexicon.tsv.zz", kestrune::tts::raw_deflate::deflate(output.lexiconText)) ||
        !writeAtomically(folder / "luxtts_en_us_g2p_aux.json", output.aux.dump(1) + "\n")) {
        std::cerr << "generate_lux_tts_lexicon: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
