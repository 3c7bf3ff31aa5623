#include "kestrune/tts/data/mandarin_pinyin_converter.hpp"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <unordered_map>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::NormalizationForm;

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::vector<std::string_view> lines(std::string_view text) {
    auto out = split(text, '\n');
    for (auto& line : out)
        if (line.ends_with('\r')) line.remove_suffix(1);
    return out;
}

void appendUnique(std::vector<std::string>& readings, std::string_view reading) {
    if (reading.empty()) return;
    auto text = platform::unicode::normalize(reading, NormalizationForm::nfc);
    if (std::find(readings.begin(), readings.end(), text) == readings.end()) readings.push_back(std::move(text));
}

double weightOf(std::string_view field) {
    if (field.empty()) return 100;
    if (field.ends_with('%')) field.remove_suffix(1);
    double value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

void appendRecordText(std::string& out, std::string_view text) {
    out += static_cast<char>(std::min<std::size_t>(text.size(), 255));
    out.append(text.substr(0, 255));
}

void appendReadings(std::string& out, const std::vector<std::string>& readings) {
    const auto count = std::min<std::size_t>(readings.size(), 255);
    out += static_cast<char>(count);
    for (std::size_t i = 0; i < count; ++i) appendRecordText(out, readings[i]);
}

// The syllable without its tone mark (ü keeps its dots), and whether it had one.
std::pair<std::string, bool> withoutTone(std::string_view reading) {
    const std::string decomposed = platform::unicode::normalize(reading, NormalizationForm::nfd);
    std::string base;
    bool toned = false;
    for (std::size_t i = 0; i < decomposed.size(); ++i) {
        static constexpr std::string_view marks[] = {"\u0304", "\u0301", "\u030C", "\u0300"};
        const auto mark = std::find_if(std::begin(marks), std::end(marks),
                                       [&](std::string_view m) { return decomposed.substr(i, m.size()) == m; });
        if (mark != std::end(marks)) {
            toned = true;
            i += mark->size() - 1;
            continue;
        }
        base += decomposed[i];
    }
    return {platform::unicode::normalize(base, NormalizationForm::nfc), toned};
}

// Terra Pinyin writes Taiwan's standard readings; in these characters mainland speech, which the
// voice speaks, has another tone in every word (信息 xìnxī, not xìnxí; 质量 zhìliàng, 研究 yánjiū,
// 头发 tóufà). Each was checked against Unihan's kHanyuPinlu counts of mainland text, which attest
// the mainland reading and never the Taiwan one.
const std::unordered_map<std::string_view, std::string_view>& mainlandReadings() {
    static const std::unordered_map<std::string_view, std::string_view> readings = {
        {"期qi2", "qi1"},  {"息xi2", "xi1"},   {"识shi4", "shi2"}, {"击ji2", "ji1"},     {"危wei2", "wei1"},
        {"质zhi2", "zhi4"}, {"播bo4", "bo1"},  {"突tu2", "tu1"},   {"夕xi4", "xi1"},     {"菌jun4", "jun1"},
        {"辱ru4", "ru3"},  {"伐fa1", "fa2"},   {"跌die2", "die1"}, {"究jiu4", "jiu1"},   {"蹈dao4", "dao3"},
        {"惜xi2", "xi1"},  {"剖pou3", "pou1"}, {"企qi4", "qi3"},   {"叔shu2", "shu1"},   {"寂ji2", "ji4"},
        {"拥yong3", "yong1"}, {"雌ci1", "ci2"}, {"锡xi2", "xi1"},  {"掷zhi2", "zhi4"},   {"伪wei4", "wei3"},
        {"纵zong1", "zong4"}, {"缚fu2", "fu4"}, {"储chu2", "chu3"}, {"褐he2", "he4"},    {"帆fan2", "fan1"},
        {"综zong4", "zong1"}, {"讽feng4", "feng3"}, {"涛tao2", "tao1"}, {"鞠ju2", "ju1"}, {"亚ya3", "ya4"},
        {"膜mo4", "mo2"},  {"胜sheng1", "sheng4"}, {"削xue4", "xue1"}, {"筑zhu2", "zhu4"}, {"朴pu2", "pu3"},
        {"玩wan4", "wan2"}, {"发fa3", "fa4"},
    };
    return readings;
}

}  // namespace

