#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_context_readings.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_counter_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_latin_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_on_readings.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/address_dots.hpp"
#include "kestrune/tts/shared/area_and_volume_units.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

using namespace phoneme_text;
using Table = std::unordered_map<std::string, std::string>;

const Table& kanaTable() {
    static const Table table = {
        // the regular grid
        {"あ", "a"}, {"い", "i"}, {"う", "ɯ"}, {"え", "e"}, {"お", "o"},
        {"ぁ", "a"}, {"ぃ", "i"}, {"ぅ", "ɯ"}, {"ぇ", "e"}, {"ぉ", "o"},
        {"か", "ka"}, {"き", "kʲi"}, {"く", "kɯ"}, {"け", "ke"}, {"こ", "ko"},
        {"が", "ɡa"}, {"ぎ", "ɡʲi"}, {"ぐ", "ɡɯ"}, {"げ", "ɡe"}, {"ご", "ɡo"},
        {"さ", "sa"}, {"し", "ɕi"}, {"す", "sɨ"}, {"せ", "se"}, {"そ", "so"},
        {"ざ", "ʣa"}, {"じ", "ʥi"}, {"ず", "zɨ"}, {"ぜ", "ʣe"}, {"ぞ", "ʣo"},
        {"た", "ta"}, {"ち", "ʨi"}, {"つ", "ʦɨ"}, {"て", "te"}, {"と", "to"},
        {"だ", "da"}, {"ぢ", "ʥi"}, {"づ", "zɨ"}, {"で", "de"}, {"ど", "do"},
        {"な", "na"}, {"に", "ɲi"}, {"ぬ", "nɯ"}, {"ね", "ne"}, {"の", "no"},
        {"は", "ha"}, {"ひ", "çi"}, {"ふ", "ɸɯ"}, {"へ", "he"}, {"ほ", "ho"},
        {"ば", "ba"}, {"び", "bʲi"}, {"ぶ", "bɯ"}, {"べ", "be"}, {"ぼ", "bo"},
        {"ぱ", "pa"}, {"ぴ", "pʲi"}, {"ぷ", "pɯ"}, {"ぺ", "pe"}, {"ぽ", "po"},
        {"ま", "ma"}, {"み", "mʲi"}, {"む", "mɯ"}, {"め", "me"}, {"も", "mo"},
        {"ら", "ɾa"}, {"り", "ɾʲi"}, {"る", "ɾɯ"}, {"れ", "ɾe"}, {"ろ", "ɾo"},
        // y and w rows, rare kana
        {"や", "ja"}, {"ゃ", "ja"}, {"ゆ", "jɯ"}, {"ゅ", "jɯ"}, {"よ", "jo"}, {"ょ", "jo"},
        {"わ", "βa"}, {"ゎ", "βa"}, {"ゐ", "i"}, {"ゑ", "e"}, {"を", "o"}, {"ゔ", "vɯ"},
        {"ゕ", "ka"}, {"ゖ", "ke"}, {"ヷ", "va"}, {"ヸ", "vʲi"}, {"ヹ", "ve"}, {"ヺ", "vo"},
        // two-kana keys
        {"いぇ", "je"}, {"うぃ", "βi"}, {"うぇ", "βe"}, {"うぉ", "βo"},
        {"きぇ", "kʲe"}, {"きゃ", "kʲa"}, {"きゅ", "kʲɨ"}, {"きょ", "kʲo"},
        {"ぎゃ", "ɡʲa"}, {"ぎゅ", "ɡʲɨ"}, {"ぎょ", "ɡʲo"},
        {"くぁ", "kᵝa"}, {"くぃ", "kᵝi"}, {"くぇ", "kᵝe"}, {"くぉ", "kᵝo"},
        {"ぐぁ", "ɡᵝa"}, {"ぐぃ", "ɡᵝi"}, {"ぐぇ", "ɡᵝe"}, {"ぐぉ", "ɡᵝo"},
        {"しぇ", "ɕe"}, {"しゃ", "ɕa"}, {"しゅ", "ɕɨ"}, {"しょ", "ɕo"},
        {"じぇ", "ʥe"}, {"じゃ", "ʥa"}, {"じゅ", "ʥɨ"}, {"じょ", "ʥo"},
        {"ちぇ", "ʨe"}, {"ちゃ", "ʨa"}, {"ちゅ", "ʨɨ"}, {"ちょ", "ʨo"},
        {"ぢゃ", "ʥa"}, {"ぢゅ", "ʥɨ"}, {"ぢょ", "ʥo"},
        {"つぁ", "ʦa"}, {"つぃ", "ʦʲi"}, {"つぇ", "ʦe"}, {"つぉ", "ʦo"},
        {"てぃ", "tʲi"}, {"てゅ", "tʲɨ"}, {"でぃ", "dʲi"}, {"でゅ", "dʲɨ"}, {"とぅ", "tɯ"}, {"どぅ", "dɯ"},
        {"にぇ", "ɲe"}, {"にゃ", "ɲa"}, {"にゅ", "ɲɨ"}, {"にょ", "ɲo"},
        {"ひぇ", "çe"}, {"ひゃ", "ça"}, {"ひゅ", "çɨ"}, {"ひょ", "ço"},
        {"びゃ", "bʲa"}, {"びゅ", "bʲɨ"}, {"びょ", "bʲo"},
        {"ぴゃ", "pʲa"}, {"ぴゅ", "pʲɨ"}, {"ぴょ", "pʲo"},
        {"ふぁ", "ɸa"}, {"ふぃ", "ɸʲi"}, {"ふぇ", "ɸe"}, {"ふぉ", "ɸo"}, {"ふゅ", "ɸʲɨ"}, {"ふょ", "ɸʲo"},
        {"みゃ", "mʲa"}, {"みゅ", "mʲɨ"}, {"みょ", "mʲo"},
        {"りゃ", "ɾʲa"}, {"りゅ", "ɾʲɨ"}, {"りょ", "ɾʲo"},
        {"ゔぁ", "va"}, {"ゔぃ", "vʲi"}, {"ゔぇ", "ve"}, {"ゔぉ", "vo"}, {"ゔゅ", "bʲɨ"}, {"ゔょ", "bʲo"},
        // punctuation
        {"。", "."}, {"、", ","}, {"，", ","}, {"？", "?"}, {"！", "!"},
        {"「", "“"}, {"『", "“"}, {"«", "“"}, {"」", "”"}, {"』", "”"}, {"»", "”"},
        {"：", ":"}, {"；", ";"}, {"（", "("}, {"《", "("}, {"）", ")"}, {"》", ")"},
        {"【", "["}, {"】", "]"}, {"・", " "}, {"～", "—"}, {"〜", "—"}, {"—", "—"},
        // combining sound marks
        {"\u3099", ""}, {"\u309A", ""},
    };
    return table;
}

