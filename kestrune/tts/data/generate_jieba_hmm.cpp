// Writes the Mandarin front end's segmentation tables "jieba_hmm_start.bin", "jieba_hmm_trans.bin"
// and "jieba_hmm_emit.bin" from the jieba segmenter's hidden Markov model.
//
//   kestrune_tts_generate_jieba_hmm <jieba/finalseg folder> <assets folder>
#include <filesystem>
#include <iostream>

#include "kestrune/tts/data/generated_file.hpp"
#include "kestrune/tts/data/jieba_hmm_converter.hpp"
#include "platform/base/file_io.hpp"

int main(int argc, char** argv) {
    constexpr const char* program = "kestrune_tts_generate_jieba_hmm";
    if (argc != 3) {
        std::cerr << "usage: " << program << " <jieba/finalseg folder> <assets folder>\n";
        return 2;
    }
    try {
        const std::filesystem::path source = argv[1];
        const auto tables = kestrune::tts::JiebaHmmConverter::tables(platform::readFile(source / "prob_start.py"),
                                                                     platform::readFile(source / "prob_trans.py"),
                                                                     platform::readFile(source / "prob_emit.py"));
        if (tables.emit().empty()) {
            std::cerr << program << ": no emissions found in " << source / "prob_emit.py" << "\n";
            return 1;
        }
        const auto images = tables.encoded();
        const std::filesystem::path assets = argv[2];
        if (!kestrune::tts::writeGeneratedFile(assets / "jieba_hmm_start.bin", images.start, program) ||
            !kestrune::tts::writeGeneratedFile(assets / "jieba_hmm_trans.bin", images.trans, program) ||
            !kestrune::tts::writeGeneratedFile(assets / "jieba_hmm_emit.bin", images.emit, program))
            return 1;
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