std::string MandarinPinyinConverter::toneMarked(std::string_view syllable) {
    std::string letters;
    int tone = 0;
    if (!syllable.empty() && syllable.back() >= '0' && syllable.back() <= '9') {
        tone = syllable.back() - '0';
        syllable.remove_suffix(1);
    }
    std::size_t mark = std::string::npos;
    std::string plain(syllable);
    if (const auto a = plain.find('a'); a != std::string::npos) mark = a;
    else if (const auto e = plain.find('e'); e != std::string::npos) mark = e;
    else if (const auto ou = plain.find("ou"); ou != std::string::npos) mark = ou;
    else if (const auto last = plain.find_last_of("iouv"); last != std::string::npos) mark = last;
    else if (const auto nasal = plain.find_first_of("mn"); nasal != std::string::npos) mark = nasal;

    static constexpr std::string_view combining[] = {"", "\u0304", "\u0301", "\u030C", "\u0300"};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        letters += plain[i] == 'v' ? "ü" : std::string(1, plain[i]);
        if (i == mark && tone >= 1 && tone <= 4) letters += combining[tone];
    }
    return platform::unicode::normalize(letters, NormalizationForm::nfc);
}

MandarinPinyinConverter::Singles MandarinPinyinConverter::unihanSingles(std::string_view readingsText) {
    struct Fields {
        std::vector<std::string> mandarin, others;
    };
    std::map<std::uint32_t, Fields> fields;
    // Readings after "page.position:" and between commas: "10028.100:zhōng,zhòng 10029.010:..."
    const auto indexedReadings = [](std::string_view value, std::vector<std::string>& out) {
        for (const auto entry : split(value, ' ')) {
            const auto colon = entry.find(':');
            for (const auto reading : split(colon == std::string_view::npos ? entry : entry.substr(colon + 1), ','))
                appendUnique(out, reading);
        }
    };
    for (const auto line : lines(readingsText)) {
        if (!line.starts_with("U+")) continue;
        const auto parts = split(line, '\t');
        if (parts.size() < 3) continue;
        std::uint32_t codePoint = 0;
        std::from_chars(parts[0].data() + 2, parts[0].data() + parts[0].size(), codePoint, 16);
        if (parts[1] == "kMandarin") {
            for (const auto reading : split(parts[2], ' ')) appendUnique(fields[codePoint].mandarin, reading);
        } else if (parts[1] == "kHanyuPinyin" || parts[1] == "kXHC1983") {
            indexedReadings(parts[2], fields[codePoint].others);
        }
    }
    Singles singles;
    for (auto& [codePoint, field] : fields) {
        auto readings = field.mandarin;
        // kHanyuPinyin comes before kXHC1983 in the file, so "others" keeps that order.
        for (const auto& reading : field.others) appendUnique(readings, reading);
        if (!readings.empty()) singles[codePoint] = std::move(readings);
    }
    return singles;
}

MandarinPinyinConverter::Phrases MandarinPinyinConverter::terraPhrases(std::string_view dictionaryText) {
    Phrases phrases;
    std::unordered_map<std::string, double> weights;
    bool inEntries = false;
    for (const auto line : lines(dictionaryText)) {
        if (!inEntries) {
            inEntries = line == "...";
            continue;
        }
        if (line.empty() || line.starts_with('#')) continue;
        const auto parts = split(line, '\t');
        if (parts.size() < 2 || platform::unicode::graphemeCount(parts[0]) < 2) continue;
        const auto key = platform::unicode::normalize(parts[0], NormalizationForm::nfc);
        const double weight = weightOf(parts.size() > 2 ? parts[2] : std::string_view());
        // Ties keep the reading listed first.
        if (const auto known = weights.find(key); known != weights.end() && known->second >= weight) continue;
        std::vector<std::string_view> syllables;
        for (const auto syllable : split(parts[1], ' '))
            if (!syllable.empty()) syllables.push_back(syllable);
        const auto characters = platform::unicode::graphemes(key);
        std::vector<std::string> readings;
        for (std::size_t k = 0; k < syllables.size(); ++k) {
            std::string_view said = syllables[k];
            if (characters.size() == syllables.size()) {
                const auto mainland = mainlandReadings().find(std::string(characters[k]) + std::string(said));
                if (mainland != mainlandReadings().end()) said = mainland->second;
            }
            readings.push_back(toneMarked(said));
        }
        weights[key] = weight;
        phrases[key] = std::move(readings);
    }
    return phrases;
}