bool isSutegana(std::string_view c) {
    for (const std::string_view small : {"ゃ", "ゅ", "ょ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ"})
        if (c == small) return true;
    return false;
}

std::optional<std::string> readingOf(std::string_view key) {
    const auto found = kanaTable().find(std::string(key));
    return found == kanaTable().end() ? std::nullopt : std::optional(found->second);
}

bool isAsciiCharacter(std::string_view character) { return platform::unicode::isAscii(character); }

std::string katakanaExtension(std::string_view character) {
    static const Table table = {
        {"ㇰ", "ク"}, {"ㇱ", "シ"}, {"ㇲ", "ス"}, {"ㇳ", "ト"}, {"ㇴ", "ヌ"}, {"ㇵ", "ハ"}, {"ㇶ", "ヒ"}, {"ㇷ", "フ"},
        {"ㇸ", "ヘ"}, {"ㇹ", "ホ"}, {"ㇺ", "ム"}, {"ㇻ", "ラ"}, {"ㇼ", "リ"}, {"ㇽ", "ル"}, {"ㇾ", "レ"}, {"ㇿ", "ロ"},
    };
    const auto found = table.find(std::string(character));
    return found == table.end() ? std::string(character) : found->second;
}

bool isDecimalScalar(char32_t scalar) {
    // Numeric_Type=Decimal is exactly the general category Nd.
    return platform::unicode::generalCategory(scalar) == platform::unicode::GeneralCategory::Nd;
}

bool isNumeralWord(const JapaneseRomanizer::Word& word) {
    const auto numerals = phoneme_text::characters(word.surface);
    return !numerals.empty() && std::all_of(numerals.begin(), numerals.end(), [](const std::string& c) {
        return JapaneseNumberReader::isKanjiNumeral(c);
    });
}

std::string nfkc(std::string_view text) {
    return platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfkc);
}

}  // namespace

std::string JapaneseRomanizer::onReading(std::string_view surface, std::string_view next, const std::vector<std::string_view>& given) {
    // Kana after the kanji that are not a particle or the copula make them a verb's stem (読出す,
    // 壊われる), said with its native reading, which no table here gives.
    static const std::vector<std::string_view> particles = {"の", "を", "が", "は", "に", "で", "と", "も", "や", "へ",
                                                            "か", "から", "まで", "より", "だ", "です", "な", "、", "。",
                                                            "する", "した", "して", "します"};
    const std::u32string following = scalars(next);
    const bool stemBefore =
        !following.empty() &&
        ((ideographic_pieces::isHiragana(following.front()) &&
          std::find(particles.begin(), particles.end(), next) == particles.end()) ||
         (ideographic_pieces::isHan(following.front()) && ideographic_pieces::isHiragana(following.back())));
    if (stemBefore) return "";
    std::u32string reading;
    std::size_t index = 0;
    for (const char32_t kanji : scalars(surface)) {
        const std::string_view chosen = index < given.size() && !given[index].empty() ? given[index] : JapaneseOnReadings::of(kanji);
        ++index;
        const std::u32string on = scalars(chosen);
        if (on.empty()) return "";
        // A final ツ before a voiceless sound, or ク or キ before a k, is the glottal stop (雑誌 ザッシ,
        // 学校 ガッコウ); an h after it is a p (発表 ハッピョウ).
        if (!reading.empty()) {
            const char32_t last = reading.back();
            constexpr std::u32string_view kRow = U"カキクケコ", voiceless = U"カキクケコサシスセソタチツテトハヒフヘホ";
            const bool beforeK = kRow.find(on.front()) != std::u32string_view::npos;
            if ((last == U'ツ' && voiceless.find(on.front()) != std::u32string_view::npos) ||
                ((last == U'ク' || last == U'キ') && beforeK)) {
                reading.back() = U'ッ';
                const auto h = std::u32string_view(U"ハヒフヘホ").find(on.front());
                if (last == U'ツ' && h != std::u32string_view::npos) reading += U"パピプペポ"[h];
                else reading += on.front();
                reading += on.substr(1);
                continue;
            }
        }
        reading += on;
    }
    return utf8(reading);
}

JapaneseRomanizer::WordSet::WordSet(std::initializer_list<std::string> words) {
    for (const auto& word : words) insert(word);
}

void JapaneseRomanizer::WordSet::insert(std::string word) {
    longest_ = std::max(longest_, word.size());
    words_.insert(std::move(word));
}

bool JapaneseRomanizer::isDecimalDigit(std::string_view character) {
    const auto s = scalars(character);
    return s.size() == 1 && isDecimalScalar(s[0]);
}

std::string JapaneseRomanizer::katakanaToHiragana(std::string_view text) {
    std::u32string out = scalars(text);
    for (char32_t& scalar : out)
        if (scalar >= 0x30A1 && scalar <= 0x30F6) scalar -= 0x60;
    return utf8(out);
}

