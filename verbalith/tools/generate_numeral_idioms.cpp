// Build step: verbalith_generate_numeral_idioms <jieba dict.txt> <IPADIC source folder> <output.cpp>
// Writes the words that hold a numeral naming no number, which the Chinese and Japanese
// spoken-to-written passes copy as they stand (一网打尽, 千载难逢, 百戦錬磨, 三日月):
// - Chinese: jieba's idioms, set phrases and other words of four characters or more that
//   hold a numeral, except names and phrases that open with a count (一段时间);
// - Japanese: IPADIC's common nouns and adverbs of three kanji or more that hold a
//   numeral, except a number with one character or a counter after it (十二月, 一周年,
//   一文字, 二枚目), which the passes read as a count; names (places, people) and numbers
//   are left out.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/file_io.hpp"
#include "platform/unicode/euc_jp.hpp"

namespace {

namespace fs = std::filesystem;

std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t value = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n && i + k < text.size(); ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += n;
    }
    return out;
}

bool isIdeograph(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == U'々' || c == U'〇';
}

std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (std::size_t begin = 0;;) {
        const std::size_t end = line.find(separator, begin);
        fields.push_back(line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) return fields;
        begin = end + 1;
    }
}

// jieba's tags of words that name no number and no one: set phrases (l), idioms (i) and
// the nouns, verbs, adverbs and the like that hold a numeral as a part of their sense.
// Names (nr, ns, nt, ...), numbers and counts (m, mq, q), times (t) and places (f, s) are
// left out.
bool wordTag(std::string_view tag) {
    static constexpr std::string_view tags[] = {"i", "l", "n", "nz", "j", "v", "vn", "d", "b", "c", "r", "z"};
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

bool countTag(std::string_view tag) {
    return tag == "m" || tag == "mq" || tag == "q" || tag == "t";
}

std::set<std::string> chineseIdioms(const std::string& dictionary) {
    static constexpr std::u32string_view numerals = U"〇零一二三四五六七八九十百千万萬两兩亿億";
    std::unordered_map<std::u32string, std::string> tags;  // the first tag given to a word
    std::vector<std::pair<std::u32string, std::string>> entries;
    std::istringstream lines(dictionary);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string_view> fields = split(line, ' ');
        if (fields.size() < 3) continue;
        std::u32string word = decode(fields[0]);
        if (tags.emplace(word, fields[2]).second) entries.emplace_back(std::move(word), fields[0]);
    }
    const auto tagOf = [&](const std::u32string& word) {
        const auto found = tags.find(word);
        return found == tags.end() ? std::string_view{} : std::string_view(found->second);
    };
    // A phrase that opens with a count, a numeral and its measure word that the dictionary
    // lists as one ("一段", "两万", "十年"), and goes on with a word or one character, is a
    // count the passes write in digits ("一段时间", "两万人", "一面镜子"), not an idiom.
    const auto opensWithCount = [&](const std::u32string& word) {
        const std::size_t run = word.find_first_not_of(numerals);
        if (run == 0 || run == std::u32string::npos) return false;
        // So does a number of tens or more ("二十四小时制"); "五一劳动节" names a day.
        if (run > 1 && word.substr(0, run).find_first_of(U"十百千万萬亿億") != std::u32string::npos) return true;
        for (std::size_t end = run + 1; end <= word.size(); ++end) {
            if (!countTag(tagOf(word.substr(0, end)))) continue;
            const std::u32string rest = word.substr(end);
            if (rest.size() <= 1 || !tagOf(rest).empty()) return true;
        }
        return false;
    };
    std::set<std::string> words;
    for (const auto& [word, utf8] : entries) {
        const std::string_view tag = tagOf(word);
        if (!wordTag(tag)) continue;
        // Shorter words are as often counts ("一秒钟", "前三名", "百分之").
        if (word.size() < 4 || !std::all_of(word.begin(), word.end(), isIdeograph)) continue;
        if (word.find_first_of(numerals) == std::u32string::npos) continue;
        // An idiom is one by its tag; a phrase of the other tags unless it opens with a count.
        if (tag != "i" && opensWithCount(word)) continue;
        words.insert(utf8);
    }
    return words;
}

