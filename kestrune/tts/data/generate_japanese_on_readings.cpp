// Build step: generate_japanese_on_readings <Unihan_Readings.txt> <ipadic source folder> <output.cpp>
// Writes the table of each kanji's Sino-Japanese reading, which the Japanese front end reads a
// compound its dictionary lacks with. Unihan lists a kanji's readings in no order of use (体 TEI
// before TAI), so each is ranked by how many of IPADIC's all-kanji words it spells: a word's
// reading is split among its kanji, a voiced first sound (ゼイ in 課税) or a final ッ (ガッ in 学校)
// allowed where no reading fits as it is. Beside each reading, how often the kanji is read the
// Sino-Japanese way first and last in a common word of two kanji.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/data/generated_file.hpp"
#include "kestrune/tts/data/ipadic_source_text.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

namespace fs = std::filesystem;

// Unihan writes readings in capital Hepburn romaji, long vowels spelt out (SHOU, KYUU).
std::string katakanaOf(std::string_view romaji) {
    static const std::map<std::string, std::string, std::less<>> syllables = [] {
        std::map<std::string, std::string, std::less<>> table;
        const char* pairs[][2] = {
            {"A", "ア"}, {"I", "イ"}, {"U", "ウ"}, {"E", "エ"}, {"O", "オ"}, {"KA", "カ"}, {"KI", "キ"}, {"KU", "ク"},
            {"KE", "ケ"}, {"KO", "コ"}, {"SA", "サ"}, {"SHI", "シ"}, {"SU", "ス"}, {"SE", "セ"}, {"SO", "ソ"},
            {"TA", "タ"}, {"CHI", "チ"}, {"TSU", "ツ"}, {"TE", "テ"}, {"TO", "ト"}, {"NA", "ナ"}, {"NI", "ニ"},
            {"NU", "ヌ"}, {"NE", "ネ"}, {"NO", "ノ"}, {"HA", "ハ"}, {"HI", "ヒ"}, {"FU", "フ"}, {"HE", "ヘ"},
            {"HO", "ホ"}, {"MA", "マ"}, {"MI", "ミ"}, {"MU", "ム"}, {"ME", "メ"}, {"MO", "モ"}, {"YA", "ヤ"},
            {"YU", "ユ"}, {"YO", "ヨ"}, {"RA", "ラ"}, {"RI", "リ"}, {"RU", "ル"}, {"RE", "レ"}, {"RO", "ロ"},
            {"WA", "ワ"}, {"GA", "ガ"}, {"GI", "ギ"}, {"GU", "グ"}, {"GE", "ゲ"}, {"GO", "ゴ"}, {"ZA", "ザ"},
            {"JI", "ジ"}, {"ZU", "ズ"}, {"ZE", "ゼ"}, {"ZO", "ゾ"}, {"DA", "ダ"}, {"DE", "デ"}, {"DO", "ド"},
            {"BA", "バ"}, {"BI", "ビ"}, {"BU", "ブ"}, {"BE", "ベ"}, {"BO", "ボ"}, {"PA", "パ"}, {"PI", "ピ"},
            {"PU", "プ"}, {"PE", "ペ"}, {"PO", "ポ"}, {"KYA", "キャ"}, {"KYU", "キュ"}, {"KYO", "キョ"},
            {"SHA", "シャ"}, {"SHU", "シュ"}, {"SHYU", "シュ"}, {"SHO", "ショ"}, {"CHA", "チャ"}, {"CHU", "チュ"},
            {"CHO", "チョ"}, {"NYA", "ニャ"}, {"NYU", "ニュ"}, {"NYO", "ニョ"}, {"HYA", "ヒャ"}, {"HYU", "ヒュ"},
            {"HYO", "ヒョ"}, {"MYA", "ミャ"}, {"MYU", "ミュ"}, {"MYO", "ミョ"}, {"RYA", "リャ"}, {"RYU", "リュ"},
            {"RYO", "リョ"}, {"GYA", "ギャ"}, {"GYU", "ギュ"}, {"GYO", "ギョ"}, {"JA", "ジャ"}, {"JU", "ジュ"},
            {"JO", "ジョ"}, {"BYA", "ビャ"}, {"BYU", "ビュ"}, {"BYO", "ビョ"}, {"PYA", "ピャ"}, {"PYU", "ピュ"},
            {"PYO", "ピョ"}};
        for (const auto& [latin, kana] : pairs) table.emplace(latin, kana);
        return table;
    }();
    std::string out;
    for (std::size_t at = 0; at < romaji.size();) {
        bool matched = false;
        for (std::size_t length = 4; length >= 1 && !matched; --length) {
            if (at + length > romaji.size()) continue;
            const auto found = syllables.find(romaji.substr(at, length));
            if (found == syllables.end()) continue;
            out += found->second;
            at += length;
            matched = true;
        }
        if (matched) continue;
        // N before a vowel or Y begins a syllable; elsewhere it is the moraic nasal.
        if (romaji[at] != 'N') return "";
        out += "ン";
        ++at;
    }
    return out;
}

