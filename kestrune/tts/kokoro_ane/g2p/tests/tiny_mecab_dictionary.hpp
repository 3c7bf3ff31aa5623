// Tiny MeCab dictionaries for the tests, compiled from a few source lines by MeCab's own
// dictionary compiler (mecab-dict-index), with the character categories of IPADIC's layout.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace kestrune::tts::testing {

// Entry lines are "surface,leftID,rightID,cost,part of speech,pronunciation,reading"; ids 0..2.
// The compiler wants unknown-word entries for every category; these cost 1000 per word, 3000 for
// kanji, 2000 for kana.
inline void buildTinyMecabDictionary(const std::filesystem::path& folder, const std::string& entries) {
    const auto source = folder / "source";
    std::filesystem::create_directories(source);
    const auto write = [&](const char* name, const std::string& text) { std::ofstream(source / name) << text; };
    write("dicrc", "cost-factor = 800\nconfig-charset = UTF-8\n");
    write("char.def",
          "DEFAULT 0 1 0\nSPACE 0 1 0\nKANJI 0 0 2\nSYMBOL 1 1 0\nNUMERIC 1 1 0\nALPHA 1 1 0\n"
          "HIRAGANA 0 1 2\nKATAKANA 1 1 2\n"
          "0x0020 SPACE\n0x0021..0x002F SYMBOL\n0x0030..0x0039 NUMERIC\n0x0041..0x005A ALPHA\n0x0061..0x007A ALPHA\n"
          "0x3041..0x309F HIRAGANA\n0x30A1..0x30FF KATAKANA\n0x4E00..0x9FFF KANJI\n");
    write("unk.def",
          "DEFAULT,0,0,1000,記号,*,*\nSPACE,0,0,1000,記号,*,*\nKANJI,2,2,3000,名詞,*,*\nSYMBOL,0,0,1000,記号,*,*\n"
          "NUMERIC,2,2,1000,名詞,*,*\nALPHA,2,2,1000,名詞,*,*\nHIRAGANA,2,2,2000,名詞,*,*\n"
          "KATAKANA,2,2,2000,名詞,*,*\n");
    write("matrix.def", "3 3\n0 0 0\n0 1 10\n0 2 10\n1 0 10\n1 1 0\n1 2 20\n2 0 10\n2 1 30\n2 2 0\n");
    write("words.csv", entries);
    const std::string command = std::string(MECAB_DICT_INDEX) + " -d '" + source.string() + "' -o '" + folder.string() +
                                "' -f UTF-8 -t UTF-8 > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("mecab-dict-index failed on " + source.string());
}

}  // namespace kestrune::tts::testing