std::string JapaneseRomanizer::foldingHalfWidthForms(std::string_view text) {
    const std::u32string in = scalars(text);
    std::string out;
    std::u32string pending;
    const auto flush = [&] {
        if (!pending.empty()) out += nfkc(utf8(pending));
        pending.clear();
    };
    for (std::size_t k = 0; k < in.size(); ++k) {
        if (in[k] >= 0xFF61 && in[k] <= 0xFF9F) {
            pending.push_back(in[k]);
        } else if (in[k] == 0xFF5E && k + 1 < in.size() && isDecimalScalar(in[k + 1])) {
            flush();
            platform::unicode::appendUtf8(out, 0x301C);
        } else {
            flush();
            platform::unicode::appendUtf8(out, in[k]);
        }
    }
    flush();
    return out;
}

namespace {

// A blank between two kanji (a list of colours, 黄 紫 赤 金) as an ideographic space, which the
// normalizer keeps: it drops the blank, and the tokenizer read the words across it as one
// (赤金 あかがね, copper).
std::string keepingBlanksBetweenKanji(std::string text) {
    for (std::size_t at = text.find_first_of(" \t"); at != std::string::npos; at = text.find_first_of(" \t", at + 1)) {
        if (at == 0) continue;
        std::size_t before = at - 1;
        while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
        const std::size_t end = text.find_first_not_of(" \t", at);
        if (end == std::string::npos) break;
        std::size_t after = end;
        if (!ideographic_pieces::isHan(platform::unicode::decodeNext(text, before)) ||
            !ideographic_pieces::isHan(platform::unicode::decodeNext(text, after)))
            continue;
        text.replace(at, end - at, "\u3000");
    }
    return text;
}

}  // namespace

std::string JapaneseRomanizer::beforeNormalizing(std::string_view text) {
    // The normalizer reads ×, ÷ and a minus between numbers itself (かける, わる, ひく).
    static constexpr phoneme_text::MathSignWords signs{.root = "ルート", .plusMinus = "プラスマイナス", .times = {},
                                                       .dividedBy = {}, .minus = {}, .negative = "マイナス",
                                                       .approximately = "ニアリーイコール"};
    std::string folded = foldingHalfWidthForms(text);
    if (folded.find('/') != std::string::npos) folded = phoneme_text::versionsAfterName(folded);
    folded = sayingAddressDots(sayingAreaAndVolumeUnits(folded, AreaAndVolumeWords::japanese()), "ドット");
    std::string out = keepingBlanksBetweenKanji(phoneme_text::sayingMathSigns(folded, signs));
    // Only digits tell ten minutes from enough: once the normalizer has written 十分, a label (10分)
    // or a choice of intervals (10 分ごと) reads as the adjective. Written in place (一〇), as the
    // normalizer leaves it, ten is still a count before its counter, and still a number before
    // anything else (10分の1, 10分割).
    // The small ヶ of a counter (%dヶ月, %dヵ所) right after a format's letter would join the
    // field's katakana as one word: a blank parts them. Only a text with a field is looked at: the
    // search for a kana's bytes is slow in Japanese text.
    if (out.find('%') != std::string::npos)
        for (const std::string_view small : {std::string_view("ヶ"), std::string_view("ヵ")})
            for (std::size_t at = out.find(small); at != std::string::npos; at = out.find(small, at + small.size()))
                if (at > 0 && std::isalpha(static_cast<unsigned char>(out[at - 1])) != 0) out.insert(at++, " ");
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    constexpr std::string_view minutes = "分";
    for (std::size_t at = out.find("10"); at != std::string::npos; at = out.find("10", at + 1)) {
        if (at > 0 && (isDigit(out[at - 1]) || out[at - 1] == '.' || out[at - 1] == ',')) continue;
        std::size_t end = at + 2;
        while (end < out.size() && (out[end] == ' ' || out[end] == '\t')) ++end;
        if (std::string_view(out).substr(end, minutes.size()) == minutes) out.replace(at, end - at, "一〇");
    }
    return out;
}

std::string JapaneseRomanizer::normalize(std::string_view text, const WordSet* words,
                                         const JapaneseLatinReader::EnglishPronunciation& english) {
    const auto chars = characters(text);
    std::string prepared;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if ((chars[k] == "〜" || chars[k] == "～") && k + 1 < chars.size() && isDecimalDigit(chars[k + 1]))
            prepared += "から";
        else
            prepared += katakanaExtension(chars[k]);
    }
    // Digits become kanji numerals, as the text normalizer writes them, so a number is read the
    // same whichever of the two ran first: 1,000 as 千, a decimal point as 点.
    const auto japaneseWord = [&](std::string_view hiragana) { return words->contains(hiragana); };
    const auto folded = characters(JapaneseLatinReader::inKana(
        nfkc(prepared), words ? std::function<bool(std::string_view)>(japaneseWord) : std::function<bool(std::string_view)>(), english));
    const auto isDigit = [&](std::size_t k) {
        return k < folded.size() && folded[k].size() == 1 && folded[k][0] >= '0' && folded[k][0] <= '9';
    };
    std::string out;
    std::string run;
    for (std::size_t k = 0; k < folded.size(); ++k) {
        if (isDigit(k)) {
            run += folded[k];
            continue;
        }
        const bool grouping = folded[k] == "," && !run.empty() && isDigit(k + 1) && isDigit(k + 2) &&
                              isDigit(k + 3) && !isDigit(k + 4);
        if (grouping) continue;
        if (!run.empty()) out += JapaneseNumberReader::kanjiNumerals(run);
        out += folded[k] == "." && !run.empty() && isDigit(k + 1) ? "点" : folded[k];
        run.clear();
    }
    if (!run.empty()) out += JapaneseNumberReader::kanjiNumerals(run);
    return out;
}

