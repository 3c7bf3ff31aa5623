// Build step: prepare_japanese_dictionary <ipadic source folder> <work folder> <ja_words.txt>
// Converts Debian's IPADIC sources (EUC-JP) into UTF-8 sources for mecab-dict-index whose
// entries carry the features "part of speech,pronunciation,reading" ("*" where IPADIC has none),
// the layout the Japanese front end reads, adds each noun's spellings without its kana endings, and
// writes the word list: every surface of two or more characters, once, sorted.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "kestrune/tts/data/generated_file.hpp"
#include "kestrune/tts/data/ipadic_source_text.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

namespace fs = std::filesystem;

std::string field(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() && !fields[index].empty() ? fields[index] : "*";
}

// A given name of one kanji costs this much more: cheaper than the kanji's word, it won inside
// compounds the dictionary lacks (章番号 アキラバンゴー), where the name is never meant. A kanji that
// is nothing but a name keeps it.
constexpr int oneKanjiNamePenalty = 5000;

// A name (a surname, a place) spelled as a common noun that costs less on its own, and read
// otherwise, costs this much more: its connection costs made it win beside ordinary words
// (赤道座標 アカミチ, 最上行 モガミ, 行間隔 アルキ, 波形 ナミカタ), where the noun is meant. A name
// cheaper than the noun keeps it (宮城), as do a country's (中国, 日 ニチ) and a name read as a
// noun is (日 ニチ, 中 チュウ).
constexpr int nameOverNounPenalty = 3000;

// Each surface's common nouns (not names, not suffixes): their costs and readings.
using CommonNouns = std::map<std::string, std::vector<std::pair<int, std::string>>, std::less<>>;

void addCommonNouns(const std::string& text, CommonNouns& nouns) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto fields = kestrune::tts::ipadicFields(line);
        if (fields.size() < 12 || fields[4] != "名詞" || fields[5] == "固有名詞" || fields[5] == "接尾") continue;
        nouns[fields[0]].emplace_back(std::stoi(fields[3]), fields[11]);
    }
}

bool nameOverNoun(const std::vector<std::string>& fields, const CommonNouns& nouns) {
    if (fields.size() < 12 || fields[5] != "固有名詞" || fields[7] == "国") return false;
    const auto found = nouns.find(fields[0]);
    if (found == nouns.end()) return false;
    const int cost = std::stoi(fields[3]);
    bool cheaper = false;
    for (const auto& [nounCost, reading] : found->second) {
        if (reading == fields[11]) return false;
        cheaper = cheaper || nounCost < cost;
    }
    return cheaper;
}

// surface,left,right,cost,pos1..pos4,conj1,conj2,base,reading,pronunciation
std::string rewrittenEntry(const std::string& line, const CommonNouns* nouns) {
    const auto fields = kestrune::tts::ipadicFields(line);
    if (fields.size() < 5) throw std::runtime_error("unreadable dictionary line: " + line);
    std::string cost = fields[3];
    if (fields.size() > 7 && fields[6] == "人名" && fields[7] == "名" && platform::unicode::graphemeCount(fields[0]) == 1)
        cost = std::to_string(std::stoi(cost) + oneKanjiNamePenalty);
    if (nouns != nullptr && nameOverNoun(fields, *nouns)) cost = std::to_string(std::stoi(cost) + nameOverNounPenalty);
    return fields[0] + "," + fields[1] + "," + fields[2] + "," + cost + "," + field(fields, 4) + "," +
           field(fields, 12) + "," + field(fields, 11);
}

// A noun written with its kana endings left out, as notices and software do (値引き as 値引,
// 読み込み as 読込 or 読込み): each spelling with the kana between its kanji dropped, with and
// without the kana after the last one, when at least two kanji are left. Kana that are not an
// ending (の of 井の頭, が of 月見が岡) keep the word as it is.
std::vector<std::string> spellingsWithoutEndings(const std::string& surface) {
    using namespace kestrune::tts::ideographic_pieces;
    std::u32string text;
    for (std::size_t at = 0; at < surface.size();) text += platform::unicode::decodeNext(surface, at);
    if (text.empty() || !isHan(text.front())) return {};
    std::u32string kanji, kept;  // the kanji alone; the kanji with the kana after the last one
    std::size_t kanjiCount = 0;
    bool droppedInside = false;
    for (std::size_t k = 0; k < text.size();) {
        if (isHan(text[k]) || text[k] == U'々') {
            kanji += text[k++];
            ++kanjiCount;
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && isHiragana(text[end])) ++end;
        if (end == k) return {};
        const std::u32string kana = text.substr(k, end - k);
        if (end == text.size()) {
            kept = kanji + kana;
        } else {
            if (kana.size() > 2 || kana == U"の" || kana == U"が" || kana == U"つ" || kana == U"と" || kana == U"に")
                return {};
            droppedInside = true;
        }
        k = end;
    }
    if (kanjiCount < 2) return {};
    const auto utf8 = [](const std::u32string& scalars) {
        std::string out;
        for (const char32_t c : scalars) platform::unicode::appendUtf8(out, c);
        return out;
    };
    std::vector<std::string> spellings;
    if (!kept.empty() || droppedInside) spellings.push_back(utf8(kanji));
    if (!kept.empty() && droppedInside) spellings.push_back(utf8(kept));
    return spellings;
}