MandarinPinyinConverter::Frequencies MandarinPinyinConverter::unihanFrequencies(std::string_view readingsText) {
    Frequencies frequencies;
    for (const auto line : lines(readingsText)) {
        if (!line.starts_with("U+")) continue;
        const auto parts = split(line, '\t');
        if (parts.size() < 3 || parts[1] != "kHanyuPinlu") continue;
        std::uint32_t codePoint = 0;
        std::from_chars(parts[0].data() + 2, parts[0].data() + parts[0].size(), codePoint, 16);
        for (const auto entry : split(parts[2], ' ')) {
            const auto open = entry.find('(');
            if (open == std::string_view::npos || !entry.ends_with(')')) continue;
            std::int64_t count = 0;
            std::from_chars(entry.data() + open + 1, entry.data() + entry.size() - 1, count);
            frequencies[codePoint].emplace_back(platform::unicode::normalize(entry.substr(0, open), NormalizationForm::nfc),
                                                count);
        }
    }
    return frequencies;
}

std::set<std::string> MandarinPinyinConverter::jiebaWords(std::string_view dictionaryText) {
    std::set<std::string> words;
    for (const auto line : lines(dictionaryText)) {
        const auto word = line.substr(0, line.find(' '));
        if (!word.empty()) words.insert(platform::unicode::normalize(word, NormalizationForm::nfc));
    }
    return words;
}

bool MandarinPinyinConverter::isRareReading(std::uint32_t codePoint, std::string_view reading,
                                            const Frequencies& frequencies) {
    if (codePoint == U'一' || codePoint == U'不' || codePoint == U'儿') return false;
    const auto found = frequencies.find(codePoint);
    if (found == frequencies.end()) return false;
    const auto [base, toned] = withoutTone(reading);
    if (!toned) return false;
    const std::string marked = platform::unicode::normalize(reading, NormalizationForm::nfc);
    std::int64_t total = 0, uses = 0;
    for (const auto& [counted, count] : found->second) {
        total += count;
        const auto [countedBase, countedToned] = withoutTone(counted);
        if (counted == marked || (!countedToned && countedBase == base)) uses += count;
    }
    return total > 0 && uses * 10 < total;
}

MandarinPinyinConverter::Phrases MandarinPinyinConverter::commonPhrases(const Phrases& phrases,
                                                                        const Frequencies& frequencies,
                                                                        const std::set<std::string>& words) {
    Phrases kept;
    for (const auto& [text, readings] : phrases) {
        const auto characters = platform::unicode::graphemes(text);
        bool rare = false;
        if (characters.size() == readings.size() && !words.contains(text)) {
            for (std::size_t k = 0; k < readings.size() && !rare; ++k) {
                std::size_t position = 0;
                rare = isRareReading(platform::unicode::decodeNext(characters[k], position), readings[k], frequencies);
            }
        }
        if (!rare) kept.emplace(text, readings);
    }
    return kept;
}

std::string MandarinPinyinConverter::encodedSingles(const Singles& singles) {
    std::string out;
    for (const auto& [codePoint, readings] : singles) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((codePoint >> (8 * i)) & 0xFF);
        appendReadings(out, readings);
    }
    return out;
}

std::string MandarinPinyinConverter::encodedPhrases(const Phrases& phrases) {
    std::string out;
    for (const auto& [text, readings] : phrases) {
        if (text.size() > 0xFFFF) continue;
        out += static_cast<char>(text.size() & 0xFF);
        out += static_cast<char>(text.size() >> 8);
        out += text;
        appendReadings(out, readings);
    }
    return out;
}

}  // namespace kestrune::tts