std::vector<JapaneseRomanizer::Word> JapaneseRomanizer::readingNumbers(const std::vector<Word>& words) {
    struct Run {
        std::size_t begin, end;
        std::string text;
        bool digitByDigit = false;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < words.size();) {
        if (!isNumeralWord(words[i])) {
            ++i;
            continue;
        }
        Run run{i, i, ""};
        while (run.end < words.size() && isNumeralWord(words[run.end])) run.text += words[run.end++].surface;
        i = run.end;
        runs.push_back(std::move(run));
    }
    // Digits written in place are read one by one when they begin with 〇, which no number does,
    // or when a separator joins them to more such digits: a telephone number as the text
    // normalizer writes it (〇三、一二三四、五六七八).
    const auto inPlace = [](const Run& run) { return JapaneseNumberReader::placeDigits(run.text).has_value(); };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (inPlace(runs[r]) && runs[r].text.starts_with("〇") && runs[r].text != "〇") runs[r].digitByDigit = true;
    }
    static const std::vector<std::string_view> separators = {"、", "-", "‐", "－", "―", "−", "ー"};
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        const bool joined = runs[r + 1].begin == runs[r].end + 1 &&
                            std::find(separators.begin(), separators.end(), words[runs[r].end].surface) != separators.end();
        if (joined && inPlace(runs[r]) && inPlace(runs[r + 1])) runs[r].digitByDigit = runs[r + 1].digitByDigit = true;
    }

    std::vector<Word> out;
    std::size_t next = 0;
    for (const auto& run : runs) {
        out.insert(out.end(), words.begin() + static_cast<std::ptrdiff_t>(next),
                   words.begin() + static_cast<std::ptrdiff_t>(run.begin));
        next = run.end;
        std::string reading;
        if (run.digitByDigit) {
            reading = JapaneseNumberReader::digitByDigit(*JapaneseNumberReader::placeDigits(run.text));
        } else if (const auto digits = JapaneseNumberReader::kanjiDigits(run.text)) {
            reading = JapaneseNumberReader::hiragana(*digits);
        } else {
            out.insert(out.end(), words.begin() + static_cast<std::ptrdiff_t>(run.begin),
                       words.begin() + static_cast<std::ptrdiff_t>(run.end));
            continue;
        }
        out.push_back({run.text, JapaneseCounterReader::withLongVowelMarks(katakanaToHiragana(reading)), hiraganaType});
    }
    out.insert(out.end(), words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
    return out;
}

// 行 on its own is a line of text (ぎょう): the dictionary's くだり (a passage) and こう are
// literary, and ゆき (bound for) takes a place before it (最上行, which the dictionary reads as the
// name 最上). So are the lines in 各行, 数行 and 全行, which it reads with こう; and 空 before it
// is empty (空行 くうぎょう), not the sky.
namespace {

std::optional<std::string> lineReading(const std::vector<JapaneseRomanizer::Word>& words, std::size_t k) {
    static constexpr std::pair<std::string_view, std::string_view> before[] = {
        {"各", "かく"}, {"数", "すー"}, {"全", "ぜん"}, {"空", "くー"}};
    // Only words that end in 行, and 空 before one, are looked at further.
    const std::string_view surface = words[k].surface, hira = words[k].hira;
    if (surface == "空" && k + 1 < words.size() && words[k + 1].surface == "行") return "くー";
    if (!surface.ends_with("行")) return std::nullopt;
    const bool literary = hira.ends_with("こう") || hira.ends_with("こー");
    if (surface == "行" && (hira == "くだり" || hira == "ゆき" || literary)) return "ぎょー";
    if (!literary || surface.size() != 2 * std::string_view("行").size()) return std::nullopt;
    for (const auto& [head, reading] : before)
        if (surface.starts_with(head)) return std::string(reading) + "ぎょー";
    return std::nullopt;
}

constexpr std::string_view percentWord = "パーセント";

// Whether words[at] ends in a kanji numeral.
bool endsInKanjiNumeral(const std::vector<JapaneseRomanizer::Word>& words, std::size_t at) {
    return !words[at].surface.empty() && JapaneseNumberReader::isKanjiNumeral(characters(words[at].surface).back());
}

// Whether words[k] is the number of a numbered argument (%1 人, %2 個): its sign begins no
// percentage, there being no number before it, and no point follows (%1.4f is a width and a
// precision, its 一点四 a number).
bool numberedArgument(const std::vector<JapaneseRomanizer::Word>& words, std::size_t k) {
    if (k == 0 || std::string_view(words[k - 1].surface) != percentWord || words[k].surface.empty()) return false;
    if (k + 1 < words.size() && (words[k + 1].surface.starts_with(".") || words[k + 1].surface.starts_with("点"))) return false;
    const auto inside = characters(words[k].surface);
    return std::all_of(inside.begin(), inside.end(), [](const std::string& c) { return JapaneseNumberReader::isKanjiNumeral(c); }) &&
           !(k >= 2 && endsInKanjiNumeral(words, k - 2));
}

// Whether words[k] ends a format's count, in kana as the Latin reader wrote it: an integer's
// conversion (%d, %ld, %1$d), a numbered field ({0}) or a named one ({ $count }).
bool countPlaceholder(const std::vector<JapaneseRomanizer::Word>& words, std::size_t k) {
    const std::string_view surface = words[k].surface;
    if (surface == ")") return k >= 2 && words[k - 2].surface == "(";
    if (surface.starts_with("(") && surface.ends_with(")") && surface.size() > 2) {
        const auto inside = characters(surface.substr(1, surface.size() - 2));
        return std::all_of(inside.begin(), inside.end(), [](const std::string& c) { return JapaneseNumberReader::isKanjiNumeral(c); });
    }
    constexpr std::string_view percent = percentWord;
    if (numberedArgument(words, k)) return true;
    const bool integer = surface.ends_with("ディー") || surface.ends_with("アイ") || surface.ends_with("ユー");
    const auto numeralAt = [&](std::size_t at) { return endsInKanjiNumeral(words, at); };
    // A real number's with its precision (%.1f 日, %.2f 秒), a count too; the tokenizer joins a
    // zero to the point before it among signs (%.0f 人).
    if (surface == "エフ")
        return (k >= 3 && numeralAt(k - 1) && words[k - 2].surface == "." && words[k - 3].surface == percent) ||
               (k >= 2 && words[k - 1].surface == ".〇" && words[k - 2].surface == percent);
    // A numbered one (%1$d) or one that groups its digits (%'d).
    return integer && ((surface.starts_with(percent) && surface.size() > percent.size()) ||
                       (k >= 2 && words[k - 2].surface == percent && (numeralAt(k - 1) || words[k - 1].surface == "'")));
}

}  // namespace