std::set<std::string> japaneseWords(const fs::path& folder) {
    static constexpr std::u32string_view numerals = U"〇一二三四五六七八九十百千万億兆";
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv") texts.push_back(platform::unicode::utf8FromEucJp(platform::readFile(entry.path())));
    }
    // The counters (三周年, 一年生), the characters of a text (一文字, 十文字以上) and the
    // base of a number (二進法, 十進数): a number before them counts.
    std::set<std::u32string> counters = {U"文字", U"進法", U"進数"};
    for (const std::string& text : texts) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string_view> fields = split(line, ',');
            if (fields.size() > 6 && fields[5] == "接尾" && fields[6] == "助数詞") counters.insert(decode(fields[0]));
        }
    }
    std::set<std::string> words;
    for (const std::string& text : texts) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string_view> fields = split(line, ',');
            if (fields.size() < 6 || (fields[4] != "名詞" && fields[4] != "副詞")) continue;
            if (fields[5] == "数" || fields[5] == "固有名詞" || fields[5] == "接尾" || fields[5] == "代名詞") continue;
            const std::u32string word = decode(fields[0]);
            if (word.size() < 3 || !std::all_of(word.begin(), word.end(), isIdeograph)) continue;
            const std::size_t first = word.find_first_of(numerals);
            if (first == std::u32string::npos) continue;
            const std::size_t last = word.find_first_not_of(numerals, first);
            if (last == std::u32string::npos) continue;
            // The rest of a word that opens with a number: a counter, or one with 目 after it,
            // which makes it an ordinal (二枚目, the second sheet).
            std::u32string rest = word.substr(last);
            if (rest.size() > 1 && rest.back() == U'目') rest.pop_back();
            if (first == 0 && (last + 1 == word.size() || counters.contains(rest))) continue;
            // A ratio counts ("一対一", as "三対二で勝った").
            const std::size_t versus = word.find(U'対');
            if (versus != std::u32string::npos && versus > 0 && versus + 1 < word.size() &&
                numerals.find(word[versus - 1]) != std::u32string_view::npos && numerals.find(word[versus + 1]) != std::u32string_view::npos)
                continue;
            words.emplace(fields[0]);
        }
    }
    return words;
}

void writeList(std::ostream& out, std::string_view name, const std::set<std::string>& words) {
    out << "std::span<const std::string_view> " << name << "() {\n    static constexpr std::string_view words[] = {\n";
    for (const std::string& word : words) out << "        \"" << word << "\",\n";
    out << "    };\n    return words;\n}\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: verbalith_generate_numeral_idioms <jieba dict.txt> <IPADIC source folder> <output.cpp>\n";
        return 2;
    }
    try {
        const std::set<std::string> chinese = chineseIdioms(platform::readFile(argv[1]));
        const std::set<std::string> japanese = japaneseWords(argv[2]);
        if (chinese.empty() || japanese.empty()) {
            std::cerr << "verbalith_generate_numeral_idioms: no idioms found in " << argv[1] << " or " << argv[2] << "\n";
            return 1;
        }
        std::ostringstream out;
        out << "// Generated by verbalith_generate_numeral_idioms from jieba's dictionary and IPADIC.\n"
               "#include \"verbalith/itn/shared/numeral_idioms.hpp\"\n\n"
               "namespace verbalith::itn {\n\n";
        writeList(out, "chinese_numeral_idiom_words", chinese);
        writeList(out, "japanese_numeral_idiom_words", japanese);
        out << "}  // namespace verbalith::itn\n";
        const fs::path output = argv[3];
        // Rewritten only when it changes, so the library is not rebuilt for nothing.
        if (fs::exists(output) && platform::readFile(output) == out.str()) return 0;
        std::ofstream file(output, std::ios::binary);
        file << out.str();
        if (!file) throw std::runtime_error("cannot write " + output.string());
    } catch (const std::exception& error) {
        std::cerr << "verbalith_generate_numeral_idioms: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
