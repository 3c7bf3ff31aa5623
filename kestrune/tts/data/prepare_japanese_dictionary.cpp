// Build step: prepare_japanese_dictionary <ipadic source folder> <work folder> <ja_words.txt>
// Converts Debian's IPADIC sources (EUC-JP) into UTF-8 sources for mecab-dict-index whose
// entries carry the features "part of speech,pronunciation,reading" ("*" where IPADIC has none),
// the layout the Japanese front end reads, and writes the word list: every surface of two or more
// characters, once, sorted.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "kestrune/tts/data/generated_file.hpp"
#include "platform/unicode/euc_jp.hpp"
#include "platform/unicode/graphemes.hpp"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return text.str();
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        if (c == separator) fields.push_back(std::exchange(field, {}));
        else field += c;
    }
    fields.push_back(field);
    return fields;
}

std::string field(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() && !fields[index].empty() ? fields[index] : "*";
}

// surface,left,right,cost,pos1..pos4,conj1,conj2,base,reading,pronunciation
std::string rewrittenEntry(const std::string& line) {
    const auto fields = split(line, ',');
    if (fields.size() < 5) throw std::runtime_error("unreadable dictionary line: " + line);
    return fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3] + "," + field(fields, 4) + "," +
           field(fields, 12) + "," + field(fields, 11);
}

std::string rewrittenLines(const std::string& text, std::set<std::string>* surfaces) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        out += rewrittenEntry(line) + "\n";
        if (surfaces != nullptr) {
            const std::string surface = line.substr(0, line.find(','));
            if (platform::unicode::graphemeCount(surface) >= 2) surfaces->insert(surface);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: prepare_japanese_dictionary <ipadic source folder> <work folder> <ja_words.txt>\n";
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path work = argv[2];
    try {
        fs::remove_all(work);
        fs::create_directories(work);
        std::set<std::string> surfaces;
        std::vector<fs::path> lexicons;
        for (const auto& item : fs::directory_iterator(source))
            if (item.path().extension() == ".csv") lexicons.push_back(item.path());
        std::sort(lexicons.begin(), lexicons.end());
        for (const auto& csv : lexicons)
            if (!kestrune::tts::writeGeneratedFile(work / csv.filename(),
                                                   rewrittenLines(platform::unicode::utf8FromEucJp(readAll(csv)), &surfaces),
                                                   "prepare_japanese_dictionary"))
                return 1;
        const bool written =
            kestrune::tts::writeGeneratedFile(work / "unk.def", rewrittenLines(platform::unicode::utf8FromEucJp(readAll(source / "unk.def")), nullptr),
                                              "prepare_japanese_dictionary");
        if (!written) return 1;
        for (const char* name : {"char.def", "matrix.def", "left-id.def", "right-id.def"})
            if (!kestrune::tts::writeGeneratedFile(work / name, platform::unicode::utf8FromEucJp(readAll(source / name)), "prepare_japanese_dictionary"))
                return 1;
        if (!kestrune::tts::writeGeneratedFile(work / "dicrc", "cost-factor = 800\nconfig-charset = UTF-8\n",
                                               "prepare_japanese_dictionary"))
            return 1;
        std::string words;
        for (const auto& surface : surfaces) words += surface + "\n";
        return kestrune::tts::writeGeneratedFile(argv[3], words, "prepare_japanese_dictionary") ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "prepare_japanese_dictionary: " << error.what() << "\n";
        return 1;
    }
}