std::vector<JapaneseRomanizer::Word> JapaneseRomanizer::readingCounters(const std::vector<Word>& given) {
    // The dictionary's word 分の, of a fraction, after a number and before no number is the
    // minutes and の (三分の距離 さんぷん の).
    std::vector<Word> words;
    for (std::size_t k = 0; k < given.size(); ++k) {
        const auto endsInNumeral = [&](std::size_t at) {
            return at < given.size() && !given[at].surface.empty() &&
                   JapaneseNumberReader::isKanjiNumeral(characters(given[at].surface).back());
        };
        // Looked at only for 分の: splitting every word into characters cost more than the rest.
        const auto numeralNext = [&] {
            return k + 1 < given.size() && !given[k + 1].surface.empty() &&
                   JapaneseNumberReader::isKanjiNumeral(characters(given[k + 1].surface).front());
        };
        // A percentage that the dictionary joins to the word after it (20%オフ) is a counter of its own.
        const std::string_view surface = given[k].surface, reading = given[k].hira;
        const std::string_view percent = surface.starts_with("%") ? "%" : surface.starts_with("パーセント") ? "パーセント" : "";
        if (const auto line = lineReading(given, k)) {
            words.push_back({given[k].surface, *line, given[k].charType});
        } else if (k > 0 && surface != "月" && countPlaceholder(given, k - 1) && JapaneseCounterReader::isCounter(surface)) {
            // A count the program fills in (%d 通, {0} 人): the counter as after a number (つう, にん).
            // Not 月, which a format's description reads as the month (%d 月の日にち). The blank's
            // number is no word of the dictionary's with the counter (%1 人 is not 一人).
            words.back().counter = true;
            words.push_back({given[k].surface, *JapaneseCounterReader::plainReading(surface), given[k].charType, true});
        } else if (given[k].surface == "分の" && k > 0 && endsInNumeral(k - 1) && !numeralNext()) {
            words.push_back({"分", "ぶん", given[k].charType, true});
            words.push_back({"の", "の", given[k].charType});
        } else if (surface.ends_with("間") && reading.ends_with("かん") && k > 0 &&
                   JapaneseCounterReader::isCounter(surface.substr(0, surface.size() - std::string_view("間").size())) &&
                   endsInNumeral(k - 1)) {
            // A span the dictionary joins to its counter (分間, 秒間): the counter read with the
            // number before it, as 分 alone is (三分間 さんぷんかん, 十分間 じゅっぷんかん).
            const std::size_t counterSize = surface.size() - std::string_view("間").size();
            words.push_back({std::string(surface.substr(0, counterSize)),
                             std::string(reading.substr(0, reading.size() - std::string_view("かん").size())), given[k].charType, true});
            words.push_back({"間", "かん", given[k].charType});
        } else if (!percent.empty() && surface.size() > percent.size() && k > 0 && endsInNumeral(k - 1) &&
                   reading.starts_with("ぱーせんと") && reading.size() > std::string_view("ぱーせんと").size()) {
            words.push_back({std::string(percent), "ぱーせんと", given[k].charType});
            words.push_back({std::string(surface.substr(percent.size())), std::string(reading.substr(std::string_view("ぱーせんと").size())),
                             given[k].charType});
        } else {
            words.push_back(given[k]);
        }
    }
    const auto startsWith = [&](std::size_t k, std::initializer_list<std::string_view> starts) {
        return k < words.size() && std::any_of(starts.begin(), starts.end(), [&](std::string_view start) {
                   return words[k].surface.starts_with(start);
               });
    };
    const auto endsWith = [&](std::size_t k, std::initializer_list<std::string_view> ends) {
        return k < words.size() && std::any_of(ends.begin(), ends.end(), [&](std::string_view end) {
                   return phoneme_text::endsWith(words[k].surface, end);
               });
    };
    const auto isNumeral = [](std::string_view character) { return JapaneseNumberReader::isKanjiNumeral(character); };
    const auto startsWithNumeral = [&](std::size_t k) {
        return k < words.size() && !words[k].surface.empty() && isNumeral(characters(words[k].surface).front());
    };

    // Walking, running or riding just before: 歩いて, 走って, 車で, バスで, 電車で.
    const auto byWayOfTravel = [&](std::size_t k) {
        if (k < 2) return false;
        return (words[k - 1].surface == "て" && endsWith(k - 2, {"歩い", "走っ"})) ||
               (words[k - 1].surface == "で" &&
                endsWith(k - 2, {"車", "バス", "タクシー", "地下鉄", "新幹線", "飛行機", "船", "バイク"}));
    };
    std::vector<Word> out;
    for (std::size_t i = 0; i < words.size();) {
        const auto copy = [&] { out.push_back(words[i++]); };
        // Inside a number nothing starts, nor after 数, 何 or 幾 (数百人 is some hundreds).
        if (!startsWithNumeral(i) || endsWith(i - 1, {"数", "何", "幾"}) || numberedArgument(words, i) ||
            (i > 0 && !words[i - 1].surface.empty() && isNumeral(characters(words[i - 1].surface).back()))) {
            copy();
            continue;
        }
        // The numerals, across words, and the word (k) and byte where they end.
        std::string numerals;
        std::size_t k = i, offset = 0;
        for (bool ended = false; k < words.size() && !ended;) {
            offset = 0;
            for (const auto& character : characters(words[k].surface)) {
                if (!isNumeral(character)) {
                    ended = true;
                    break;
                }
                numerals += character;
                offset += character.size();
            }
            if (!ended) ++k;
        }
        // The counter runs from there to the end of a word: the longest the table has.
        std::string tail;
        std::size_t counterEnd = 0;  // one past its last word
        std::string counter;
        for (std::size_t m = k; m < words.size() && m < k + 3; ++m) {
            tail += m == k ? words[m].surface.substr(offset) : words[m].surface;
            if (JapaneseCounterReader::isCounter(tail)) {
                counter = tail;
                counterEnd = m + 1;
            }
        }
        const auto digits = JapaneseNumberReader::countDigits(numerals);
        if (counter.empty() || !digits || (counter == "足" && *digits == "1" && startsWith(counterEnd, {"先", "早", "遅"}))) {
            copy();
            continue;
        }
        std::optional<JapaneseCounterReader::Reading> reading;
        if (counter == "分" && startsWith(counterEnd, {"の"}) && startsWithNumeral(counterEnd + 1)) {
            // A fraction: 三分の一 is さんぶんのいち.
            reading = {JapaneseCounterReader::withLongVowelMarks(JapaneseNumberReader::hiragana(*digits)), "ぶん"};
        } else if (counter == "分" && numerals == "十" &&
                   !(endsWith(i - 1, {"時", "時間", "約", "あと", "残り", "毎", "各", "徒歩"}) || byWayOfTravel(i) ||
                     startsWith(counterEnd, {"間", "後", "前", "以内", "おき", "ごと", "ほど", "くらい", "ぐらい", "程",
                                             "近く", "遅れ", "待", "かか", "経", "過ぎ", "単位"}) ||
                     startsWithNumeral(counterEnd) ||  // 十分三十秒
                     (startsWith(counterEnd, {"の"}) &&
                      startsWith(counterEnd + 1, {"距離", "道のり", "所", "ところ", "場所"})))) {
            // Ten minutes only after a time, a way of travel (徒歩十分, 車で十分), before a span
            // of time or a distance, or before the seconds; else 十分 is enough.
            reading = {"じゅーぶん", ""};
        } else {
            reading = JapaneseCounterReader::reading(*digits, counter, i > 0 && endsWith(i - 1, {"月"}));
        }
        if (!reading) {
            copy();
            continue;
        }
        if (reading->counter.empty()) {
            out.push_back({numerals + counter, reading->number, hiraganaType});
        } else {
            out.push_back({numerals, reading->number, hiraganaType});
            out.push_back({counter, reading->counter, hiraganaType, true});
        }
        i = counterEnd;
        // Throughout a span of days or years: 一日中 いちにちじゅう.
        if ((counter == "日" || counter == "年") && i < words.size() && words[i].surface == "中")
            out.push_back({words[i++].surface, "じゅー", hiraganaType});
    }
    return out;
}

