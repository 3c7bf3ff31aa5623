// Writes the Mandarin front end's "pinyin_single.bin" and "pinyin_phrases.bin" from Unihan's
// readings and the Terra Pinyin dictionary (keys already converted to simplified characters),
// keeping a phrase with a rare reading only when jieba's dictionary has it as a word.
//
//   kestrune_tts_generate_zh_pinyin Unihan_Readings.txt terra_pinyin_simplified.yaml dict.txt <assets folder>
#include <filesystem>
#include <iostream>

#include "kestrune/tts/data/generated_file.hpp"
#include "kestrune/tts/data/mandarin_pinyin_converter.hpp"
#include "platform/base/file_io.hpp"

int main(int argc, char** argv) {
    using kestrune::tts::MandarinPinyinConverter;
    constexpr const char* program = "kestrune_tts_generate_zh_pinyin";
    if (argc != 5) {
        std::cerr << "usage: " << program
                  << " <Unihan_Readings.txt> <terra_pinyin.dict.yaml> <jieba dict.txt> <assets folder>\n";
        return 2;
    }
    try {
        const std::string readings = platform::readFile(argv[1]);
        const auto singles = MandarinPinyinConverter::unihanSingles(readings);
        const auto frequencies = MandarinPinyinConverter::unihanFrequencies(readings);
        const auto words = MandarinPinyinConverter::jiebaWords(platform::readFile(argv[3]));
        if (singles.empty() || frequencies.empty() || words.empty()) {
            std::cerr << program << ": no readings or words found in " << argv[1] << " or " << argv[3] << "\n";
            return 1;
        }
        const auto phrases = MandarinPinyinConverter::commonPhrases(
            MandarinPinyinConverter::terraPhrases(platform::readFile(argv[2])), frequencies, words);
        if (phrases.empty()) {
            std::cerr << program << ": no phrases found in " << argv[2] << "\n";
            return 1;
        }
        const std::filesystem::path assets = argv[4];
        if (!kestrune::tts::writeGeneratedFile(assets / "pinyin_single.bin",
                                               MandarinPinyinConverter::encodedSingles(singles), program) ||
            !kestrune::tts::writeGeneratedFile(assets / "pinyin_phrases.bin",
                                               MandarinPinyinConverter::encodedPhrases(phrases), program))
            return 1;
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