struct Lexicon {
    std::set<std::string> surfaces;                           // every surface, of any length
    std::vector<std::pair<std::string, std::string>> nouns;  // each noun's surface and rewritten entry
};

std::string rewrittenLines(const std::string& text, Lexicon* lexicon, const CommonNouns* nouns) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string entry = rewrittenEntry(line, nouns);
        out += entry + "\n";
        if (lexicon != nullptr) {
            const std::string surface = line.substr(0, line.find(','));
            lexicon->surfaces.insert(surface);
            if (entry.find(",名詞,") != std::string::npos) lexicon->nouns.emplace_back(surface, entry);
        }
    }
    return out;
}

// Technical nouns the dictionary lacks, which it split into native readings (固相 かたしょう,
// 液相 えきしょう, 気相 きしょう, 音高 おとだか, 色域 いろ いき, 音部記号 おとべ), and 大文字 as
// letters are, whose reading as the bonfire costs the same: each costs as little as a common noun
// of its length, so it wins beside ordinary words.
constexpr std::string_view addedNouns =
    "固相,1285,1285,4000,名詞,一般,*,*,*,*,固相,コソウ,コソー\n"
    "液相,1285,1285,4000,名詞,一般,*,*,*,*,液相,エキソウ,エキソー\n"
    "気相,1285,1285,4000,名詞,一般,*,*,*,*,気相,キソウ,キソー\n"
    "音高,1285,1285,4000,名詞,一般,*,*,*,*,音高,オンコウ,オンコー\n"
    "色域,1285,1285,4000,名詞,一般,*,*,*,*,色域,シキイキ,シキイキ\n"
    "音部記号,1285,1285,4000,名詞,一般,*,*,*,*,音部記号,オンブキゴウ,オンブキゴー\n"
    "大文字,1285,1285,5000,名詞,一般,*,*,*,*,大文字,オオモジ,オーモジ\n";

// The entries of the spellings without endings that no entry has already, each with the word's
// own features and connection ids. Each costs more than the word written in full, so that it
// wins only where the text has no better reading: 仕入 against 仕 and 入, 値引 against 値 and an
// unknown 引, but not 色変 against 色 and 変化, nor 値下 against 値 and 下限.
std::string entriesWithoutEndings(const Lexicon& lexicon, std::set<std::string>& added) {
    constexpr int penalty = 5000;
    std::string out;
    for (const auto& [surface, entry] : lexicon.nouns)
        for (const std::string& spelling : spellingsWithoutEndings(surface)) {
            auto fields = kestrune::tts::ipadicFields(entry);
            fields[0] = spelling;
            fields[3] = std::to_string(std::stoi(fields[3]) + penalty);
            std::string line = fields[0];
            for (std::size_t k = 1; k < fields.size(); ++k) line += "," + fields[k];
            if (!lexicon.surfaces.contains(spelling) && added.insert(line).second) out += line + "\n";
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
        Lexicon lexicon;
        std::vector<fs::path> lexicons;
        for (const auto& item : fs::directory_iterator(source))
            if (item.path().extension() == ".csv") lexicons.push_back(item.path());
        std::sort(lexicons.begin(), lexicons.end());
        std::vector<std::string> texts;
        CommonNouns nouns;
        for (const auto& csv : lexicons) addCommonNouns(texts.emplace_back(kestrune::tts::readIpadicFile(csv)), nouns);
        for (std::size_t k = 0; k < lexicons.size(); ++k)
            if (!kestrune::tts::writeGeneratedFile(work / lexicons[k].filename(), rewrittenLines(texts[k], &lexicon, &nouns),
                                                   "prepare_japanese_dictionary"))
                return 1;
        if (!kestrune::tts::writeGeneratedFile(work / "Added.csv", rewrittenLines(std::string(addedNouns), &lexicon, nullptr),
                                               "prepare_japanese_dictionary"))
            return 1;
        std::set<std::string> added;
        if (!kestrune::tts::writeGeneratedFile(work / "WithoutEndings.csv", entriesWithoutEndings(lexicon, added),
                                               "prepare_japanese_dictionary"))
            return 1;
        const bool written =
            kestrune::tts::writeGeneratedFile(work / "unk.def", rewrittenLines(kestrune::tts::readIpadicFile(source / "unk.def"), nullptr, nullptr),
                                              "prepare_japanese_dictionary");
        if (!written) return 1;
        for (const char* name : {"char.def", "matrix.def", "left-id.def", "right-id.def"})
            if (!kestrune::tts::writeGeneratedFile(work / name, kestrune::tts::readIpadicFile(source / name), "prepare_japanese_dictionary"))
                return 1;
        if (!kestrune::tts::writeGeneratedFile(work / "dicrc", "cost-factor = 800\nconfig-charset = UTF-8\n",
                                               "prepare_japanese_dictionary"))
            return 1;
        std::set<std::string> surfaces;
        for (const auto& surface : lexicon.surfaces)
            if (platform::unicode::graphemeCount(surface) >= 2) surfaces.insert(surface);
        for (const auto& entry : added) surfaces.insert(entry.substr(0, entry.find(',')));
        std::string words;
        for (const auto& surface : surfaces) words += surface + "\n";
        return kestrune::tts::writeGeneratedFile(argv[3], words, "prepare_japanese_dictionary") ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "prepare_japanese_dictionary: " << error.what() << "\n";
        return 1;
    }
}