std::optional<std::string> JapaneseRomanizer::addDakuten(std::string_view character) {
    static const std::vector<std::string> plain = characters("かきくけこさしすせそたちつてとはひふへほ");
    static const std::vector<std::string> voiced = characters("がぎぐげござじずぜぞだぢづでどばびぶべぼ");
    const auto found = std::find(plain.begin(), plain.end(), character);
    if (found == plain.end()) return std::nullopt;
    return voiced[static_cast<std::size_t>(found - plain.begin())];
}

std::string JapaneseRomanizer::singleMapping(const std::optional<std::string>& previous, const std::string& current,
                                             const std::optional<std::string>& next) {
    const auto reading = [](const std::string& key) { return readingOf(key).value_or(""); };
    if (current == "ゝ" || current == "ヽ") return previous ? reading(*previous) : "";
    if (current == "ゞ" || current == "ヾ") {
        if (!previous) return "";
        const auto voiced = addDakuten(*previous);
        return voiced ? reading(*voiced) : "";
    }
    if (current == "々" || current == "〃") return "";
    if (previous)
        if (const auto pair = readingOf(*previous + current)) return *pair;
    if (next) {
        if (readingOf(current + *next)) return "";
        if (isSutegana(*next)) {
            if (current == "っ") return "";
            const auto own = characters(reading(current));
            std::string out;
            for (std::size_t k = 0; k + 1 < own.size(); ++k) out += own[k];
            return out + reading(*next);
        }
    }
    if (isSutegana(current)) return "";
    if (current == "ー") return "ː";
    if (current == "っ") return "ʔ";
    if (current == "ん") {
        const std::string following = next ? reading(*next) : "";
        if (following.empty()) return "ɴ";
        const std::string first = characters(following).front();
        if (first == "m" || first == "p" || first == "b") return "m";
        if (first == "k" || first == "ɡ") return "ŋ";
        if (first == "ɲ" || first == "ʨ" || first == "ʥ") return "ɲ";
        if (first == "n" || first == "t" || first == "d" || first == "ɾ" || first == "z") return "n";
        return "ɴ";
    }
    return reading(current);
}

std::string JapaneseRomanizer::romajiWord(const Word& word) {
    const auto surface = characters(word.surface);
    if (std::all_of(surface.begin(), surface.end(), isAsciiCharacter)) return word.surface;
    if (word.charType == symbolType) {
        std::string out;
        // A zero the tokenizer leaves among signs (argv[〇]) is still said, as ゼロ.
        for (const auto& character : surface) out += character == "〇" ? "ʣeɾo" : readingOf(character).value_or(character);
        return out;
    }
    if (word.charType != hiraganaType) return "";
    const auto kana = characters(word.hira);
    std::string out;
    for (std::size_t k = 0; k < kana.size(); ++k) {
        const std::optional<std::string> previous = k > 0 ? std::optional(kana[k - 1]) : std::nullopt;
        const std::optional<std::string> next = k + 1 < kana.size() ? std::optional(kana[k + 1]) : std::nullopt;
        out += singleMapping(previous, kana[k], next);
    }
    return out;
}