std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out += platform::unicode::decodeNext(text, at);
    return out;
}

std::string utf8(char32_t c) {
    std::string out;
    platform::unicode::appendUtf8(out, c);
    return out;
}

// A reading as it may stand inside a word, and how far it is from its own form.
std::vector<std::pair<std::string, int>> formsInWords(const std::string& reading) {
    static const std::string_view plain = "カキクケコサシスセソタチツテトハヒフヘホ";
    static const std::string_view voiced = "ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
    static const std::string_view halfVoiced = "パピプペポ";
    std::vector<std::pair<std::string, int>> forms = {{reading, 0}};
    const std::u32string kana = scalars(reading);
    const std::u32string plainKana = scalars(plain), voicedKana = scalars(voiced), halfKana = scalars(halfVoiced);
    const auto at = plainKana.find(kana.front());
    if (at != std::u32string::npos) {
        forms.push_back({utf8(voicedKana[at]) + reading.substr(utf8(kana.front()).size()), 1});
        if (at >= 15) forms.push_back({utf8(halfKana[at - 15]) + reading.substr(utf8(kana.front()).size()), 1});
    }
    if (kana.size() > 1 && (kana.back() == U'ツ' || kana.back() == U'チ' || kana.back() == U'ク' || kana.back() == U'キ')) {
        const std::size_t count = forms.size();
        for (std::size_t k = 0; k < count; ++k) {
            const std::string& form = forms[k].first;
            forms.push_back({form.substr(0, form.size() - utf8(kana.back()).size()) + "ッ", forms[k].second + 1});
        }
    }
    return forms;
}

using Readings = std::map<char32_t, std::vector<std::string>>;