std::vector<JapaneseRomanizer::Token> JapaneseRomanizer::romajiTokens(const std::vector<Word>& words,
                                                                      const WordSet& dictionaryWords,
                                                                      const std::stop_token& stop) {
    // Where each run of one category ends, found once from the back.
    std::vector<std::size_t> runEnd(words.size());
    for (std::size_t k = words.size(); k-- > 0;)
        runEnd[k] = k + 1 < words.size() && words[k + 1].charType == words[k].charType ? runEnd[k + 1] : k + 1;
    std::vector<Word> merged;
    for (std::size_t i = 0; i < words.size();) {
        throwIfStopRequested(stop);
        // Candidates grow a word at a time and stop past the longest dictionary word, so each
        // start tries a bounded number of them however long the run is.
        std::size_t groupEnd = i + 1;
        std::string candidate = words[i].surface;
        for (std::size_t end = i + 1; end < runEnd[i] && !dictionaryWords.empty() && !words[end - 1].counter; ++end) {
            candidate += words[end].surface;
            if (candidate.size() > dictionaryWords.longestByteCount()) break;
            if (dictionaryWords.contains(candidate)) groupEnd = end + 1;
        }
        Word group{"", "", words[i].charType};
        for (std::size_t k = i; k < groupEnd; ++k) {
            group.surface += words[k].surface;
            group.hira += words[k].hira;
        }
        i = groupEnd;
        // A small ゃ, ゅ or ょ that the tokenizer leaves at the start of a word (きょ of romaji
        // Tokyo cut as とき and ょ) belongs to the kana before it.
        if (!merged.empty() && group.charType == hiraganaType && merged.back().charType == hiraganaType &&
            !group.hira.empty() && isSutegana(characters(group.hira).front())) {
            merged.back().surface += group.surface;
            merged.back().hira += group.hira;
            continue;
        }
        merged.push_back(std::move(group));
    }

    std::vector<Token> tokens;
    for (const auto& word : merged) {
        const std::string r = romajiWord(word);
        const bool opening = word.surface == "「" || word.surface == "『" || word.surface == "«" || r == "(" || r == "[";
        const bool closing = word.surface == "」" || word.surface == "』" || word.surface == "»" || r == "]" ||
                             r == ")" || r == "." || r == "," || r == "?" || r == "!" || r == ":";
        if (opening) {
            if (!tokens.empty()) tokens.back().space = true;
            tokens.push_back({r, false});
        } else if (closing) {
            if (!tokens.empty()) tokens.back().space = false;
            tokens.push_back({r, true});
        } else {
            tokens.push_back({r, r != " "});
        }
    }
    for (auto& token : tokens) {
        std::string cleaned;
        for (const auto& character : characters(token.surface))
            if (character != "っ") cleaned += character;
        token.surface = std::move(cleaned);
    }
    return tokens;
}

std::string JapaneseRomanizer::removingSpacesAroundGlottalStop(std::string_view text) {
    const auto chars = characters(text);
    std::string out;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (chars[k] != " ") {
            out += chars[k];
            continue;
        }
        const std::optional<std::string> p = k > 0 ? std::optional(chars[k - 1]) : std::nullopt;
        const std::optional<std::string> n = k + 1 < chars.size() ? std::optional(chars[k + 1]) : std::nullopt;
        bool keep = true;
        if (n == "ʔ") {
            static const std::vector<std::string> phraseEnds = {"!", ",", ".", ":", ";", "?", "»", "—", "…", "”", "\""};
            keep = !p || std::find(phraseEnds.begin(), phraseEnds.end(), *p) != phraseEnds.end();
        } else if (p == "ʔ") {
            keep = n == "\"" || n == "«" || n == "“";
        }
        if (keep) out += chars[k];
    }
    return out;
}