// The split of `reading` among the kanji of `word` nearest their own forms, as (kanji, reading) pairs.
void bestSplit(const std::u32string& word, std::size_t index, std::string_view reading, const Readings& on,
               std::vector<std::pair<char32_t, std::string>>& current, int distance, int& bestDistance,
               std::vector<std::pair<char32_t, std::string>>& best) {
    if (distance >= bestDistance) return;
    if (index == word.size()) {
        if (!reading.empty()) return;
        bestDistance = distance;
        best = current;
        return;
    }
    const auto found = on.find(word[index]);
    if (found == on.end()) return;
    for (const std::string& candidate : found->second)
        for (const auto& [form, away] : formsInWords(candidate)) {
            if (!reading.starts_with(form)) continue;
            current.push_back({word[index], candidate});
            bestSplit(word, index + 1, reading.substr(form.size()), on, current, distance + away, bestDistance, best);
            current.pop_back();
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: generate_japanese_on_readings <Unihan_Readings.txt> <ipadic source folder> <output.cpp>\n";
        return 2;
    }
    try {
        Readings on;
        std::ifstream unihan(argv[1]);
        if (!unihan) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        for (std::string line; std::getline(unihan, line);) {
            std::istringstream fields(line);
            std::string code, key, value;
            if (!std::getline(fields, code, '\t') || !code.starts_with("U+") || !std::getline(fields, key, '\t') || key != "kJapaneseOn")
                continue;
            std::getline(fields, value);
            const char32_t kanji = static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16));
            std::istringstream words(value);
            for (std::string word; words >> word;) {
                const std::string kana = katakanaOf(word);
                auto& list = on[kanji];
                if (!kana.empty() && std::find(list.begin(), list.end(), kana) == list.end()) list.push_back(kana);
            }
        }
        std::map<std::pair<char32_t, std::string>, int> uses;
        std::map<std::pair<char32_t, std::string>, int> usesFirst;  // as a word's first kanji
        std::map<char32_t, int> inPair[2], sinoInPair[2];
        std::set<std::string> counted;
        std::vector<fs::path> lexicons;
        for (const auto& item : fs::directory_iterator(argv[2]))
            if (item.path().extension() == ".csv") lexicons.push_back(item.path());
        std::sort(lexicons.begin(), lexicons.end());
        for (const auto& csv : lexicons) {
            std::istringstream lines(kestrune::tts::readIpadicFile(csv));
            for (std::string line; std::getline(lines, line);) {
                const auto fields = kestrune::tts::ipadicFields(line);
                if (fields.size() < 12) continue;
                const std::u32string word = scalars(fields[0]);
                if (word.size() < 2 || !std::all_of(word.begin(), word.end(), kestrune::tts::ideographic_pieces::isHan)) continue;
                std::vector<std::pair<char32_t, std::string>> current, best;
                int bestDistance = static_cast<int>(word.size()) * 2 + 1;
                bestSplit(word, 0, fields[11], on, current, 0, bestDistance, best);
                for (const auto& pair : best) ++uses[pair];
                if (!best.empty()) ++usesFirst[best.front()];
                // How often a kanji first or last in a common word of two is read the Sino-Japanese
                // way there, each spelling and reading once: names are mostly native (赤松, 光田).
                if (word.size() == 2 && fields[5] != "固有名詞" && counted.insert(fields[0] + ',' + fields[11]).second)
                    for (std::size_t place = 0; place < 2; ++place) {
                        ++inPair[place][word[place]];
                        if (!best.empty()) ++sinoInPair[place][word[place]];
                    }
            }
        }
        // The share in percent, 0 for a kanji seen in fewer than three such words.
        const auto share = [&](std::size_t place, char32_t kanji) {
            const auto total = inPair[place].find(kanji);
            if (total == inPair[place].end() || total->second < 3) return 0;
            const auto sino = sinoInPair[place].find(kanji);
            return sino == sinoInPair[place].end() ? 0 : sino->second * 100 / total->second;
        };
        std::string table =
            "// Generated by generate_japanese_on_readings from Unihan and IPADIC at build time.\n"
            "#include \"kestrune/tts/kokoro_ane/g2p/japanese/japanese_on_readings.hpp\"\n\n"
            "namespace kestrune::tts {\n\nconst JapaneseOnReadings::Entry JapaneseOnReadings::table[] = {\n";
        std::size_t count = 0;
        for (const auto& entry : on) {
            // Named, not bound: a lambda below captures the kanji, which clang refuses for a binding.
            const auto& kanji = entry.first;
            const auto& readings = entry.second;
            if (readings.empty()) continue;
            const auto used = [&](const std::map<std::pair<char32_t, std::string>, int>& in, const std::string& reading) {
                const auto found = in.find({kanji, reading});
                return found == in.end() ? 0 : found->second;
            };
            // The most used; among equals, Unihan's first. A word's first kanji may take another
            // (色 ショク, but 色彩 シキサイ).
            const std::string* chosen = &readings.front();
            for (const std::string& reading : readings)
                if (used(uses, reading) > used(uses, *chosen)) chosen = &reading;
            const std::string* leading = chosen;
            for (const std::string& reading : readings)
                if (used(usesFirst, reading) > used(usesFirst, *leading)) leading = &reading;
            // Written as said, the way the dictionary's pronunciations are: コウ as コー, キュウ as キュー.
            const auto said = [](const std::string& reading) {
                std::string out;
                const std::u32string kana = scalars(reading);
                for (std::size_t k = 0; k < kana.size(); ++k) {
                    const bool lengthens = k > 0 && kana[k] == U'ウ' &&
                                           std::u32string_view(U"オコソトノホモヨロゴゾドボポョウクスツヌフムユルグズヅブプュ").find(kana[k - 1]) !=
                                               std::u32string_view::npos;
                    out += lengthens ? std::string("ー") : utf8(kana[k]);
                }
                return out;
            };
            std::string all;
            for (const std::string& reading : readings) all += (all.empty() ? "" : " ") + said(reading);
            char code[16];
            std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(kanji));
            table += std::string("    {") + code + ", \"" + said(*chosen) + "\", \"" + said(*leading) + "\", \"" + all + "\", " +
                     std::to_string(share(0, kanji)) + ", " + std::to_string(share(1, kanji)) + "},\n";
            ++count;
        }
        table += "};\n\nconst std::size_t JapaneseOnReadings::tableSize = " + std::to_string(count) +
                 ";\n\n}  // namespace kestrune::tts\n";
        return kestrune::tts::writeGeneratedFile(argv[3], table, "generate_japanese_on_readings") ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "generate_japanese_on_readings: " << error.what() << "\n";
        return 1;
    }
}