std::string JapaneseRomanizer::phonemize(std::string_view text, const JapaneseTokenizer& tokenizer,
                                         const WordSet& words, const std::stop_token& stop,
                                         const JapaneseLatinReader::EnglishPronunciation& english) {
    if (text.empty()) return "";
    std::vector<Word> romanizerWords;
    const auto tokens = tokenizer.tokenize(normalize(text, words.empty() ? nullptr : &words, english), stop);
    const auto oneKanji = [&](std::size_t at) {
        return at < tokens.size() && tokens[at].charType == kanjiType && !tokens[at].isUnknown &&
               tokens[at].surface.size() == std::string_view("経").size();
    };
    // Two words of one kanji each that the dictionary does not join, one of them said with a
    // native reading, are one Sino-Japanese compound the dictionary lacks where the kanji call for
    // it: a Sino-Japanese suffix after the first (赤経 せっけい, not あかけい; 至点 してん; 赤緯 せきい,
    // not あかぬき), or kanji that the dictionary's words of two almost always read so in these
    // places (光跡 こうせき, not ひかりあと; 強拍 きょうはく), where kanji that native words share keep
    // theirs (外枠, 右上, 丸印). A Sino-Japanese reading the pair was given stays (正射 せいしゃ); a
    // first kanji takes the reading words starting with it use (色度 しきど). Not where a
    // neighbour decides a reading, nor after the question's 何 (何度 なんど); a suffix not beside
    // other kanji, the rest not beside another word of one kanji or after the kanji of a word
    // ending in kana (添え字左), which could part them otherwise.
    const auto sinoCompound = [&](std::size_t k) -> std::optional<std::string> {
        const auto kanji = [&](std::size_t at) { return at < tokens.size() && tokens[at].charType == kanjiType; };
        // The suffixes of Sino-Japanese terms; 線, 段 or 色 also follow a native word (縦線, 組段).
        static constexpr std::u32string_view suffixes = U"点価経緯度域界性率量系素式部譜";
        if (!oneKanji(k) || !oneKanji(k + 1) || tokens[k].surface == "何") return std::nullopt;
        const auto spoken = [&](std::size_t at) -> std::string_view {
            return !tokens[at].pron.empty() ? tokens[at].pron : tokens[at].kana;
        };
        const auto scalar = [&](std::size_t at) { return scalars(tokens[at].surface).front(); };
        const JapaneseOnReadings::Entry *first = JapaneseOnReadings::find(scalar(k)), *second = JapaneseOnReadings::find(scalar(k + 1));
        if (first == nullptr || second == nullptr) return std::nullopt;
        // Native: not a Sino-Japanese reading the table knows, nor, first, shaped like one: two
        // sounds the second of which ends a Sino-Japanese syllable (仏 フツ, which the table lacks).
        // Second, such a shape is as often native (幹 ミキ, 枠 ワク).
        const auto native = [&](std::size_t at) {
            if (JapaneseOnReadings::isSino(scalar(at), spoken(at))) return false;
            const std::vector<std::string> sounds = phoneme_text::characters(spoken(at));
            return at != k || !(sounds.size() == 2 && std::string_view("イウーンツチキク").find(sounds[1]) != std::string_view::npos);
        };
        const std::string_view kana = tokens[k].kana.empty() ? tokens[k].pron : tokens[k].kana,
                               nextKana = tokens[k + 1].kana.empty() ? tokens[k + 1].pron : tokens[k + 1].kana;
        const bool suffix = suffixes.find(scalar(k + 1)) != std::u32string_view::npos;
        constexpr int sinoShare = 60, sinoBoth = 55 * 100;
        const bool sinoKanji = first->sinoFirst >= sinoShare && second->sinoLast >= sinoShare &&
                               first->sinoFirst * second->sinoLast >= sinoBoth && !(k > 0 && oneKanji(k - 1));
        if (!suffix && !sinoKanji) return std::nullopt;  // most pairs, before their readings are looked at
        // A Sino-Japanese suffix of one kanji may follow the pair (色度図, 花式図).
        const bool suffixAfter = oneKanji(k + 2) && JapaneseOnReadings::isSino(scalar(k + 2), spoken(k + 2));
        const bool alone = !(k > 0 && kanji(k - 1)) && (!kanji(k + 2) || suffixAfter);
        std::vector<std::string_view> readings;
        if (suffix && alone && kana != first->reading && nextKana == second->reading) {
            readings = {first->leading};  // the suffix as the table reads it, the first not so
        } else if (suffix && alone && native(k) && !JapaneseOnReadings::isSino(scalar(k + 1), spoken(k + 1))) {
            readings = {first->leading};  // the suffix given a native reading too (緯 ぬき)
        } else {
            const bool afterKanaWord = k > 0 && kanji(k - 1) && !ideographic_pieces::isHan(scalars(tokens[k - 1].surface).back());
            const bool firstNative = native(k), secondNative = native(k + 1);
            if (!sinoKanji || !(firstNative || secondNative) || afterKanaWord || (oneKanji(k + 2) && !suffixAfter)) return std::nullopt;
            readings = {firstNative ? std::string_view(first->leading) : spoken(k), secondNative ? "" : spoken(k + 1)};
        }
        if (JapaneseContextReadings::reading(tokens, k) || JapaneseContextReadings::reading(tokens, k + 1)) return std::nullopt;
        const std::string on =
            onReading(tokens[k].surface + tokens[k + 1].surface, k + 2 < tokens.size() ? tokens[k + 2].surface : "", readings);
        return on.empty() ? std::nullopt : std::optional<std::string>(on);
    };
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const auto& word = tokens[k];
        if (word.isUnknown && word.charType == kanjiType) {
            const std::string on = onReading(word.surface, k + 1 < tokens.size() ? tokens[k + 1].surface : "");
            if (!on.empty()) {
                romanizerWords.push_back({word.surface, katakanaToHiragana(on), hiraganaType});
                continue;
            }
        }
        // When, after a particle (会議にはいつ, 件についてはいつ): the dictionary parts it into い and
        // つ, which the voice then says apart from each other.
        constexpr std::string_view iKana = "い";
        if (std::string_view(word.surface) == iKana && k + 1 < tokens.size() && tokens[k + 1].surface == "つ" && k > 0 &&
            (tokens[k - 1].surface == "は" || tokens[k - 1].surface == "も")) {
            romanizerWords.push_back({"いつ", "いつ", hiraganaType});
            ++k;
            continue;
        }
        const std::string& reading = !word.pron.empty() ? word.pron : !word.kana.empty() ? word.kana : word.surface;
        if (const auto compound = sinoCompound(k)) {
            romanizerWords.push_back({tokens[k].surface + tokens[k + 1].surface, katakanaToHiragana(*compound), hiraganaType});
            ++k;
            continue;
        }
        if (const auto decided = JapaneseContextReadings::reading(tokens, k)) {
            romanizerWords.push_back({word.surface, katakanaToHiragana(*decided), hiraganaType});
            continue;
        }
        const std::int64_t charType =
            word.charType == katakanaType ? hiraganaType : word.isUnknown ? word.charType : hiraganaType;
        romanizerWords.push_back({word.surface, katakanaToHiragana(reading), charType});
    }
    romanizerWords = readingCounters(readingNumbers(romanizerWords));
    std::string joined;
    for (const auto& token : romajiTokens(romanizerWords, words, stop)) joined += token.surface + (token.space ? " " : "");
    std::string collapsed;
    std::string piece;
    const auto flushPiece = [&] {
        if (piece.empty()) return;
        collapsed += (collapsed.empty() ? "" : " ") + piece;
        piece.clear();
    };
    for (const char c : joined) {
        if (c == ' ') flushPiece();
        else piece += c;
    }
    flushPiece();
    std::string bracketed;
    for (const char c : collapsed) {
        if (c == '(') bracketed += "«";
        else if (c == ')') bracketed += "»";
        else bracketed += c;
    }
    return removingSpacesAroundGlottalStop(bracketed);
}

}  // namespace kestrune::tts
